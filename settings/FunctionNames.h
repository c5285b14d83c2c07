#pragma once

// The English names of the button functions, as the tool prints and reads them ("Left
// Click", "DPI +", "Macro 3"), and which codes a user may give a button: those the function
// menus offer (the others come only from a settings file).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace trq::settings {

// The name of `code`: "Left Click", "Macro 1" for 41; "None" for 0 and the codes without a
// function; "code N" for codes outside the table.
std::string FunctionName(std::int32_t code);

// A code a menu offers a button: 1..6, 11..16, 21..38, and 41.. up to the user macros in
// use (`macroCount` of them).
bool FunctionOffered(std::int32_t code, int macroCount);

// The code named by `text`: a code in decimal, or a name of FunctionName, in any case, with
// spaces optional and '-' or '_' also standing for a space between words ("left-click",
// "dpi+", "macro 3"). Nothing when it names no function.
std::optional<std::int32_t> FunctionByName(std::string_view text);

}  // namespace trq::settings
