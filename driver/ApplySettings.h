#pragma once

// Makes the mouse and the desktop follow a profile: maps the profile onto the mouse's
// commands and sends the fourteen configuration reports, sets pointer speed and wheel lines,
// and works out what the action engine needs to follow the mouse. The settings file is
// MouseDriver::Apply's.

#include <array>
#include <cstdint>
#include <string>

#include "base/FileResult.h"
#include "device/CommandSender.h"
#include "settings/DesktopSettings.h"
#include "settings/DeviceSettings.h"

namespace trq::driver {

// What the last apply sent, for the engine and the window.
struct AppliedState {
    std::array<bool, settings::kButtonCount> dpiMirrorFlags{};  // slot's function is 6, 15 or 16
    std::array<bool, settings::kButtonCount> rateCycleFlags{};  // slot's function is 14
    std::array<std::uint8_t, settings::kDpiLevelCount> dpiCodes{};
    std::uint8_t ledMode = 0;
};

// Reports an apply sends: seven button maps, wheel status, four DPI levels, LED, fire time.
inline constexpr int kApplyReportCount = 14;

// What ApplySettings did.
struct SentSettings {
    AppliedState applied;
    int reportsSent = 0;    // of the kApplyReportCount reports, how many the mouse took
    std::string sendError;  // why the first report the mouse did not take failed
};

// What MouseDriver::Apply did: the sends, and the settings file around them.
struct ApplyResult {
    AppliedState applied;
    base::FileResult file;  // the settings file's one update
    int reportsSent = 0;    // of the kApplyReportCount reports, how many the mouse took
    std::string sendError;  // why the first report the mouse did not take failed
};

// In this order: seven button maps, wheel status, four DPI levels, LED mode; pointer speed
// and wheel lines (each only where the desktop could read it first); fire time. Every step
// runs even when an earlier send failed. Values out of their range are sent as the settings'
// Clamped* views give them.
SentSettings ApplySettings(const settings::DeviceSettings& settings, device::CommandSender& sender,
                           settings::DesktopSettings& desktop);

}  // namespace trq::driver
