#pragma once

// GIO's functions, from the library loaded on first use: the programs are not linked with
// GLib, which costs about 2 MB of memory in every run that never touches the desktop.

#include <gio/gio.h>

namespace trq::platform {

struct GioLibrary {
    // GSettings
    decltype(&g_settings_schema_source_get_default) schemaSourceGetDefault;
    decltype(&g_settings_schema_source_lookup) schemaSourceLookup;
    decltype(&g_settings_schema_has_key) schemaHasKey;
    decltype(&g_settings_schema_unref) schemaUnref;
    decltype(&g_settings_new) settingsNew;
    decltype(&g_settings_get_double) getDouble;
    decltype(&g_settings_set_double) setDouble;
    decltype(&g_settings_sync) sync;
    // D-Bus
    decltype(&g_dbus_connection_new_for_address_sync) connectionNewForAddressSync;
    decltype(&g_dbus_connection_call_sync) connectionCallSync;
    decltype(&g_dbus_connection_close_sync) connectionCloseSync;
    decltype(&g_variant_new) variantNew;
    decltype(&g_variant_unref) variantUnref;
    decltype(&g_cancellable_new) cancellableNew;
    decltype(&g_cancellable_cancel) cancellableCancel;
    decltype(&g_error_free) errorFree;
    decltype(&g_object_unref) objectUnref;
};

// The functions, or nullptr when GIO is not installed (or lacks one of them). Loaded once
// per process and never unloaded: GSettings and GDBus start threads that must not lose their
// code. Safe from any thread.
const GioLibrary* LoadGio();

}  // namespace trq::platform
