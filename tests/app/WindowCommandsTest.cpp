/*
 * Checks the tray and window menus' entries for each language and that WindowCommandOf maps the
 * ids of both languages to the same commands and every unknown id to None. Each test compares
 * exact texts and ids, so a changed spacing or id fails it.
 */
#include <gtest/gtest.h>

#include "app/WindowCommands.h"

namespace trq::app {
namespace {

TEST(WindowCommandsTest, TrayMenuHasTheExactTextsAndIdsOfEachLanguage) {
    const auto english = TrayMenuEntries(base::Language::English);
    EXPECT_EQ(english[0], (skin::MenuEntry{"Show Window", 32801}));
    EXPECT_EQ(english[1], (skin::MenuEntry{"Exit Driver", 32800}));
    const auto chinese = TrayMenuEntries(base::Language::Chinese);
    // The trailing spaces belong to the expected text; the comparison is exact.
    EXPECT_EQ(chinese[0], (skin::MenuEntry{"显示窗口   ", 32837}));
    EXPECT_EQ(chinese[1], (skin::MenuEntry{"关闭驱动", 32838}));
}

TEST(WindowCommandsTest, BothLanguagesCommandsActTheSame) {
    struct Case {
        std::int32_t id;
        WindowCommand command;
    };
    // The ids 0, 153 and -1 are no entry's, and each gives None.
    const Case cases[] = {
        {32801, WindowCommand::ShowWindow}, {32837, WindowCommand::ShowWindow},
        {32800, WindowCommand::ExitDriver}, {32838, WindowCommand::ExitDriver},
        {16, WindowCommand::About},         {0xF020, WindowCommand::Minimise},
        {0xF060, WindowCommand::Close},     {0, WindowCommand::None},
        {153, WindowCommand::None},         {-1, WindowCommand::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WindowCommandOf(c.id), c.command) << c.id;
}

TEST(WindowCommandsTest, WindowMenuOffersExitDriverAndEndsWithTheAboutBox) {
    struct Case {
        base::Language language;
        skin::MenuEntry exit;
    };
    for (const Case& c : {Case{base::Language::English, {"Exit Driver", 32800}},
                          Case{base::Language::Chinese, {"关闭驱动", 32838}}}) {
        // Entries 0 and 1 are checked by command only, the separators at 2 and 4 by id only, and 3
        // and 5 by text and id.
        const auto entries = WindowMenuEntries(c.language);
        EXPECT_EQ(WindowCommandOf(entries[0].id), WindowCommand::Minimise);
        EXPECT_EQ(WindowCommandOf(entries[1].id), WindowCommand::Close);
        EXPECT_EQ(entries[2].id, skin::kMenuSeparatorId);
        // Where the desktop has no tray, the only way to end the program from the window.
        EXPECT_EQ(entries[3], c.exit);
        EXPECT_EQ(WindowCommandOf(entries[3].id), WindowCommand::ExitDriver);
        EXPECT_EQ(entries[4].id, skin::kMenuSeparatorId);
        EXPECT_EQ(entries[5], (skin::MenuEntry{"About TRQ_GMouse...", 16}));
    }
}

}  // namespace
}  // namespace trq::app
