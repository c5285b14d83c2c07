#include "platform/linux/GioLibrary.h"

#include <dlfcn.h>

#include <optional>

namespace trq::platform {
namespace {

constexpr const char* kGioLibrary = "libgio-2.0.so.0";

template <typename Function>
bool Find(void* library, const char* name, Function& out) {
    out = reinterpret_cast<Function>(::dlsym(library, name));
    return out != nullptr;
}

std::optional<GioLibrary> Open() {
    void* library = ::dlopen(kGioLibrary, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return std::nullopt;
    GioLibrary gio{};
    const bool found =
        Find(library, "g_settings_schema_source_get_default", gio.schemaSourceGetDefault) &&
        Find(library, "g_settings_schema_source_lookup", gio.schemaSourceLookup) &&
        Find(library, "g_settings_schema_has_key", gio.schemaHasKey) &&
        Find(library, "g_settings_schema_unref", gio.schemaUnref) &&
        Find(library, "g_settings_new", gio.settingsNew) &&
        Find(library, "g_settings_get_double", gio.getDouble) &&
        Find(library, "g_settings_set_double", gio.setDouble) &&
        Find(library, "g_settings_sync", gio.sync) &&
        Find(library, "g_dbus_connection_new_for_address_sync", gio.connectionNewForAddressSync) &&
        Find(library, "g_dbus_connection_call_sync", gio.connectionCallSync) &&
        Find(library, "g_dbus_connection_close_sync", gio.connectionCloseSync) &&
        Find(library, "g_variant_new", gio.variantNew) &&
        Find(library, "g_variant_unref", gio.variantUnref) &&
        Find(library, "g_cancellable_new", gio.cancellableNew) &&
        Find(library, "g_cancellable_cancel", gio.cancellableCancel) &&
        Find(library, "g_error_free", gio.errorFree) &&
        Find(library, "g_object_unref", gio.objectUnref);
    if (!found) return std::nullopt;
    return gio;
}

}  // namespace

const GioLibrary* LoadGio() {
    static const std::optional<GioLibrary> gio = Open();
    return gio ? &*gio : nullptr;
}

}  // namespace trq::platform
