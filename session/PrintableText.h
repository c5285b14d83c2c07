#pragma once

// Text from files and the user (macro names, file paths) on its way to a terminal: control
// characters would move the cursor, set the title, clear the screen or split a line that
// scripts read as one.

#include <string>
#include <string_view>

namespace trq::session {

// `text` with every control character shown escaped: C0 and DEL as "\xHH" (newline "\n",
// carriage return "\r", tab "\t", escape "\e"), a C1 character (UTF-8 encoded) as "\u00HH".
// Everything else, other UTF-8 characters included, stays as it is.
std::string Printable(std::string_view text);

}  // namespace trq::session
