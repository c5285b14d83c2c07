#include <gtest/gtest.h>

#include "session/PrintableText.h"

namespace trq::session {
namespace {

// What a macro name or a file path could carry to a terminal: each control character comes
// out as visible text, and nothing else changes.
TEST(PrintableText, ControlCharactersAreShownEscaped) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"Type hello", "Type hello"},
        {"宏 ü /tmp/a b.ini", "宏 ü /tmp/a b.ini"},
        {"\x1b]0;pwned\a\x1b[2J", "\\e]0;pwned\\x07\\e[2J"},
        {"two\nlines\r", "two\\nlines\\r"},
        {"tab\there", "tab\\there"},
        {std::string_view("nul\0end", 7), "nul\\x00end"},
        {"del\x7f", "del\\x7f"},
        {"c1 \xc2\x9b"
         "2J \xc2\x85",
         "c1 \\u009b2J \\u0085"},
        {"\xc2\xa0 no-break space stays", "\xc2\xa0 no-break space stays"},
        {"back\\slash", "back\\slash"},
    };
    for (const auto& [text, shown] : cases) {
        EXPECT_EQ(Printable(text), shown) << text;
    }
}

}  // namespace
}  // namespace trq::session
