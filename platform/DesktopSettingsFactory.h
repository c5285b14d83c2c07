#pragma once

#include <memory>
#include <optional>
#include <string>

#include "settings/DesktopSettings.h"

namespace trq::platform {

// The running desktop's settings, chosen on first use by ChooseDesktopBackend from the
// session's environment. Wheel lines have no desktop-wide setting on Linux and read as
// absent.
std::unique_ptr<settings::DesktopSettings> MakeSystemDesktopSettings();

enum class DesktopBackend {
    Gnome,  // GNOME's mouse speed through GSettings, when its schema is installed
    X11,    // the X server's pointer acceleration (GNOME's GSettings where no X server answers)
    None,   // a desktop whose pointer speed the program cannot reach: left alone
};

// What the session's environment says about the desktop.
struct DesktopFacts {
    std::string currentDesktop;   // XDG_CURRENT_DESKTOP: "KDE", "ubuntu:GNOME", ...
    std::string sessionType;      // XDG_SESSION_TYPE: "x11", "wayland", ...
    bool waylandDisplay = false;  // WAYLAND_DISPLAY set
    bool x11Display = false;      // DISPLAY set
};

// GNOME (any XDG_CURRENT_DESKTOP entry "GNOME", whatever the session type) → Gnome. Any
// other Wayland session → None: an X server beside it (XWayland) does not move the
// compositor's pointer. Any other session with an X display → X11. Nothing known → Gnome,
// which is used where its schema is installed.
DesktopBackend ChooseDesktopBackend(const DesktopFacts& facts);
DesktopFacts DesktopFactsFromEnvironment();

// The GNOME speed (-1..1) for a program speed (1..20), and back (rounded, clamped).
double GnomeSpeedFromPointerSpeed(int speed);
int PointerSpeedFromGnomeSpeed(double gnomeSpeed);

// The X server's pointer acceleration (a fraction) for a program speed (1..20, clamped): the
// neutral speed 10 is the X server's default 2/1; the others keep the ratios that the 1..20
// pointer speeds have on Windows (from 1/32 to 3.5 times the neutral speed).
struct X11Acceleration {
    int numerator = 2;
    int denominator = 1;
    bool operator==(const X11Acceleration&) const = default;
};
X11Acceleration X11AccelerationFromPointerSpeed(int speed);
// The program speed whose acceleration is nearest to numerator/denominator (the lower one on
// a tie); nothing for a denominator that is not positive.
std::optional<int> PointerSpeedFromX11Acceleration(int numerator, int denominator);

}  // namespace trq::platform
