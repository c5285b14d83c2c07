/*
 * Repairs a profile read from a file in place. Each out-of-range field is reset or clamped, and
 * each change is appended to one comma-separated line. The number fields use the same SettingRange
 * bounds SetByName checks, labelled with their file key.
 */
#include "settings/SettingRanges.h"

#include <algorithm>

#include "settings/FunctionTable.h"

namespace trq::settings {
namespace {

// Pulls `value` to the nearest end of low..high; says so in `changes`.
template <typename T>
void Clamp(T& value, std::string_view key, int low, int high, std::string& changes) {
    // Fields of any integer type are compared as int; LED_STATUS 254 with range 0..3 becomes 3 and
    // adds "LED_STATUS 254 -> 3".
    const int was = static_cast<int>(value);
    const int now = std::clamp(was, low, high);
    if (now == was) return;
    value = static_cast<T>(now);
    changes += (changes.empty() ? "" : ", ") + std::string(key) + " " + std::to_string(was) +
               " -> " + std::to_string(now);
}

template <typename T>
void Clamp(T& value, const SettingRange& range, std::string& changes) {
    Clamp(value, range.key, range.low, range.high, changes);
}

}  // namespace

std::string BringIntoRange(DeviceSettings& s) {
    std::string changes;
    for (int slot = 0; slot < kButtonCount; ++slot) {
        std::int32_t& code = s.buttonFunction[static_cast<std::size_t>(slot)];
        // Codes 0..kLastFunctionCode stay, even ones no menu offers; others become 0.
        if (code >= 0 && code <= kLastFunctionCode) continue;
        changes += (changes.empty() ? "K" : ", K") + std::to_string(slot) + " " +
                   std::to_string(code) + " -> 0";
        code = 0;
    }
    for (int level = 0; level < kDpiLevelCount; ++level) {
        Clamp(s.dpiSet[static_cast<std::size_t>(level)], "DPI_SET" + std::to_string(level), 0,
              kDpiValueCount - 1, changes);
    }
    // dpiLevel is clamped before it indexes dpiSetEnabled below, which keeps that index in bounds.
    Clamp(s.dpiLevel, "DPI_LEVEL", 0, kDpiLevelCount - 1, changes);
    const auto on = [&](int level) {
        return s.dpiSetEnabled[static_cast<std::size_t>(level)] != 0;
    };
    // With every level off, the level in use is the one switched on, so the selection stays where
    // it was.
    if (std::none_of(s.dpiSetEnabled.begin(), s.dpiSetEnabled.end(),
                     [](std::uint8_t e) { return e != 0; })) {
        s.dpiSetEnabled[static_cast<std::size_t>(s.dpiLevel)] = 1;
        changes += (changes.empty() ? "" : ", ") + std::string("all DPI levels were off: level ") +
                   std::to_string(s.dpiLevel + 1) + " switched on";
    } else if (!on(s.dpiLevel)) {
        const int was = s.dpiLevel;
        // Ends because the branch above left at least one level on; it steps upward and wraps,
        // e.g. levels 1 and 3 on with level 4 in use gives level 1.
        while (!on(s.dpiLevel))
            s.dpiLevel = (s.dpiLevel + 1) % kDpiLevelCount;
        changes += (changes.empty() ? "" : ", ") + std::string("DPI level ") +
                   std::to_string(was + 1) + " in use was off: level " +
                   std::to_string(s.dpiLevel + 1) + " in use";
    }
    Clamp(s.ledStatus, kLedRange, changes);
    Clamp(s.dpiSpeed, kPointerSpeedRange, changes);
    Clamp(s.wheelSpeed, kWheelSpeedRange, changes);
    Clamp(s.wheelStatus, kWheelStatusRange, changes);
    Clamp(s.usbSpeed, "USB_SPEED", 0, 3, changes);
    Clamp(s.fireTime, kFireIntervalRange, changes);
    // Any other value, e.g. 5, becomes 1 rather than being clamped.
    if (s.macroMode2 != 0 && s.macroMode2 != 1) {
        changes += (changes.empty() ? "" : ", ") + std::string("MACRO_MODE2 ") +
                   std::to_string(s.macroMode2) + " -> 1";
        s.macroMode2 = 1;
    }
    return changes;
}

std::string RangeNotice(const std::string& source, const std::string& changes,
                        base::Language language) {
    if (language == base::Language::English) {
        return source + ": values out of range were brought into range: " + changes;
    }
    return source + "：超出范围的值已调整到范围内：" + changes;
}

bool HasLeftClick(const DeviceSettings& s) {
    return std::find(s.buttonFunction.begin(), s.buttonFunction.end(), 1) != s.buttonFunction.end();
}

}  // namespace trq::settings
