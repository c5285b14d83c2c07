/*
 * Maps the program's 1..20 pointer speed onto GNOME's mouse speed setting, whose range is -1..1.
 * OpenGnomeDesktopSettings checks that the schema and its key exist before creating the GSettings
 * object. GnomeDesktopSettings remembers the user's value from before its first change, so
 * RestorePointerSpeed can put it back.
 */
#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>

#include "platform/DesktopSettingsFactory.h"
#include "platform/linux/DesktopBackends.h"
#include "platform/linux/GioLibrary.h"

namespace trq::platform {
namespace {

constexpr const char* kMouseSchema = "org.gnome.desktop.peripherals.mouse";
constexpr const char* kSpeedKey = "speed";

class GnomeDesktopSettings final : public settings::DesktopSettings {
  public:
    GnomeDesktopSettings(const GioLibrary& gio, GSettings* mouse) : gio_(gio), mouse_(mouse) {}
    // The object owns the GSettings reference passed to it and drops it here.
    ~GnomeDesktopSettings() override { gio_.objectUnref(mouse_); }
    GnomeDesktopSettings(const GnomeDesktopSettings&) = delete;
    GnomeDesktopSettings& operator=(const GnomeDesktopSettings&) = delete;

    std::optional<int> PointerSpeed() override {
        return PointerSpeedFromGnomeSpeed(gio_.getDouble(mouse_, kSpeedKey));
    }
    bool SetPointerSpeed(int speed) override {
        std::lock_guard lock(mutex_);
        // The user's own value, unrounded: the 1..20 scale cannot carry it back.
        if (!speedBefore_) speedBefore_ = gio_.getDouble(mouse_, kSpeedKey);
        return SetGnomeSpeed(GnomeSpeedFromPointerSpeed(speed));
    }
    bool RestorePointerSpeed() override {
        std::lock_guard lock(mutex_);
        // Nothing was set, so there is nothing to restore. The saved value is kept afterwards, so
        // a second restore writes it again.
        if (!speedBefore_) return true;
        return SetGnomeSpeed(*speedBefore_);
    }
    std::optional<int> WheelScrollLines() override { return std::nullopt; }
    bool SetWheelScrollLines(int) override { return false; }

  private:
    bool SetGnomeSpeed(double gnomeSpeed) {
        const bool ok = gio_.setDouble(mouse_, kSpeedKey, gnomeSpeed);
        gio_.sync();  // the program may end right after (exit sequence)
        return ok;
    }

    const GioLibrary& gio_;
    GSettings* mouse_;
    std::mutex mutex_;
    std::optional<double> speedBefore_;  // guarded by mutex_; before the first set
};

}  // namespace

double GnomeSpeedFromPointerSpeed(int speed) {
    const int s = std::clamp(speed, 1, 20);
    // Linear after clamping: 1 gives -1.0, 20 gives 1.0, and 10 gives 18/19 - 1, about -0.053.
    return (s - 1) * 2.0 / 19.0 - 1.0;
}

int PointerSpeedFromGnomeSpeed(double gnomeSpeed) {
    const double g = std::clamp(gnomeSpeed, -1.0, 1.0);
    // Inverse of the mapping above, rounded. -0.053 gives 9.0, so 10 again. 0.0 gives 9.5, which
    // lround takes away from zero to 10, so 11.
    return static_cast<int>(std::lround((g + 1.0) * 19.0 / 2.0)) + 1;
}

std::unique_ptr<settings::DesktopSettings> OpenGnomeDesktopSettings() {
    const GioLibrary* gio = LoadGio();
    if (gio == nullptr) return nullptr;
    // Looking the schema up first: g_settings_new aborts the process on a missing schema.
    GSettingsSchemaSource* source = gio->schemaSourceGetDefault();
    GSettingsSchema* schema =
        source != nullptr ? gio->schemaSourceLookup(source, kMouseSchema, TRUE) : nullptr;
    if (schema == nullptr) return nullptr;
    const bool hasSpeed = gio->schemaHasKey(schema, kSpeedKey);
    gio->schemaUnref(schema);
    if (!hasSpeed) return nullptr;
    return std::make_unique<GnomeDesktopSettings>(*gio, gio->settingsNew(kMouseSchema));
}

}  // namespace trq::platform
