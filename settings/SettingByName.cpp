/*
 * Applies one setting, given as a name and a text value, to a profile, or refuses with a one-line
 * reason. SetByName dispatches on the lowered name: buttons, DPI values, level flags and the level
 * in use by pattern, and the plain numbers through a table of SettingRange entries shared with
 * BringIntoRange. Every refusal comes before any change, or in SetLevelEnabled after restoring a
 * copy, so a refused set leaves the profile as it was.
 */
#include "settings/SettingByName.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <optional>

#include "settings/FunctionNames.h"
#include "settings/SettingRanges.h"

namespace trq::settings {
namespace {

// The names in SettingNames order; fire-interval is appended from its SettingRange so its spelling
// lives in one place.
constexpr std::array<std::string_view, 20> kNames{
    "K0",           "K1",           "K2",           "K3",        "K4",   "K5",
    "K6",           "dpi1",         "dpi2",         "dpi3",      "dpi4", "dpi1-enabled",
    "dpi2-enabled", "dpi3-enabled", "dpi4-enabled", "dpi-level", "led",  "pointer-speed",
    "wheel-speed",  "wheel-status",
};
constexpr std::string_view kFireInterval = kFireIntervalRange.name;

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// The whole text must be a decimal int: "5" and "-3" parse, while " 5", "5x" and "" do not.
std::optional<int> Number(std::string_view text) {
    int n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return n;
}

SetOutcome Refused(std::string error) {
    return {false, std::move(error), {}};
}

SetOutcome Done(std::string note = {}) {
    return {true, {}, std::move(note)};
}

// A whole number within low..high, or why not.
std::optional<int> InRange(std::string_view name, std::string_view value, int low, int high,
                           SetOutcome& refusal) {
    const std::optional<int> n = Number(value);
    if (!n || *n < low || *n > high) {
        // Example: pointer-speed "12" gives "pointer-speed takes a number from 0 to 9, not '12'".
        refusal = Refused(std::string(name) + " takes a number from " + std::to_string(low) +
                          " to " + std::to_string(high) + ", not '" + std::string(value) + "'");
        return std::nullopt;
    }
    return n;
}

// The level 0..3 of "dpiN..." (N 1..4) at `at`, or nothing.
std::optional<int> LevelAt(std::string_view name, std::size_t at) {
    if (name.size() <= at || name[at] < '1' || name[at] > '4') return std::nullopt;
    // "dpi3" with at 3 gives level 2; '0' or '5' there gives nothing, so "dpi5" ends as an unknown
    // setting.
    return name[at] - '1';
}

SetOutcome SetButton(DeviceSettings& s, int slot, std::string_view value, int macroCount,
                     bool force) {
    const std::optional<std::int32_t> code = FunctionByName(value);
    if (!code) {
        return Refused("no function is called '" + std::string(value) +
                       "' (see trq-gmouse-ctl functions)");
    }
    if (!FunctionOffered(*code, macroCount)) {
        // Codes 41..52 that are not in use get their own message, e.g. with macroCount 3: "Macro 5
        // does not exist: there are 3 user macros".
        if (*code >= 41 && *code <= 52) {
            return Refused(FunctionName(*code) + " does not exist: there are " +
                           std::to_string(macroCount) + " user macros");
        }
        return Refused("function " + std::to_string(*code) + " (" + FunctionName(*code) +
                       ") cannot be given to a button");
    }
    const std::string slotName = "K" + std::to_string(slot);
    bool leftElsewhere = false;
    for (int other = 0; other < kButtonCount; ++other) {
        if (other != slot && s.buttonFunction[static_cast<std::size_t>(other)] == 1) {
            leftElsewhere = true;
        }
    }
    // Anything but Left Click is refused unless another button already has Left Click or force is
    // given.
    if (*code != 1 && !leftElsewhere && !force) {
        return Refused(slotName +
                       " is the only button with Left Click; give it to another button "
                       "first, or add --force to let the next button take it over");
    }
    const DeviceSettings before = s;
    SetButtonFunction(s, slot, *code);
    // SetButtonFunction may change other buttons; the first other slot whose code differs from the
    // copy is reported as having taken over Left Click.
    for (int other = 0; other < kButtonCount; ++other) {
        const auto i = static_cast<std::size_t>(other);
        if (other != slot && s.buttonFunction[i] != before.buttonFunction[i]) {
            return Done("K" + std::to_string(other) + " took over Left Click");
        }
    }
    return Done();
}

SetOutcome SetLevelEnabled(DeviceSettings& s, int level, std::string_view value) {
    const std::string v = Lower(value);
    bool on = false;
    if (v == "on" || v == "1" || v == "yes" || v == "true") {
        on = true;
    } else if (v != "off" && v != "0" && v != "no" && v != "false") {
        return Refused("dpi" + std::to_string(level + 1) + "-enabled takes on or off, not '" +
                       std::string(value) + "'");
    }
    const auto i = static_cast<std::size_t>(level);
    // Asking for the state the level already has changes nothing and is not refused, even for the
    // last level on.
    if ((s.dpiSetEnabled[i] != 0) == on) return Done();
    const DeviceSettings before = s;
    ToggleDpiLevelEnabled(s, level);
    // A level still on after the toggle was not switched off; the copy is restored so the refusal
    // leaves the profile unchanged.
    if (!on && s.dpiSetEnabled[i] != 0) {
        s = before;
        return Refused("DPI level " + std::to_string(level + 1) +
                       " is the only level switched on; switch another one on first");
    }
    // Switching off the level in use may move the selection; the note names the new level,
    // 1-based.
    if (s.dpiLevel != before.dpiLevel)
        return Done("DPI level " + std::to_string(s.dpiLevel + 1) + " in use");
    return Done();
}

}  // namespace

std::span<const std::string_view> SettingNames() {
    // Built once on first call; the span points into this static array, so it stays valid and
    // holds the 20 names plus fire-interval.
    static const auto all = [] {
        std::array<std::string_view, kNames.size() + 1> names{};
        std::copy(kNames.begin(), kNames.end(), names.begin());
        names.back() = kFireInterval;
        return names;
    }();
    return all;
}

SetOutcome SetByName(DeviceSettings& s, std::string_view nameGiven, std::string_view value,
                     int macroCount, bool force) {
    const std::string name = Lower(nameGiven);
    SetOutcome refusal;
    // "K3" or "k3" goes to slot 3; "k7" matches nothing here and ends as an unknown setting.
    if (name.size() == 2 && name[0] == 'k' && name[1] >= '0' && name[1] <= '6') {
        return SetButton(s, name[1] - '0', value, macroCount, force);
    }
    if (name.size() == 4 && name.starts_with("dpi")) {
        const std::optional<int> level = LevelAt(name, 3);
        if (level) {
            const std::optional<int> dpi = Number(value);
            // The value must be one of DpiValues exactly; the setter gets its index in that table,
            // not the DPI itself.
            const auto found =
                dpi ? std::find(DpiValues.begin(), DpiValues.end(), *dpi) : DpiValues.end();
            if (found == DpiValues.end()) {
                std::string values;
                for (const int v : DpiValues)
                    values += (values.empty() ? "" : ", ") + std::to_string(v);
                return Refused(name + " takes one of " + values + " (DPI), not '" +
                               std::string(value) + "'");
            }
            SetDpiValue(s, *level, static_cast<int>(found - DpiValues.begin()));
            return Done();
        }
    }
    if (name.size() == 12 && name.starts_with("dpi") && name.ends_with("-enabled")) {
        if (const std::optional<int> level = LevelAt(name, 3)) {
            return SetLevelEnabled(s, *level, value);
        }
    }
    if (name == "dpi-level") {
        // The level is given 1-based and stored 0-based: "dpi-level 2" selects index 1, and only
        // if that level is switched on.
        const std::optional<int> level = InRange(name, value, 1, kDpiLevelCount, refusal);
        if (!level) return refusal;
        if (s.dpiSetEnabled[static_cast<std::size_t>(*level - 1)] == 0) {
            return Refused("DPI level " + std::to_string(*level) +
                           " is switched off; switch it on first (dpi" + std::to_string(*level) +
                           "-enabled on)");
        }
        SelectDpiLevel(s, *level - 1);
        return Done();
    }
    struct Step {
        SettingRange range;
        void (*set)(DeviceSettings&, int);
    };
    // Each plain number setting is found by its SettingRange name and checked against the bounds
    // BringIntoRange clamps to; fire-interval writes fireTime directly through a capture-less
    // lambda.
    static constexpr std::array<Step, 5> kSteps{{
        {kLedRange, SetLedStatus},
        {kPointerSpeedRange, SetDpiSpeed},
        {kWheelSpeedRange, SetWheelSpeed},
        {kWheelStatusRange, SetWheelStatus},
        {kFireIntervalRange, [](DeviceSettings& d, int ms) { d.fireTime = ms; }},
    }};
    for (const Step& step : kSteps) {
        if (name != step.range.name) continue;
        const std::optional<int> n = InRange(name, value, step.range.low, step.range.high, refusal);
        if (!n) return refusal;
        step.set(s, *n);
        return Done();
    }
    return Refused("no setting is called '" + std::string(nameGiven) +
                   "' (settings: K0..K6, "
                   "dpi1..dpi4, dpi1-enabled..dpi4-enabled, dpi-level, led, pointer-speed, "
                   "wheel-speed, wheel-status, fire-interval)");
}

}  // namespace trq::settings
