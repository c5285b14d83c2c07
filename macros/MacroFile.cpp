/*
 * Converts macro records to and from the INI text of macro files, and loads, imports, saves and
 * resets whole tables with it. ToFileOrder and FromFileOrder map a record's members onto a flat
 * array of bytes. EncodeMacroValue and DecodeMacroValue turn that array into three-digit decimal
 * fields and back, translating each slot's step code between usage IDs and virtual keys.
 * ReadMacros fills a table from an already loaded document. The public functions build on it
 * through LoadIniFile and UpdateIniFile. LoadUserMacros and ImportMacros then make the last loaded
 * macro current.
 */
#include "macros/MacroFile.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "base/IniFile.h"
#include "base/Messages.h"
#include "macros/KeyTables.h"
#include "macros/StepList.h"

namespace trq::macros {
namespace {

constexpr std::string_view kSection = "Macros";
constexpr std::string_view kCountKey = "macroNum";
// Passed to Read as the buffer size, so a count of 100 or more is cut to its first two digits.
constexpr std::size_t kCountBufferChars = 3;  // at most two characters of "macroNum" count
constexpr std::size_t kFieldCount = sizeof(MacroRecord);
// Field k starts at character 3k, so slot 0's code (field 44) is read from characters 132..134.
constexpr std::size_t kFieldChars = 3;
constexpr std::size_t kNameFields = 40;
// Slot i's four fields start at 44 + 4i; for example, slot 2 uses fields 52..55.
constexpr std::size_t kFirstSlotField = 44;

using Fields = std::array<std::uint8_t, kFieldCount>;

// The record's bytes in file order, step codes still as usage IDs.
Fields ToFileOrder(const MacroRecord& r) {
    Fields f{};
    std::copy(r.name.begin(), r.name.end(), f.begin());
    f[40] = r.repeatMode;
    f[41] = r.repeatCount[0];
    f[42] = r.repeatCount[1];
    f[43] = r.stepCount;
    for (std::size_t i = 0; i < kMaxSteps; ++i) {
        const std::size_t at = kFirstSlotField + 4 * i;
        f[at] = r.keys[i].code;
        f[at + 1] = r.keys[i].action;
        f[at + 2] = r.delays[i][0];
        f[at + 3] = r.delays[i][1];
    }
    return f;
}

MacroRecord FromFileOrder(const Fields& f) {
    // Starting from EmptyMacro means that any member the fields do not set keeps the empty macro's
    // value.
    MacroRecord r = EmptyMacro();
    std::copy(f.begin(), f.begin() + kNameFields, r.name.begin());
    r.repeatMode = f[40];
    r.repeatCount = {f[41], f[42]};
    r.stepCount = f[43];
    for (std::size_t i = 0; i < kMaxSteps; ++i) {
        const std::size_t at = kFirstSlotField + 4 * i;
        r.keys[i] = {f[at], f[at + 1]};
        r.delays[i] = {f[at + 2], f[at + 3]};
    }
    return r;
}

// The value with one byte per character as the private-profile functions count them
// (UTF-16 units), so that fields after a stray non-ASCII character fall where they would
// there. Such characters are never digits, signs or blanks, so '?' stands for each unit.
std::string OneBytePerUnit(std::string_view utf8) {
    // Pure ASCII is returned as is, since there each byte is already one unit.
    const bool ascii =
        std::all_of(utf8.begin(), utf8.end(), [](char c) { return (c & 0x80) == 0; });
    if (ascii) return std::string(utf8);
    std::string units;
    units.reserve(utf8.size());
    for (char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            units.push_back(c);
        } else if (byte >= 0xF0) {
            // Lead bytes from 0xF0 start four-byte sequences, which are two UTF-16 units.
            units.append("??");  // outside the BMP: a surrogate pair
        } else if (byte >= 0xC0) {
            // Lead bytes 0xC0..0xEF start two- or three-byte sequences of one unit each, so "é"
            // (C3 A9) becomes a single '?'.
            units.push_back('?');
        }  // continuation bytes belong to the character before
    }
    return units;
}

// The count as the reader takes it: at most two characters, converted like atoi.
std::string CountText(const base::IniDocument& doc) {
    return doc.Read(kSection, kCountKey, kCountBufferChars);
}

// The count text holds a number, not just something that reads as 0.
bool HoldsNumber(std::string_view text) {
    // Skips leading blanks as atoi does (space and '\t'..'\r'), then allows one sign, then
    // requires a digit: " -5" holds a number, while "", "+" and "x" do not, even though all of
    // them parse to 0.
    std::size_t pos = 0;
    while (pos < text.size() && (text[pos] == ' ' || (text[pos] >= '\t' && text[pos] <= '\r')))
        ++pos;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
    return pos < text.size() && text[pos] >= '0' && text[pos] <= '9';
}

template <typename Table>
void ReadMacros(const base::IniDocument& doc, Table& table) {
    const std::string countText = CountText(doc);
    // The clamp makes a negative count read as 0, and a count above the table's size load only the
    // records that fit.
    const int count = std::clamp(base::ParseIniInt(countText, countText.size()), 0,
                                 static_cast<int>(table.records.size()));
    for (int i = 0; i < count; ++i) {
        const std::string key = std::to_string(i);
        // A missing key decodes an empty value, so all of that record's fields are 0 before the
        // step codes are translated.
        table.records[static_cast<std::size_t>(i)] =
            DecodeMacroValue(doc.Find(kSection, key).value_or(std::string_view{}));
    }
    // Records at and above the new count are not touched.
    table.macroCount = static_cast<std::int16_t>(count);
}

template <typename Table>
base::FileResult LoadMacros(const std::filesystem::path& path, Table& table,
                            base::Notifier& notifier, base::Language language) {
    const base::IniLoadResult loaded = base::LoadIniFile(path);
    // An unreadable file returns before the table or the notifier is touched.
    if (loaded.result.unreadable()) return loaded.result;
    // A missing file is reported but is not a failure: reading goes on and the NotFound result is
    // still returned.
    if (loaded.result.error == base::FileError::NotFound) {
        notifier.ShowMessage(base::FileNotFoundMessage(language, path));
    }
    ReadMacros(loaded.document, table);
    return loaded.result;
}

void SetCurrentMacro(UserMacroTable& table) {
    // The max keeps currentMacro at 0 rather than -1 when no macros were loaded.
    table.currentMacro = std::max(table.macroCount - 1, 0);
}

}  // namespace

std::string FormatField(std::uint8_t value) {
    // A byte is at most 255, so three digits always suffice: 255 gives '2', '5', '5'.
    return {static_cast<char>('0' + value / 100), static_cast<char>('0' + value / 10 % 10),
            static_cast<char>('0' + value % 10)};
}

std::string EncodeMacroValue(const MacroRecord& record) {
    Fields fields = ToFileOrder(record);
    // Only every fourth field from 44 holds a step code; the action and delay fields are written
    // unchanged.
    for (std::size_t at = kFirstSlotField; at < kFieldCount; at += 4) {
        fields[at] = UsageToVirtualKey(fields[at]);
    }
    std::string value;
    value.reserve(kMacroValueChars);
    for (std::uint8_t field : fields)
        value += FormatField(field);
    return value;
}

MacroRecord DecodeMacroValue(std::string_view value) {
    // Offsets are counted after this conversion, so a non-ASCII name shifts the later fields
    // exactly as the profile readers would.
    const std::string units = OneBytePerUnit(value);
    const std::string_view text = units;
    Fields fields{};
    // The loop stops at the end of the text, leaving later fields 0; a final field of one or two
    // characters is parsed as it is.
    for (std::size_t k = 0; k < kFieldCount && kFieldChars * k < text.size(); ++k) {
        const std::string_view field = text.substr(kFieldChars * k, kFieldChars);
        // Only the low 8 bits are kept: "300" becomes 44.
        fields[k] = static_cast<std::uint8_t>(base::ParseIniInt(field, field.size()) & 0xFF);
    }
    for (std::size_t at = kFirstSlotField; at < kFieldCount; at += 4) {
        fields[at] = VirtualKeyToUsage(fields[at]);
    }
    return FromFileOrder(fields);
}

base::FileResult LoadUserMacros(const std::filesystem::path& path, UserMacroTable& table,
                                base::Notifier& notifier, base::Language language) {
    const base::FileResult result = LoadMacros(path, table, notifier, language);
    // currentMacro moves only when the table was actually read.
    if (!result.unreadable()) SetCurrentMacro(table);
    return result;
}

base::FileResult LoadConstMacros(const std::filesystem::path& path, ConstMacroTable& table,
                                 base::Notifier& notifier, base::Language language) {
    // Constant tables have no current macro to set.
    return LoadMacros(path, table, notifier, language);
}

base::FileResult ImportMacros(const std::filesystem::path& path, UserMacroTable& table,
                              std::string* cut) {
    const base::IniLoadResult loaded = base::LoadIniFile(path);
    // Unlike LoadMacros, any result that is not ok, including NotFound, returns here with the
    // table unchanged.
    if (!loaded.result.ok()) return loaded.result;
    const std::string countText = CountText(loaded.document);
    // Parsed without clamping, so that negative and over-capacity counts can be detected below.
    const int count = base::ParseIniInt(countText, countText.size());
    if (!HoldsNumber(countText) || count < 0) {
        base::FileResult nothing = loaded.result;
        nothing.error = base::FileError::NothingFound;
        nothing.reason = HoldsNumber(countText)
                             ? std::string(kCountKey) + " is " + std::to_string(count) +
                                   ", not a number of macros"
                             : "no [" + std::string(kSection) + "] section with a " +
                                   std::string(kCountKey) + " count";
        return nothing;
    }
    // Works on a copy, so the table changes only once everything has been read. Because the copy
    // starts from the table, records past the count keep their old bytes.
    UserMacroTable imported = table;
    ReadMacros(loaded.document, imported);
    std::string told;
    const auto tell = [&](const std::string& what) { told += (told.empty() ? "" : ", ") + what; };
    // Uses the raw count, because imported.macroCount has already been clamped to the capacity.
    if (count > kUserMacroCapacity) {
        tell(std::string(kCountKey) + " " + std::to_string(count) + ": only the first " +
             std::to_string(kUserMacroCapacity) + " macros were imported (there is room for " +
             std::to_string(kUserMacroCapacity) + ")");
    }
    for (int i = 0; i < imported.macroCount; ++i) {
        MacroRecord& record = imported.records[static_cast<std::size_t>(i)];
        if (record.stepCount <= kMaxEditedSteps) continue;
        tell("macro " + std::to_string(i + 1) + " has " + std::to_string(record.stepCount) +
             " steps: only the first " + std::to_string(kMaxEditedSteps) + " were kept");
        // Only stepCount is lowered; the step bytes beyond it stay in the record.
        record.stepCount = kMaxEditedSteps;
    }
    table = std::move(imported);
    SetCurrentMacro(table);
    // Written only on success, and written even when empty, so the caller never sees text left
    // over from an earlier import.
    if (cut != nullptr) *cut = told;
    return loaded.result;
}

base::FileResult SaveUserMacros(const std::filesystem::path& path, const UserMacroTable& table) {
    // A count outside the table would make readers expect records that do not exist.
    const int count = std::clamp<int>(table.macroCount, 0, kUserMacroCapacity);
    // All keys are written in one update; keys above count are not erased.
    return base::UpdateIniFile(path, [&](base::IniDocument& doc) {
        doc.Write(kSection, kCountKey, std::to_string(count));
        for (int i = 0; i < count; ++i) {
            doc.Write(kSection, std::to_string(i),
                      EncodeMacroValue(table.records[static_cast<std::size_t>(i)]));
        }
    });
}

base::FileResult ResetUserMacros(const std::filesystem::path& defaultFile,
                                 const std::filesystem::path& userFile, UserMacroTable& table,
                                 base::Notifier& notifier, base::Language language) {
    const base::FileResult loaded = LoadUserMacros(defaultFile, table, notifier, language);
    if (loaded.unreadable()) return loaded;
    // A missing default file is not unreadable, so an empty table is still saved.
    return SaveUserMacros(userFile, table);
}

}  // namespace trq::macros
