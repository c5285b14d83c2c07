/*
 * Turns function codes into names and back. A fixed table names the built-in codes, and codes from
 * the first user macro through kLastFunctionCode become "Macro N"; FunctionByName matches folded
 * forms of both. FunctionOffered keeps its own ranges, so 17, 39 and 40 have names yet are never
 * offered.
 */
#include "settings/FunctionNames.h"

#include <array>
#include <cctype>
#include <charconv>

#include "settings/FunctionTable.h"

namespace trq::settings {
namespace {

// By code, 0..40; empty: no function of its own (menu captions, unused codes).
constexpr std::array<std::string_view, kFirstUserMacroCode> kNames{
    "None",
    "Left Click",
    "Right Click",
    "Middle Click",
    "Back",
    "Forward",
    "DPI Switch",
    "",
    "",
    "",
    "",
    "Special 1",
    "Special 2",
    "Special 3",
    "Report Rate",
    "DPI +",
    "DPI -",
    "Special 4",
    "",
    "",
    "",
    "Home Page",
    "Media Player",
    "Email",
    "Volume +",
    "Volume -",
    "Previous Track",
    "Next Track",
    "Mute",
    "Play/Pause",
    "Calculator",
    "Copy",
    "Paste",
    "Cut",
    "Undo",
    "Select All",
    "Double Click",
    "Triple Click",
    "Save",
    "Start Calculator",
    "Command Prompt",
};

constexpr int kUserMacroCount = kLastFunctionCode - kFirstUserMacroCode + 1;

// Lower case, without spaces; '-' and '_' between two letters or digits count as spaces.
std::string Folded(std::string_view text) {
    std::string folded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // A '-' or '_' is dropped only between letters or digits: "macro_3" folds to "macro3",
        // while the minus in "DPI -" stays, so "dpi-" and "dpi+" differ.
        const bool joiner = (c == '-' || c == '_') && i > 0 && i + 1 < text.size() &&
                            std::isalnum(static_cast<unsigned char>(text[i - 1])) &&
                            std::isalnum(static_cast<unsigned char>(text[i + 1]));
        if (c == ' ' || c == '\t' || joiner) continue;
        folded += static_cast<char>(std::tolower(c));
    }
    return folded;
}

}  // namespace

std::string FunctionName(std::int32_t code) {
    if (code >= kFirstUserMacroCode && code <= kLastFunctionCode) {
        return "Macro " + std::to_string(code - kFirstUserMacroCode + 1);
    }
    if (code < 0 || code > kLastFunctionCode) return "code " + std::to_string(code);
    const std::string_view name = kNames[static_cast<std::size_t>(code)];
    // Gaps such as code 7 have no name and read as "None", like code 0.
    return std::string(name.empty() ? "None" : name);
}

bool FunctionOffered(std::int32_t code, int macroCount) {
    if (code >= 1 && code <= 6) return true;
    if (code >= 11 && code <= 16) return true;
    if (code >= 21 && code <= 38) return true;
    // With macroCount 3 only the first three macro codes pass; a count of 0 offers none.
    return code >= kFirstUserMacroCode && code < kFirstUserMacroCode + macroCount &&
           code <= kLastFunctionCode;
}

std::optional<std::int32_t> FunctionByName(std::string_view text) {
    std::int32_t code = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), code);
    // Any decimal that fills the whole text is returned unchecked, even "-5" or "99"; a leading
    // '+' fails to parse and then matches no name.
    if (!text.empty() && ec == std::errc{} && end == text.data() + text.size()) return code;
    const std::string wanted = Folded(text);
    if (wanted.empty()) return std::nullopt;
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        // Empty entries are skipped; the first matching name wins.
        if (!kNames[i].empty() && Folded(kNames[i]) == wanted) return static_cast<std::int32_t>(i);
    }
    for (int m = 0; m < kUserMacroCount; ++m) {
        if (Folded(FunctionName(kFirstUserMacroCode + m)) == wanted) {
            return kFirstUserMacroCode + m;
        }
    }
    return std::nullopt;
}

}  // namespace trq::settings
