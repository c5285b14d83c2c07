// Any bytes as a macro file: loading must stay inside the tables, and what was loaded must
// survive a save into that same file and a second load. An import takes the file whole or
// leaves the table as it was, and a bounded read takes exactly the files within its limit.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "base/FileIo.h"
#include "base/Language.h"
#include "macros/MacroFile.h"
#include "tests/support/TempDir.h"

namespace {

using namespace trq::macros;

// Ends the run through abort so the fuzzer records the input as a crash; `what` names the rule
// that broke.
void Check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "check failed: %s\n", what);
    std::abort();
}

// Gives slot `index` a pattern that varies by slot and by position: each byte is 0xA5 plus both
// offsets, wrapped to 8 bits by the cast. A record that a load wrote over will almost never equal
// it.
MacroRecord Pattern(std::size_t index) {
    std::array<std::uint8_t, sizeof(MacroRecord)> bytes;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(0xA5 + index + i);
    }
    return RecordFromBytes(bytes);
}

template <typename Table>
void FillWithPattern(Table& table) {
    for (std::size_t i = 0; i < table.records.size(); ++i)
        table.records[i] = Pattern(i);
    // -7 is no count a load may leave behind, so CheckLoaded fails if a load kept the old count.
    table.macroCount = -7;
}

template <typename Table>
void CheckLoaded(const Table& table, int capacity) {
    Check(table.macroCount >= 0 && table.macroCount <= capacity, "macroCount within capacity");
    for (std::size_t i = 0; i < table.records.size(); ++i) {
        Check(MacroName(table.records[i]).size() <= kNameUnits, "name of at most 20 units");
        // A load writes only the records below the count it read, so every slot from the count up
        // must still hold its pattern.
        if (static_cast<int>(i) >= table.macroCount) {
            Check(table.records[i] == Pattern(i), "records above the count keep their bytes");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Static, so one folder and one path serve every input; the file is rewritten with each
    // input's bytes before anything reads it.
    static const trq::test::TempDir dir;
    static const std::filesystem::path file = dir / "Macro.dat";
    trq::test::WriteBytes(file, {reinterpret_cast<const char*>(data), size});
    trq::base::SilentNotifier notifier;

    UserMacroTable user;
    FillWithPattern(user);
    user.currentMacro = 99;
    Check(LoadUserMacros(file, user, notifier, trq::base::Language::English).ok(),
          "any regular file loads");
    CheckLoaded(user, kUserMacroCapacity);
    // The current macro is the last loaded one, or 0 when the table is empty.
    Check(user.currentMacro == (user.macroCount > 0 ? user.macroCount - 1 : 0), "currentMacro");

    ConstMacroTable constant;
    FillWithPattern(constant);
    // Its result goes unchecked, but its count must still agree with the user table's count once
    // cut to the user capacity.
    LoadConstMacros(file, constant, notifier, trq::base::Language::English);
    CheckLoaded(constant, kConstMacroCapacity);
    Check(user.macroCount == std::min<int>(constant.macroCount, kUserMacroCapacity),
          "both tables read the same count");

    UserMacroTable imported;
    FillWithPattern(imported);
    imported.currentMacro = 99;
    const trq::base::FileResult import = ImportMacros(file, imported);
    // A refused import must be NothingFound and must leave the impossible -7 and 99 in place, and
    // the load of such a file must have given an empty table.
    if (import.ok()) {
        Check(imported.macroCount == user.macroCount, "an import reads what a load reads");
        Check(imported.records == user.records, "an import reads what a load reads");
    } else {
        Check(import.error == trq::base::FileError::NothingFound, "a refused import found nothing");
        Check(imported.macroCount == -7 && imported.currentMacro == 99,
              "a refused import changes nothing");
        CheckLoaded(user, kUserMacroCapacity);
        Check(user.macroCount == 0, "a file an import refuses loads as an empty table");
    }

    // The limit is the first byte times 64, from 0 to 16320 bytes, so inputs fall on both sides of
    // it.
    const std::uintmax_t limit = size == 0 ? 0 : data[0] * std::uintmax_t{64};
    const trq::base::FileBytes bounded = trq::base::ReadFileBounded(file, limit);
    Check(bounded.result.ok() == (size <= limit),
          "a read takes exactly the files within its limit");
    Check(bounded.result.ok() ? bounded.bytes.size() == size : bounded.bytes.empty(),
          "a bounded read gives the whole file or nothing");

    // Saving edits the fuzzed file in place; only the first macroCount records are compared,
    // because only those are read back.
    Check(SaveUserMacros(file, user).ok(), "saving over a readable file");
    UserMacroTable again;
    FillWithPattern(again);
    Check(LoadUserMacros(file, again, notifier, trq::base::Language::English).ok(),
          "loading the saved file");
    Check(again.macroCount == user.macroCount, "saved count reads back");
    for (int i = 0; i < user.macroCount; ++i) {
        const auto at = static_cast<std::size_t>(i);
        Check(again.records[at] == user.records[at], "saved record reads back");
    }
    return 0;
}
