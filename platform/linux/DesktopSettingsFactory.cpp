/*
 * Picks a desktop settings backend from environment variables and hands it out behind a wrapper
 * that opens it on first use. MakeSystemDesktopSettings returns a LazyDesktopSettings whose first
 * real call runs OpenDesktopSettings once. That function asks ChooseDesktopBackend, fed by
 * DesktopFactsFromEnvironment, for X11, GNOME or none, and then tries the matching opener. If
 * nothing opens, it falls back to NoDesktopSettings, which reads nothing and refuses every change,
 * so callers always get a usable object.
 */
#include "platform/DesktopSettingsFactory.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string_view>

#include "platform/linux/DesktopBackends.h"

namespace trq::platform {
namespace {

// Folds only ASCII A-Z, so environment names compare without any locale rules.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// XDG_CURRENT_DESKTOP is a ':'-separated list ("ubuntu:GNOME", "Budgie:GNOME").
bool NamesGnome(std::string_view desktops) {
    // Checks each ':'-separated entry in turn. For "ubuntu:GNOME", "ubuntu" fails, the colon at 6
    // drops 7 characters, and "GNOME" then matches. An empty string gives one empty entry and
    // returns false.
    while (true) {
        const std::size_t colon = desktops.find(':');
        if (EqualsIgnoringCase(desktops.substr(0, colon), "GNOME")) return true;
        if (colon == std::string_view::npos) return false;
        desktops.remove_prefix(colon + 1);
    }
}

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    // An unset variable reads as empty, the same as one set to the empty string.
    return value != nullptr ? value : "";
}

class NoDesktopSettings final : public settings::DesktopSettings {
  public:
    std::optional<int> PointerSpeed() override { return std::nullopt; }
    bool SetPointerSpeed(int) override { return false; }
    // Nothing was ever changed, so there is nothing to put back and restoring reports success.
    bool RestorePointerSpeed() override { return true; }
    std::optional<int> WheelScrollLines() override { return std::nullopt; }
    bool SetWheelScrollLines(int) override { return false; }
};

std::unique_ptr<settings::DesktopSettings> OpenDesktopSettings() {
    std::unique_ptr<settings::DesktopSettings> chosen;
    switch (ChooseDesktopBackend(DesktopFactsFromEnvironment())) {
        case DesktopBackend::X11:
            chosen = OpenX11PointerSettings();
            // When the X pointer settings cannot be opened, GSettings is tried before giving up.
            if (!chosen) chosen = OpenGnomeDesktopSettings();
            break;
        case DesktopBackend::Gnome:
            chosen = OpenGnomeDesktopSettings();
            break;
        case DesktopBackend::None:
            break;
    }
    // Every path that opened nothing ends here, so the result is never null.
    if (!chosen) chosen = std::make_unique<NoDesktopSettings>();
    return chosen;
}

// Opens the desktop on first use only: GSettings starts worker threads and talks to the
// session bus, and X needs a connection, which commands that never touch the desktop should
// not pay for.
class LazyDesktopSettings final : public settings::DesktopSettings {
  public:
    std::optional<int> PointerSpeed() override { return Get().PointerSpeed(); }
    bool SetPointerSpeed(int speed) override { return Get().SetPointerSpeed(speed); }
    std::optional<int> WheelScrollLines() override { return Get().WheelScrollLines(); }
    bool SetWheelScrollLines(int lines) override { return Get().SetWheelScrollLines(lines); }
    bool RestorePointerSpeed() override {
        // Nothing was opened, so nothing was set.
        if (!opened_.load()) return true;
        return Get().RestorePointerSpeed();
    }

  private:
    // std::call_once runs the opener exactly once even when several threads call at the same time.
    // opened_ lets RestorePointerSpeed check whether anything was opened without triggering the
    // open itself.
    settings::DesktopSettings& Get() {
        std::call_once(once_, [this] {
            real_ = OpenDesktopSettings();
            opened_ = true;
        });
        return *real_;
    }

    std::once_flag once_;
    std::atomic<bool> opened_{false};
    std::unique_ptr<settings::DesktopSettings> real_;
};

}  // namespace

DesktopBackend ChooseDesktopBackend(const DesktopFacts& facts) {
    // A GNOME entry wins even on Wayland, while other Wayland sessions get no backend. X sessions
    // without GNOME use X11, and with no display at all GSettings is still tried.
    if (NamesGnome(facts.currentDesktop)) return DesktopBackend::Gnome;
    if (facts.waylandDisplay || EqualsIgnoringCase(facts.sessionType, "wayland")) {
        return DesktopBackend::None;
    }
    if (facts.x11Display) return DesktopBackend::X11;
    return DesktopBackend::Gnome;
}

DesktopFacts DesktopFactsFromEnvironment() {
    // WAYLAND_DISPLAY and DISPLAY count only when they are set and non-empty.
    return {Env("XDG_CURRENT_DESKTOP"), Env("XDG_SESSION_TYPE"), !Env("WAYLAND_DISPLAY").empty(),
            !Env("DISPLAY").empty()};
}

std::unique_ptr<settings::DesktopSettings> MakeSystemDesktopSettings() {
    return std::make_unique<LazyDesktopSettings>();
}

}  // namespace trq::platform
