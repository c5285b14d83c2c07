#pragma once

// The step list's context menu in both languages: its entries, with the texts exactly as the
// program has always shown them (some end in blanks), and what each command id does. Both
// languages' ids act alike whichever menu is loaded.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/Language.h"

namespace trq::macros {

enum class StepCommandKind : std::uint8_t { InsertBefore, InsertAfter, ModifyDelay, Delete };

struct StepCommand {
    StepCommandKind kind = StepCommandKind::Delete;
    std::uint8_t code = 0;    // inserts: 240 left, 241 right, 242 middle button
    std::uint8_t action = 0;  // inserts: 1 down, 2 up

    friend bool operator==(const StepCommand&, const StepCommand&) = default;
};

// The command of a menu id; nothing for an id that is not one of the menu's.
std::optional<StepCommand> StepCommandOf(std::int32_t id);

// An entry of the menu: id 0 a separator, -1 an entry that opens its children.
struct StepMenuEntry {
    std::string text;  // UTF-8
    std::int32_t id = 0;
    std::vector<StepMenuEntry> children = {};
};

inline constexpr std::int32_t kStepMenuSubmenuId = -1;

// The entries the menu shows, in order: "Add Forward" and "Add Backward" (each a submenu of
// the three buttons, each of those of down and up), "Modify Delay", "Delete".
std::vector<StepMenuEntry> StepMenuEntries(base::Language language);

}  // namespace trq::macros
