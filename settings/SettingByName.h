#pragma once

// One setting of a profile changed by its name and a value in words, as the tool's `set`
// takes them, under the same rules as the window's controls:
//   K0..K6          a button's function: a name or code of FunctionNames.h that the menus
//                   offer; the last button with Left Click keeps it unless forced
//   dpi1..dpi4      a DPI level's value in DPI (200, 400, ... 4800)
//   dpi1-enabled .. on or off; the last level switched on stays on, and switching off the
//                   level in use moves to the next level on
//   dpi-level       the level in use, 1..4; it must be switched on
//   led             LED mode 0..3
//   pointer-speed   0..9
//   wheel-speed     0..9 (scroll lines = step + 1)
//   wheel-status    0 or 1
//   fire-interval   0..300 ms
// Names are matched without regard to case.

#include <span>
#include <string>
#include <string_view>

#include "settings/DeviceSettings.h"

namespace trq::settings {

struct SetOutcome {
    bool ok = false;
    std::string error;  // one line, when not ok: the settings are unchanged
    std::string note;   // ok: what else changed (another button took over Left Click)
};

// Changes `name` in `s` to `value`. `macroCount`: the user macros in use (a button may be
// given those only). `force` lets the last button with Left Click give it up; the next
// button then takes it over.
SetOutcome SetByName(DeviceSettings& s, std::string_view name, std::string_view value,
                     int macroCount, bool force);

// Every name SetByName takes, in the order of the list above.
std::span<const std::string_view> SettingNames();

}  // namespace trq::settings
