/*
 * Tests the autostart choice, which pairs an enabled flag with a window or headless mode. The
 * tests cover how one command word turns it into a new choice or none, which program and arguments
 * a choice launches and when, and how it is written to an ini file and read back. Missing, empty
 * or unrecognised file content reads as the enabled window default.
 */
#include <gtest/gtest.h>

#include "session/AutostartChoice.h"
#include "tests/support/TempDir.h"

namespace trq::session {
namespace {

// Shared choices for the tables below; braces give the enabled flag first, then the mode.
constexpr AutostartChoice kWindowOn{true, AutostartMode::Window};
constexpr AutostartChoice kHeadlessOn{true, AutostartMode::Headless};
constexpr AutostartChoice kHeadlessOff{false, AutostartMode::Headless};

TEST(AutostartChoice, WordsChangeTheChoiceAndOnKeepsTheModeChosenBefore) {
    struct Case {
        AutostartChoice from;
        const char* word;
        std::optional<AutostartChoice> to;
    };
    // Words are matched exactly. "on" and "off" change only the flag, so headless stays headless,
    // while "window" and "headless" also turn the choice on. "ON", the empty word and any other
    // word give no choice.
    const Case cases[] = {
        {kHeadlessOn, "off", kHeadlessOff},  {kHeadlessOff, "on", kHeadlessOn},
        {kHeadlessOff, "window", kWindowOn}, {kWindowOn, "headless", kHeadlessOn},
        {kWindowOn, "ON", std::nullopt},     {kWindowOn, "", std::nullopt},
        {kWindowOn, "launch", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChangeAutostartChoice(c.from, c.word), c.to) << c.word;
    }
}

TEST(AutostartChoice, LaunchesTheChosenProgramAndTheWindowOnlyWithADisplay) {
    const auto window = AutostartLaunchFor(kWindowOn, true);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->program, "trq-gmouse");
    EXPECT_EQ(window->args, std::vector<std::string>{"--hidden"});
    // The same enabled window choice launches nothing when the second argument is false, while the
    // headless one launches its program either way.
    EXPECT_FALSE(AutostartLaunchFor(kWindowOn, false)) << "before login: the login start does it";

    const auto headless = AutostartLaunchFor(kHeadlessOn, false);
    ASSERT_TRUE(headless);
    EXPECT_EQ(headless->program, "trq-gmouse-ctl");
    EXPECT_EQ(headless->args, std::vector<std::string>{"run"});

    // A choice that is off launches nothing in either mode.
    EXPECT_FALSE(AutostartLaunchFor(kHeadlessOff, true));
    EXPECT_FALSE(AutostartLaunchFor({false, AutostartMode::Window}, true));
}

TEST(AutostartChoice, FileKeepsTheChoiceAndAnythingElseReadsAsTheDefault) {
    test::TempDir dir;
    // Neither folder above the file exists yet, so the first read meets a missing file and the
    // write must create both folders.
    const std::filesystem::path file = dir / "new" / "folder" / "autostart.ini";
    const AutostartRead missing = ReadAutostartChoice(file);
    EXPECT_EQ(missing.choice, kWindowOn);
    EXPECT_EQ(missing.result.error, base::FileError::NotFound);

    ASSERT_TRUE(WriteAutostartChoice(file, kHeadlessOff).ok()) << "the folder is made";
    EXPECT_EQ(ReadAutostartChoice(file).choice, kHeadlessOff);

    struct Case {
        const char* text;
        AutostartChoice choice;
    };
    // Each text replaces the whole file. An empty file and a section other than [Autostart] give
    // the default. Enabled=0 alone keeps the window mode. Upper-case or unknown values give the
    // default as a whole, not just for the key that was wrong.
    const Case cases[] = {
        {"", kWindowOn},
        {"[Autostart]\nEnabled=0\n", {false, AutostartMode::Window}},
        {"[Autostart]\nMode=headless\n", kHeadlessOn},
        {"[Autostart]\nEnabled=yes\nMode=HEADLESS\n", kWindowOn},
        {"[Other]\nEnabled=0\nMode=headless\n", kWindowOn},
    };
    for (const Case& c : cases) {
        test::WriteBytes(file, c.text);
        EXPECT_EQ(ReadAutostartChoice(file).choice, c.choice) << c.text;
    }
}

}  // namespace
}  // namespace trq::session
