/*
 * ParseCtlOptions turns the control program's arguments into a ParseResult that holds either
 * parsed options or a one-line error, and these tests check both outcomes. Options may sit before
 * or after the command word, and "--" ends option parsing. Help, -h or --help turns the whole line
 * into a help request for the named command. CommandUsage and CtlUsage supply the help text
 * itself.
 */
#include <gtest/gtest.h>

#include "cli/CtlOptions.h"

namespace trq::cli {
namespace {

// Lets a test write the arguments as a brace list of strings without naming a container type.
ParseResult Parse(std::initializer_list<std::string> args) {
    return ParseCtlOptions(args);
}

TEST(CtlOptions, AcceptsEveryCommandWithOptionsAnywhere) {
    // "--home" comes before the command and "--profile" after it; both land in one options object,
    // the home in its session part.
    const ParseResult a = Parse({"--home", "/opt/x", "apply", "--profile", "3"});
    ASSERT_TRUE(a.options) << a.error;
    EXPECT_EQ(a.options->command, Command::Apply);
    EXPECT_EQ(a.options->session.home, std::filesystem::path("/opt/x"));
    EXPECT_EQ(a.options->profile, 3);

    const ParseResult r = Parse({"run", "--virtual-mouse", "--trace", "t.log", "--control", "p"});
    ASSERT_TRUE(r.options) << r.error;
    EXPECT_EQ(r.options->command, Command::Run);
    EXPECT_TRUE(r.options->session.transport.virtualMouse);
    EXPECT_EQ(r.options->session.transport.trace, std::filesystem::path("t.log"));
    EXPECT_EQ(r.options->session.transport.control, std::filesystem::path("p"));

    const ParseResult e = Parse({"import-macros", "my.dat"});
    ASSERT_TRUE(e.options) << e.error;
    EXPECT_EQ(e.options->command, Command::ImportMacros);
    EXPECT_EQ(e.options->file, std::filesystem::path("my.dat"));

    // "-q" before the command and "--force" between the two words still leave NAME as "K0" and
    // VALUE as "Back". With no --profile, profile stays empty instead of taking a default.
    const ParseResult set = Parse({"-q", "set", "K0", "--force", "Back"});
    ASSERT_TRUE(set.options) << set.error;
    EXPECT_EQ(set.options->command, Command::Set);
    EXPECT_EQ(set.options->name, "K0");
    EXPECT_EQ(set.options->value, "Back");
    EXPECT_TRUE(set.options->force);
    EXPECT_TRUE(set.options->quiet);
    EXPECT_FALSE(set.options->profile);
    const ParseResult setNamed = Parse({"set", "--profile", "3", "K6", "Mute"});
    ASSERT_TRUE(setNamed.options) << setNamed.error;
    EXPECT_EQ(setNamed.options->profile, 3);

    const ParseResult show = Parse({"show", "--json", "--profile", "4"});
    ASSERT_TRUE(show.options) << show.error;
    EXPECT_EQ(show.options->command, Command::Show);
    EXPECT_TRUE(show.options->json);
    EXPECT_EQ(show.options->profile, 4);

    // A value starting with '-' goes after "--".
    const ParseResult negative = Parse({"set", "--", "K3", "-1"});
    ASSERT_TRUE(negative.options) << negative.error;
    EXPECT_EQ(negative.options->value, "-1");

    // Commands that take no words and no options parse from the bare word alone.
    for (const char* word : {"functions", "macros", "show-window", "status"}) {
        const ParseResult plain = Parse({word});
        EXPECT_TRUE(plain.options) << word << ": " << plain.error;
    }
}

TEST(CtlOptions, HelpForOneCommandOrAllAndTheVersion) {
    struct Case {
        std::vector<std::string> args;
        Command command;
        std::string helpFor;
    };
    const Case cases[] = {
        {{"--help"}, Command::Help, ""},
        {{"help"}, Command::Help, ""},
        {{"help", "set"}, Command::Help, "set"},
        {{"set", "--help"}, Command::Help, "set"},
        {{"apply", "-h", "--profile", "9"}, Command::Help, "apply"},  // the rest is not read
        {{"--version"}, Command::Version, ""},
        {{"version"}, Command::Version, ""},
    };
    // helpFor names the command whose help was asked for, and stays empty for the general help and
    // for the version.
    for (const Case& c : cases) {
        const ParseResult r = ParseCtlOptions(c.args);
        ASSERT_TRUE(r.options) << c.args.front() << ": " << r.error;
        EXPECT_EQ(r.options->command, c.command) << c.args.front();
        EXPECT_EQ(r.options->helpFor, c.helpFor) << c.args.front();
    }
    // CommandUsage gives one command's usage line and exit codes, and an empty string for a name
    // it does not know.
    const std::string usage = CommandUsage("set");
    EXPECT_NE(usage.find("usage: trq-gmouse-ctl [options] set NAME VALUE [--profile N] [--force]"),
              std::string::npos)
        << usage;
    EXPECT_NE(usage.find("Exit codes:"), std::string::npos);
    EXPECT_EQ(CommandUsage("dance"), "");
    for (const char* word :
         {"status", "apply", "run", "show-window", "export-profile", "import-profile",
          "export-macros", "import-macros", "show", "set", "functions", "macros"}) {
        // CtlUsage lists each command on its own line, indented by two spaces, so the search looks
        // for a newline, two spaces and the word.
        EXPECT_NE(CtlUsage().find(std::string("\n  ") + word), std::string::npos) << word;
    }
}

TEST(CtlOptions, DoubleDashEndsTheOptions) {
    struct Case {
        std::vector<std::string> args;
        Command command;
        const char* file;
    };
    // After "--" every word is positional. In the second case "--virtual-mouse" becomes the file
    // name and the flag stays off, and in the third a second "--" is itself the file.
    const Case cases[] = {
        {{"export-profile", "--", "-p.ini"}, Command::ExportProfile, "-p.ini"},
        {{"--home", "/h", "--", "import-macros", "--virtual-mouse"},
         Command::ImportMacros,
         "--virtual-mouse"},
        {{"--", "import-profile", "--"}, Command::ImportProfile, "--"},
    };
    for (const Case& c : cases) {
        const ParseResult r = ParseCtlOptions(c.args);
        ASSERT_TRUE(r.options) << c.file << ": " << r.error;
        EXPECT_EQ(r.options->command, c.command);
        EXPECT_EQ(r.options->file, std::filesystem::path(c.file));
        EXPECT_FALSE(r.options->session.transport.virtualMouse);
    }
    // After "--", "--help" is read as a command word, and no command has that name.
    EXPECT_FALSE(ParseCtlOptions({"--", "--help"}).options) << "no command named --help";
}

TEST(CtlOptions, RejectsBadCommandLinesWithOneClearLine) {
    // Each line fails for one reason: no arguments, an unknown command or option, or --profile
    // without a value. --profile also fails out of range (0 and 6 are refused, while 3 and 4 pass
    // above) or when it is not a whole number ("2x"). Other lines use an option the command does
    // not take, or have too few or too many words. --trace fails on run without --virtual-mouse,
    // as do the transport options on status. Help for an unknown command or for two commands also
    // fails.
    const std::vector<std::vector<std::string>> bad = {
        {},
        {"frobnicate"},
        {"status", "--bogus"},
        {"apply", "--profile"},
        {"apply", "--profile", "0"},
        {"apply", "--profile", "6"},
        {"apply", "--profile", "2x"},
        {"status", "--profile", "2"},
        {"export-profile"},
        {"export-profile", "a", "b"},
        {"status", "extra"},
        {"run", "--trace", "t.log"},
        {"status", "--virtual-mouse", "--control", "p"},  // the pipe is the resident copy's
        {"--home"},
        {"set", "K0"},
        {"set", "K0", "1", "2"},
        {"show", "extra"},
        {"status", "--force"},
        {"apply", "--json"},
        {"show-window", "--profile", "2"},
        {"status", "--version"},
        {"help", "dance"},
        {"help", "set", "apply"},
        {"export-profile", "p.ini", "--force"},
    };
    for (const auto& args : bad) {
        const ParseResult r = ParseCtlOptions(args);
        EXPECT_FALSE(r.options) << (args.empty() ? "(none)" : args.front());
        EXPECT_FALSE(r.error.empty());
        EXPECT_EQ(r.error.find('\n'), std::string::npos);
    }
}

// A negative value is the setting's to refuse, by its range ("led takes a number from 0 to
// 3"), not the command line's as an unknown option; an import may be forced too.
TEST(CtlOptions, NegativeValuesAndForcedImports) {
    // "-1" is taken as the value even without "--", which leaves the range check to the setting
    // named "led".
    const ParseResult led = ParseCtlOptions({"set", "led", "-1"});
    ASSERT_TRUE(led.options) << led.error;
    EXPECT_EQ(led.options->name, "led");
    EXPECT_EQ(led.options->value, "-1");
    // --force is accepted before import-profile's file, though export-profile refuses it.
    const ParseResult forced = ParseCtlOptions({"import-profile", "--force", "p.ini"});
    ASSERT_TRUE(forced.options) << forced.error;
    EXPECT_TRUE(forced.options->force);
    EXPECT_EQ(forced.options->file, "p.ini");
}

TEST(CtlOptions, AutostartTakesAtMostOneWord) {
    const ParseResult bare = Parse({"autostart"});
    ASSERT_TRUE(bare.options) << bare.error;
    EXPECT_EQ(bare.options->command, Command::Autostart);
    EXPECT_EQ(bare.options->autostartWord, "");
    const ParseResult word = Parse({"autostart", "headless"});
    ASSERT_TRUE(word.options) << word.error;
    EXPECT_EQ(word.options->autostartWord, "headless");
    // A second word is refused, and the error quotes the word that is one too many.
    const ParseResult two = Parse({"autostart", "on", "window"});
    EXPECT_FALSE(two.options);
    EXPECT_EQ(two.error, "unexpected argument 'window'");
}

}  // namespace
}  // namespace trq::cli
