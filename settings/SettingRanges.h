#pragma once

// The range of every profile setting, as the window's controls and the tool's `set` keep
// them; a profile read from a file (an import, config.ini) is brought into the same ranges
// before it is used, so what `set` refuses never reaches the mouse by another way.

#include <string>
#include <string_view>

#include "base/Language.h"
#include "settings/DeviceSettings.h"

namespace trq::settings {

// A number setting: its name for `set`, its key in a profile file, and its range.
struct SettingRange {
    std::string_view name;
    std::string_view key;
    int low;
    int high;
};

inline constexpr SettingRange kLedRange{"led", "LED_STATUS", 0, 3};
inline constexpr SettingRange kPointerSpeedRange{"pointer-speed", "DPI_SPEED", 0, 9};
inline constexpr SettingRange kWheelSpeedRange{"wheel-speed", "WHEEL_SPEED", 0, 9};
inline constexpr SettingRange kWheelStatusRange{"wheel-status", "WHEEL_STATUS", 0, 1};
inline constexpr SettingRange kFireIntervalRange{"fire-interval", "FIRE_TIME", 0, kMaxFireTime};

// Brings every field of `s` into its range:
//   K0..K6          a code outside the function table (0..52) becomes 0 (no function);
//                   codes only a settings file gives (0, 17, 39, 40) and macro codes past
//                   the macros in use stay, as stored files rely on them
//   DPI levels      a value index past the table becomes its last entry (4800 DPI); with
//                   every level off, the level in use is switched on; the level in use is
//                   one of 0..3 and switched on (the next one on, upward, as the window
//                   moves it)
//   the numbers     nearest end of their SettingRange; USB_SPEED 0..3; MACRO_MODE2 nonzero
//                   is 1 (looping while held is on)
// Returns one line naming what changed ("K0 9999 -> 0, LED_STATUS 254 -> 3, all DPI levels
// were off: level 1 switched on"), empty when everything was in range.
std::string BringIntoRange(DeviceSettings& s);

// The one message telling what BringIntoRange changed in the profile read from `source` (a
// file, or a file and its section), in the interface language; the key names stay as the
// file spells them.
std::string RangeNotice(const std::string& source, const std::string& changes,
                        base::Language language);

// True when some button has Left Click (code 1), which the window and `set` always keep.
bool HasLeftClick(const DeviceSettings& s);

}  // namespace trq::settings
