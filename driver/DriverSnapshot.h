#pragma once

// What a window shows of the resident core, taken at one moment under the core's lock, so
// that every part of one paint agrees (a DPI switch of the mouse cannot land between the
// settings and the applied codes). Of the user macros it holds only what is shown: names
// and repeat modes, not the steps.

#include <array>
#include <cstdint>
#include <string>

#include "base/Language.h"
#include "driver/ApplySettings.h"
#include "macros/MacroTables.h"
#include "settings/DeviceSettings.h"

namespace trq::driver {

struct DriverSnapshot {
    settings::DeviceSettings settings;
    // The current profile as saved: `settings` differs from it by the edits not saved.
    settings::DeviceSettings saved;
    std::int32_t currentProfile = 0;
    std::int32_t appliedProfile = 0;  // the profile the mouse runs
    base::Language language = base::Language::Chinese;
    AppliedState applied;

    int currentMacro = 0;
    std::int16_t macroCount = 0;
    std::array<std::u16string, macros::kUserMacroCapacity> macroNames;
    std::array<std::uint8_t, macros::kUserMacroCapacity> macroRepeatMode{};

    bool UnsavedEdits() const { return settings != saved; }
};

}  // namespace trq::driver
