/*
 * Loads GIO with dlopen and resolves every function the desktop code needs into one GioLibrary
 * table. LoadGio builds that table once, in a function-local static whose initialisation C++ makes
 * thread-safe. It returns a pointer into the static, or nullptr when loading failed.
 */
#include "platform/linux/GioLibrary.h"

#include <dlfcn.h>

#include <optional>

#include "platform/linux/LoadedSymbol.h"

namespace trq::platform {
namespace {

constexpr const char* kGioLibrary = "libgio-2.0.so.0";

std::optional<GioLibrary> Open() {
    // RTLD_NOW resolves the library's symbols at load time, and RTLD_LOCAL keeps them out of the
    // global symbol namespace.
    void* library = ::dlopen(kGioLibrary, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return std::nullopt;
    GioLibrary gio{};
    // All or nothing: the && chain stops at the first missing function, and the whole table is
    // then rejected.
    const bool found =
        FindSymbol(library, "g_settings_schema_source_get_default", gio.schemaSourceGetDefault) &&
        FindSymbol(library, "g_settings_schema_source_lookup", gio.schemaSourceLookup) &&
        FindSymbol(library, "g_settings_schema_has_key", gio.schemaHasKey) &&
        FindSymbol(library, "g_settings_schema_unref", gio.schemaUnref) &&
        FindSymbol(library, "g_settings_new", gio.settingsNew) &&
        FindSymbol(library, "g_settings_get_double", gio.getDouble) &&
        FindSymbol(library, "g_settings_set_double", gio.setDouble) &&
        FindSymbol(library, "g_settings_sync", gio.sync) &&
        FindSymbol(library, "g_dbus_connection_new_for_address_sync",
                   gio.connectionNewForAddressSync) &&
        FindSymbol(library, "g_dbus_connection_call_sync", gio.connectionCallSync) &&
        FindSymbol(library, "g_dbus_connection_close_sync", gio.connectionCloseSync) &&
        FindSymbol(library, "g_variant_new", gio.variantNew) &&
        FindSymbol(library, "g_variant_unref", gio.variantUnref) &&
        FindSymbol(library, "g_cancellable_new", gio.cancellableNew) &&
        FindSymbol(library, "g_cancellable_cancel", gio.cancellableCancel) &&
        FindSymbol(library, "g_error_free", gio.errorFree) &&
        FindSymbol(library, "g_object_unref", gio.objectUnref);
    if (!found) return std::nullopt;
    return gio;
}

}  // namespace

const GioLibrary* LoadGio() {
    // A failure is cached as well, so a missing library is not searched for again.
    static const std::optional<GioLibrary> gio = Open();
    return gio ? &*gio : nullptr;
}

}  // namespace trq::platform
