/*
 * Turns profile, link status, macro and function data into text for people and JSON for scripts,
 * built by string concatenation and by snprintf into fixed buffers. ProfileText, ProfileJson and
 * FunctionLabel all use MacroOf and NoMacroFor, so a button with a user macro's code is named the
 * same way in each. Such a button gets the macro's name, a no-macro mark, or, when no macro table
 * is given, its function name alone. JSON strings pass through JsonString, while names in the text
 * forms pass through Printable instead.
 */
#include "session/CommandText.h"

#include <cstdio>

#include "base/Utf8.h"
#include "macros/KeyTables.h"
#include "session/PrintableText.h"
#include "settings/FunctionNames.h"
#include "settings/FunctionTable.h"

namespace trq::session {
namespace {

std::string JsonString(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + '"';
}

const char* Bool(bool value) {
    return value ? "true" : "false";
}

std::string MacroNameText(const macros::MacroRecord& record) {
    return base::Utf16ToUtf8(macros::MacroName(record));
}

// The user macro a code plays, when the table holds it.
const macros::MacroRecord* MacroOf(std::int32_t code, const macros::UserMacroTable* table) {
    // Codes map to records by their offset from the first user macro code; e.g.
    // kFirstUserMacroCode + 2 is records[2] when at least three macros are in use.
    const std::int32_t index = code - settings::kFirstUserMacroCode;
    // A null table, a code below the first macro code (negative index), an index at or past
    // macroCount, or a code beyond the last function code gives no record.
    if (table == nullptr || index < 0 || index >= table->macroCount ||
        code > settings::kLastFunctionCode) {
        return nullptr;
    }
    return &table->records[static_cast<std::size_t>(index)];
}

// A user macro code past the macros in use (a button keeps its code when an earlier macro is
// deleted): the button plays nothing.
bool NoMacroFor(std::int32_t code, const macros::UserMacroTable* table) {
    // True only when a table is given and the code lies in the user macro range but has no record;
    // with no table, the label stays the bare function name.
    return table != nullptr && code >= settings::kFirstUserMacroCode &&
           code <= settings::kLastFunctionCode && MacroOf(code, table) == nullptr;
}

std::string RepeatText(const macros::MacroRecord& record) {
    // Repeat mode 0 means a single play; any other mode takes its count from RepeatCount.
    if (record.repeatMode == 0) return "plays once";
    return "plays " + std::to_string(macros::RepeatCount(record)) + " times";
}

}  // namespace

std::string FunctionLabel(std::int32_t code, const macros::UserMacroTable* macros) {
    std::string label = settings::FunctionName(code);
    if (const macros::MacroRecord* record = MacroOf(code, macros)) {
        label += " (" + MacroNameText(*record) + ")";
    } else if (NoMacroFor(code, macros)) {
        label += " (no macro)";
    }
    return label;
}

std::string ProfileText(const ProfileView& v) {
    const settings::DeviceSettings& s = v.settings;
    std::string out = "profile " + std::to_string(v.profile);
    // The parentheses appear only when at least one flag is set: both give "(current, on the
    // mouse)", and one alone gives just its own words.
    if (v.current || v.applied) {
        out += " (";
        out += v.current ? "current" : "";
        out += v.current && v.applied ? ", " : "";
        out += v.applied ? "on the mouse" : "";
        out += ")";
    }
    out += "\nbuttons:\n";
    for (int slot = 0; slot < settings::kButtonCount; ++slot) {
        const std::int32_t code = s.buttonFunction[static_cast<std::size_t>(slot)];
        out +=
            "  K" + std::to_string(slot) + "  " + Printable(FunctionLabel(code, v.macros)) + "\n";
    }
    out += "DPI levels:\n";
    // The level in use is clamped, so even a stored level out of range marks one row with '*' and
    // "(in use)".
    const int inUse = settings::ClampedDpiLevel(s);
    for (int level = 0; level < settings::kDpiLevelCount; ++level) {
        const bool on = s.dpiSetEnabled[static_cast<std::size_t>(level)] != 0;
        char line[64];
        // Levels are shown from 1; e.g. the first level in use at 800 DPI prints "  *1   800 DPI
        // (in use)".
        std::snprintf(line, sizeof line, "  %c%d  %4d DPI%s%s\n", level == inUse ? '*' : ' ',
                      level + 1, settings::DpiValueOfLevel(s, level), on ? "" : "  (off)",
                      level == inUse ? "  (in use)" : "");
        out += line;
    }
    out += "LED mode: " + std::to_string(s.ledStatus) + "\n";
    out += "pointer speed: " + std::to_string(s.dpiSpeed) + " of 0..9\n";
    out += "wheel speed: " + std::to_string(s.wheelSpeed) + " of 0..9 (" +
           std::to_string(settings::WheelLinesFor(s.wheelSpeed)) + " lines)\n";
    out += "wheel status: " + std::to_string(s.wheelStatus) + "\n";
    out += "report rate step: " + std::to_string(s.usbSpeed) + "\n";
    out += "fire interval: " + std::to_string(s.fireTime) + " ms\n";
    out += std::string("macros loop while held: ") + (s.macroMode2 != 0 ? "yes" : "no") + "\n";
    return out;
}

std::string ProfileJson(const ProfileView& v) {
    const settings::DeviceSettings& s = v.settings;
    std::string out = "{\"profile\":" + std::to_string(v.profile) +
                      ",\"current\":" + Bool(v.current) + ",\"applied\":" + Bool(v.applied) +
                      ",\"buttons\":[";
    for (int slot = 0; slot < settings::kButtonCount; ++slot) {
        const std::int32_t code = s.buttonFunction[static_cast<std::size_t>(slot)];
        // A comma goes before every entry but the first, which keeps the array valid JSON.
        out += slot == 0 ? "" : ",";
        out += "{\"slot\":\"K" + std::to_string(slot) + "\",\"code\":" + std::to_string(code) +
               ",\"name\":" + JsonString(settings::FunctionName(code));
        if (const macros::MacroRecord* record = MacroOf(code, v.macros)) {
            out += ",\"macro\":" + JsonString(MacroNameText(*record));
        } else if (NoMacroFor(code, v.macros)) {
            // null marks a user macro code with no macro in use; other buttons carry no "macro"
            // key, and neither does any button when no table is given.
            out += ",\"macro\":null";
        }
        out += "}";
    }
    out +=
        "],\"dpiLevel\":" + std::to_string(settings::ClampedDpiLevel(s) + 1) + ",\"dpiLevels\":[";
    for (int level = 0; level < settings::kDpiLevelCount; ++level) {
        out += level == 0 ? "" : ",";
        out += "{\"level\":" + std::to_string(level + 1) +
               ",\"dpi\":" + std::to_string(settings::DpiValueOfLevel(s, level)) +
               ",\"enabled\":" + Bool(s.dpiSetEnabled[static_cast<std::size_t>(level)] != 0) + "}";
    }
    out += "],\"led\":" + std::to_string(s.ledStatus) +
           ",\"pointerSpeed\":" + std::to_string(s.dpiSpeed) +
           ",\"wheelSpeed\":" + std::to_string(s.wheelSpeed) +
           ",\"wheelStatus\":" + std::to_string(s.wheelStatus) +
           ",\"reportRate\":" + std::to_string(s.usbSpeed) +
           ",\"fireInterval\":" + std::to_string(s.fireTime) +
           ",\"loopWhileHeld\":" + Bool(s.macroMode2 != 0) + "}\n";
    return out;
}

std::string StatusText(const StatusView& v) {
    const driver::DriverStatus& link = v.link;
    // A slot whose state is not Open adds " (not opened)" after its length; the length is printed
    // either way.
    return "mouse: " + link.devicePath +
           "\ninput report length: " + std::to_string(link.inputReportLength) +
           (link.readState == device::SlotState::Open ? "" : " (not opened)") +
           "\nfeature report length: " + std::to_string(link.featureReportLength) +
           (link.writeState == device::SlotState::Open ? "" : " (not opened)") + "\n";
}

std::string StatusJson(const StatusView& v) {
    const driver::DriverStatus& link = v.link;
    // Unlike the text form, this includes present, both profiles and the language, which is "en"
    // for English and "zh" for any other value.
    return "{\"mouse\":" + JsonString(link.devicePath) + ",\"present\":" + Bool(link.present) +
           ",\"inputReportLength\":" + std::to_string(link.inputReportLength) +
           ",\"inputOpen\":" + Bool(link.readState == device::SlotState::Open) +
           ",\"featureReportLength\":" + std::to_string(link.featureReportLength) +
           ",\"featureOpen\":" + Bool(link.writeState == device::SlotState::Open) +
           ",\"currentProfile\":" + std::to_string(v.currentProfile) +
           ",\"appliedProfile\":" + std::to_string(v.appliedProfile) + ",\"language\":\"" +
           (v.language == base::Language::English ? "en" : "zh") + "\"}\n";
}

std::string MacrosText(const macros::UserMacroTable& table) {
    // A count of zero or below gives this one line rather than an empty string.
    if (table.macroCount <= 0) return "no user macros\n";
    std::string out;
    // The loop also stops at the table's capacity, so a count above it lists only the records the
    // table holds.
    for (int m = 0; m < table.macroCount && m < macros::kUserMacroCapacity; ++m) {
        const macros::MacroRecord& record = table.records[static_cast<std::size_t>(m)];
        // Each macro is named by the function name of its code (the first user macro code plus its
        // index), so the listing matches what the buttons show.
        out += settings::FunctionName(settings::kFirstUserMacroCode + m) + ": " +
               Printable(MacroNameText(record)) + " (" + RepeatText(record) + ", " +
               std::to_string(record.stepCount) + (record.stepCount == 1 ? " step" : " steps") +
               ")\n";
        for (int step = 0; step < record.stepCount; ++step) {
            const macros::MacroKey& key = record.keys[static_cast<std::size_t>(step)];
            // Any action other than down or up prints "?".
            const char* action = key.action == macros::kActionDown ? "down"
                                 : key.action == macros::kActionUp ? "up"
                                                                   : "?";
            // A key name longer than its 14 columns widens the line; snprintf cuts anything past
            // the 96-byte buffer.
            char line[96];
            std::snprintf(line, sizeof line, "  %3d  %-14s %-4s %5u ms\n", step + 1,
                          std::string(macros::KeyName(key.code)).c_str(), action,
                          static_cast<unsigned>(macros::StepDelay(record, step)));
            out += line;
        }
    }
    return out;
}

std::string FunctionsText() {
    std::string out;
    // Every code from 0 through the last function code is tried, and FunctionOffered with the full
    // macro capacity decides which ones are listed, whatever the number of macros in use.
    for (std::int32_t code = 0; code <= settings::kLastFunctionCode; ++code) {
        if (!settings::FunctionOffered(code, macros::kUserMacroCapacity)) continue;
        char line[64];
        std::snprintf(line, sizeof line, "%3d  %s\n", static_cast<int>(code),
                      settings::FunctionName(code).c_str());
        out += line;
    }
    return out;
}

}  // namespace trq::session
