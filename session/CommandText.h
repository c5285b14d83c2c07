#pragma once

// What the tool prints about the resident core's state, in words for people and in JSON
// for scripts: a profile, the link to the mouse, the user macros, the function names.

#include <cstdint>
#include <string>

#include "base/Language.h"
#include "driver/MouseDriver.h"
#include "macros/MacroTables.h"
#include "settings/DeviceSettings.h"

namespace trq::session {

struct ProfileView {
    std::int32_t profile = 0;
    bool current = false;  // the profile shown and edited
    bool applied = false;  // the profile the mouse runs
    settings::DeviceSettings settings;
    const macros::UserMacroTable* macros = nullptr;  // for the names of macro buttons
};

// Each button's function by name, the DPI levels in DPI (which are on, which is in use), LED
// mode, pointer and wheel speed, the wheel option, the report-rate step, the fire interval.
// In JSON a button with a user macro's code has "macro": the macro's name, or null when the
// code is past the macros in use (it plays nothing).
std::string ProfileText(const ProfileView& view);
std::string ProfileJson(const ProfileView& view);

struct StatusView {
    driver::DriverStatus link;
    std::int32_t currentProfile = 0;
    std::int32_t appliedProfile = 0;
    base::Language language = base::Language::Chinese;
};
std::string StatusText(const StatusView& view);
std::string StatusJson(const StatusView& view);

// Each user macro with its repeat mode and its steps (key names, down or up, delays).
std::string MacrosText(const macros::UserMacroTable& table);

// The codes a button may be given, with their names.
std::string FunctionsText();

// A button function's name for people: FunctionName, and a macro's own name beside it, or
// "(no macro)" for a user macro's code past the macros in use.
std::string FunctionLabel(std::int32_t code, const macros::UserMacroTable* macros);

}  // namespace trq::session
