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
    std::int32_t currentProfile = 0;
    base::Language language = base::Language::Chinese;
    AppliedState applied;

    int currentMacro = 0;
    std::int16_t macroCount = 0;
    std::array<std::u16string, macros::kUserMacroCapacity> macroNames;
    std::array<std::uint8_t, macros::kUserMacroCapacity> macroRepeatMode{};
};

}  // namespace trq::driver
