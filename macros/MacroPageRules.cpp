/*
 * Applies the macro page's edits to a UserMacroTable in memory. NewMacro either selects an
 * existing macro by name or appends a new one. DeleteMacro closes the gap that a removed macro
 * leaves, and SelectMacro moves currentMacro. NewMacro and DeleteMacro clamp macroCount to
 * 0..capacity before using it as an index, and both reset the slot they start or free. The
 * repeat-count helpers convert between the edit's text and the record.
 */
#include "macros/MacroPageRules.h"

#include <algorithm>

#include "base/IniFile.h"

namespace trq::macros {

NewMacroOutcome NewMacro(UserMacroTable& table, std::u16string_view name) {
    const int count = std::clamp<int>(table.macroCount, 0, kUserMacroCapacity);
    if (count >= kUserMacroCapacity) return NewMacroOutcome::TableFull;
    if (name.empty()) return NewMacroOutcome::EmptyName;
    // The search by name runs before the length check, so an existing name is selected whatever
    // its length.
    for (int i = 0; i < count; ++i) {
        if (MacroName(table.records[static_cast<std::size_t>(i)]) == name) {
            table.currentMacro = i;
            return NewMacroOutcome::Selected;
        }
    }
    if (name.size() > kMaxNameUnits) return NewMacroOutcome::NameTooLong;
    MacroRecord& record = table.records[static_cast<std::size_t>(count)];
    SetMacroName(record, name);
    // A slot left by a longer file still holds that macro's steps: they are not this one's.
    record.repeatMode = 0;
    SetRepeatCount(record, 1);
    record.stepCount = 0;
    table.currentMacro = count;
    table.macroCount = static_cast<std::int16_t>(count + 1);
    return NewMacroOutcome::Created;
}

std::string NameTooLongMessage(base::Language language) {
    return language == base::Language::English
               ? "A macro name can hold at most 19 characters; please type a shorter one."
               : "宏名称最多 19 个字符，请输入较短的名称。";
}

bool DeleteMacro(UserMacroTable& table, int selected) {
    const int count = std::clamp<int>(table.macroCount, 0, kUserMacroCapacity);
    if (selected < 0 || selected >= count) return false;
    // Example: with count 4 and selected 1, records 2 and 3 move to 1 and 2, slot 3 is reset, the
    // count becomes 3 and current becomes 0.
    for (int i = selected; i + 1 < count; ++i) {
        table.records[static_cast<std::size_t>(i)] = table.records[static_cast<std::size_t>(i + 1)];
    }
    MacroRecord& freed = table.records[static_cast<std::size_t>(count - 1)];
    freed.repeatMode = 0;
    SetRepeatCount(freed, 1);
    freed.stepCount = 0;
    table.macroCount = static_cast<std::int16_t>(count - 1);
    table.currentMacro = selected >= 1 ? selected - 1 : 0;
    return true;
}

bool SelectMacro(UserMacroTable& table, int index) {
    // Compares against the raw macroCount, without clamping it.
    if (index < 0 || index >= table.macroCount) return false;
    table.currentMacro = index;
    return true;
}

std::uint16_t RepeatCountFromText(std::string_view text) {
    const int value = base::ParseIniInt(text, text.size());
    // "0", "" and "abc" give 1; "70000" gives 65535.
    return static_cast<std::uint16_t>(std::clamp(value, 1, 0xFFFF));
}

RepeatEditState RepeatEdit(const MacroRecord& record) {
    // Only repeatMode 1 shows the stored count and enables the edit.
    if (record.repeatMode == 1) return {std::to_string(RepeatCount(record)), true};
    return {"1", false};
}

}  // namespace trq::macros
