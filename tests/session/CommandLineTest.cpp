/*
 * Tests ParseCommandLine, which reads the options shared by every program (home folder, virtual
 * mouse, trace and control paths, help). It also takes the valued options and flags the calling
 * program names as its own, and hands back every other argument as a word, in order. Each refusal
 * is one error line naming the option at fault. A trailing test maps a start-up outcome to the
 * process exit code through ExitCodeOf.
 */
#include <gtest/gtest.h>

#include <array>

#include "session/CommandLine.h"
#include "session/ExitCodes.h"

namespace trq::session {
namespace {

// Options this program accepts that take the next argument as their value; ParseCommandLine gets
// the list from the caller.
constexpr std::array<std::string_view, 1> kProfile{"--profile"};

TEST(CommandLine, ReadsTheSharedOptionsAndHandsBackTheRestInOrder) {
    // "-" alone is a word, not an option. "--" ends option reading, so the "--home" and "-x" after
    // it come back as words, and the "--" itself is dropped.
    const CommandLineResult r =
        ParseCommandLine({"apply", "--home", "/h", "--virtual-mouse", "--profile", "3", "--trace",
                          "t.log", "-", "--control", "p", "--", "--home", "-x"},
                         kProfile);
    // Streams the parser's error so a failure here says why.
    ASSERT_TRUE(r.line) << r.error;
    EXPECT_EQ(r.line->session.home, std::filesystem::path("/h"));
    EXPECT_TRUE(r.line->session.transport.virtualMouse);
    EXPECT_EQ(r.line->session.transport.trace, std::filesystem::path("t.log"));
    EXPECT_EQ(r.line->session.transport.control, std::filesystem::path("p"));
    EXPECT_FALSE(r.line->help);
    EXPECT_EQ(r.line->own, (std::vector<std::pair<std::string, std::string>>{{"--profile", "3"}}));
    EXPECT_EQ(r.line->words, (std::vector<std::string>{"apply", "-", "--home", "-x"}));

    // With no arguments the home folder stays unset, which differs from an empty path, and no
    // words are left.
    const CommandLineResult none = ParseCommandLine({});
    ASSERT_TRUE(none.line);
    EXPECT_FALSE(none.line->session.home);
    EXPECT_FALSE(none.line->session.transport.virtualMouse);
    EXPECT_TRUE(none.line->words.empty());
}

TEST(CommandLine, RefusesMistakesWithOneLine) {
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    // An empty value counts as no value. --trace and --control are refused without
    // --virtual-mouse, while the same options with no value report the missing value instead.
    // Anything starting with a dash that no list names is an unknown option.
    const Case cases[] = {
        {{"--home"}, "--home needs a value"},
        {{"--home", ""}, "--home needs a value"},
        {{"--virtual-mouse", "--trace"}, "--trace needs a value"},
        {{"--virtual-mouse", "--control", ""}, "--control needs a value"},
        {{"apply", "--profile"}, "--profile needs a value"},
        {{"--trace", "/t"}, "--trace and --control need --virtual-mouse"},
        {{"--control", "/p"}, "--trace and --control need --virtual-mouse"},
        {{"--frobnicate"}, "unknown option '--frobnicate'"},
        {{"-x"}, "unknown option '-x'"},
    };
    for (const Case& c : cases) {
        const CommandLineResult r = ParseCommandLine(c.args, kProfile);
        EXPECT_FALSE(r.line) << c.error;
        EXPECT_EQ(r.error, c.error);
    }
    // Without kProfile, --profile is an unknown option.
    EXPECT_FALSE(ParseCommandLine({"--profile", "2"}).line) << "not every program has --profile";
}

// A negative number is a value, not an option: `set led -1` is refused by the setting's
// range, which names it, rather than as an unknown option "-1".
TEST(CommandLine, ANegativeNumberIsAWord) {
    // "-1" is a word, but "-x2" is an option. One unknown option refuses the whole line.
    const CommandLineResult r = ParseCommandLine({"set", "led", "-1", "-x2"});
    EXPECT_FALSE(r.line);
    EXPECT_EQ(r.error, "unknown option '-x2'");
    // "-250" and "-0" both count as numbers and pass through unchanged.
    const CommandLineResult n = ParseCommandLine({"set", "fire-interval", "-250", "-0"});
    ASSERT_TRUE(n.line) << n.error;
    EXPECT_EQ(n.line->words, (std::vector<std::string>{"set", "fire-interval", "-250", "-0"}));
}

TEST(CommandLine, AProgramsOwnFlagsTakeNoValue) {
    constexpr std::array<std::string_view, 2> kFlags{"--json", "-q"};
    // Flags are recorded with an empty value and never take the next argument, so "show" stays a
    // word. Own options keep the order they appeared in, mixed with the flags.
    const CommandLineResult r =
        ParseCommandLine({"-q", "show", "--json", "--profile", "2", "x"}, kProfile, kFlags);
    ASSERT_TRUE(r.line) << r.error;
    EXPECT_EQ(r.line->own, (std::vector<std::pair<std::string, std::string>>{
                               {"-q", ""}, {"--json", ""}, {"--profile", "2"}}));
    EXPECT_EQ(r.line->words, (std::vector<std::string>{"show", "x"}));
    EXPECT_FALSE(ParseCommandLine({"--json"}, kProfile).line) << "a flag of another program";
}

TEST(CommandLine, HelpWinsOverWhatFollowsButNotOverAMistakeBeforeIt) {
    for (const char* help : {"-h", "--help"}) {
        // Once help is seen, later unknown options and a --trace with no value are not reported.
        // An unknown option before help still refuses the line.
        const CommandLineResult r = ParseCommandLine({"status", help, "--bogus", "--trace"});
        ASSERT_TRUE(r.line) << help;
        EXPECT_TRUE(r.line->help);
        EXPECT_FALSE(ParseCommandLine({"--bogus", help}).line) << help;
        // After "--", even -h and --help are plain words and set no help.
        const CommandLineResult word = ParseCommandLine({"--", help});
        ASSERT_TRUE(word.line);
        EXPECT_FALSE(word.line->help) << "after --, " << help << " is a word";
    }
}

// An Applied outcome exits with kExitDone only when all kApplyReportCount reports were sent and
// the file write did not fail. Three reports, or a WriteFailed file error, give kExitFailed. An
// absent mouse and a stop also give kExitFailed, while an unreadable outcome gives kExitUsage.
TEST(ExitCodes, FollowTheStartUpsOutcome) {
    driver::StartUpOutcome applied;
    applied.apply.reportsSent = driver::kApplyReportCount;
    driver::StartUpOutcome notTaken = applied;
    notTaken.apply.reportsSent = 3;
    driver::StartUpOutcome notWritten = applied;
    notWritten.apply.file.error = base::FileError::WriteFailed;
    const std::pair<driver::StartUpOutcome, int> cases[] = {
        {applied, kExitDone},
        {notTaken, kExitFailed},
        {notWritten, kExitFailed},
        {{driver::StartUpEnd::MouseAbsent, {}, {}}, kExitFailed},
        {{driver::StartUpEnd::Stopped, {}, {}}, kExitFailed},
        {{driver::StartUpEnd::Unreadable, {}, {}}, kExitUsage},
    };
    for (const auto& [outcome, code] : cases) {
        // The end is printed as its number so a failing case can be told apart.
        EXPECT_EQ(ExitCodeOf(outcome), code) << static_cast<int>(outcome.end);
    }
}

}  // namespace
}  // namespace trq::session
