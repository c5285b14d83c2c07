#pragma once

// What the macro page's buttons do to the user macro table: creating, selecting and
// deleting macros and setting a macro's repeat count. Memory only; saving is the caller's.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/Language.h"
#include "macros/MacroTables.h"

namespace trq::macros {

// A name holds at most 19 UTF-16 units (the record's 40 name bytes with the terminator).
inline constexpr std::size_t kMaxNameUnits = kNameUnits - 1;

enum class NewMacroOutcome : std::uint8_t {
    Created,      // a new macro at the end, made current
    Selected,     // a macro of that name exists: it became current, nothing was created
    EmptyName,    // nothing changes
    TableFull,    // 12 macros: nothing changes
    NameTooLong,  // over 19 units: refused, nothing changes (the user is told)
};

// NewMacro: an existing name (exact, case-sensitive) selects that macro; else a new macro
// with that name is added as the last one and made current. A new macro starts empty: no
// steps, played once, repeat count 1, whatever an older macro left in its slot.
NewMacroOutcome NewMacro(UserMacroTable& table, std::u16string_view name);

// The message for a refused name, in the UI language.
std::string NameTooLongMessage(base::Language language);

// DeleteMacro of the macro at `selected`: the later ones move down one place, the freed
// last slot is marked unused (played once, count 1, no steps), and the macro before it (or
// the first) becomes current. A selection outside the used macros moves no record (false).
bool DeleteMacro(UserMacroTable& table, int selected);

// SelectMacro: `index` becomes current when it names a used macro (false otherwise).
bool SelectMacro(UserMacroTable& table, int index);

// The repeat count typed into the page's edit, read like atoi and brought into 1..65535
// (no digits give 1).
std::uint16_t RepeatCountFromText(std::string_view text);

// What the repeat-count edit shows for a macro: its count while it repeats, else "1" and
// disabled.
struct RepeatEditState {
    std::string text;
    bool enabled = false;
    friend bool operator==(const RepeatEditState&, const RepeatEditState&) = default;
};
RepeatEditState RepeatEdit(const MacroRecord& record);

}  // namespace trq::macros
