/*
 * Turns trq-gmouse-ctl's argument vector into CtlOptions and builds its help text, both from the
 * one kCommands table. session::ParseCommandLine first splits the arguments into the shared
 * session options, this program's own options and the remaining words. ParseCtlOptions then looks
 * up the first word in the table, checks the operand count and checks that each own option belongs
 * to that command. CtlUsage and CommandUsage format the same table rows through UsageOf, so the
 * parser's operand and option checks read the very strings the usage prints.
 */
#include "cli/CtlOptions.h"

#include <array>
#include <charconv>
#include <string_view>

#include "session/CommandLine.h"

#ifndef TRQ_VERSION
// Used by CtlVersion when the build passes no TRQ_VERSION definition.
#define TRQ_VERSION "unknown"
#endif

namespace trq::cli {
namespace {

// One row per command. OperandCount derives the operand count from `operands`, and Takes searches
// `options`, so editing these strings changes both parsing and the printed usage.
struct CommandInfo {
    std::string_view name;
    Command command;
    std::string_view operands;  // as the usage shows them: "", "FILE", "NAME VALUE"
    std::string_view options;   // the command's own options, as the usage shows them
    std::string_view summary;   // the usage's lines after the first, each ending in '\n'
};

// CtlUsage prints the rows in this order. Find returns the first row whose name matches.
constexpr std::array<CommandInfo, 15> kCommands{{
    {"help", Command::Help, "[COMMAND]", "", "print the usage of every command, or of one\n"},
    {"version", Command::Version, "", "", "print the program's version\n"},
    {"status", Command::Status, "", "[--json]",
     "find the mouse and show its path and report lengths\n"},
    {"apply", Command::Apply, "", "[--profile N]",
     "send the current profile (or profile N, made current) to the mouse\n"},
    {"run", Command::Run, "", "",
     "apply, then perform the buttons' host functions until the mouse is\n"
     "unplugged, Ctrl+C or a termination signal; carries out the other commands\n"
     "meanwhile\n"},
    {"show-window", Command::ShowWindow, "", "", "bring the running window to the front\n"},
    {"export-profile", Command::ExportProfile, "FILE", "",
     "write the current profile to FILE (section Config7)\n"},
    {"import-profile", Command::ImportProfile, "FILE", "[--force]",
     "read FILE into the current profile and save it (apply sends it to the\n"
     "mouse). Values out of range are brought into range and named; a profile\n"
     "that leaves no button with Left Click is refused unless --force\n"},
    {"export-macros", Command::ExportMacros, "FILE", "", "write the user macros to FILE\n"},
    {"import-macros", Command::ImportMacros, "FILE", "",
     "read FILE's macros and save them as the user macros\n"},
    {"show", Command::Show, "", "[--profile N] [--json]",
     "print the current profile (or profile N) in words: each button's function,\n"
     "the DPI levels with the one in use, LED mode, speeds, fire interval\n"},
    {"set", Command::Set, "NAME VALUE", "[--profile N] [--force]",
     "change one setting of the profile on the mouse (the last applied), or of\n"
     "profile N, and save it; a running copy sends it at once when it is the\n"
     "profile on the mouse, leaving the window's edits alone and never switching\n"
     "the mouse to another profile.\n"
     "NAME: K0..K6 (a function's name or code, see functions), dpi1..dpi4 (DPI),\n"
     "dpi1-enabled..dpi4-enabled (on, off), dpi-level (1..4), led (0..3),\n"
     "pointer-speed (0..9), wheel-speed (0..9), wheel-status (0, 1), fire-interval\n"
     "(0..300 ms). --force lets the last button with Left Click give it up (the\n"
     "next button takes it over)\n"},
    {"functions", Command::Functions, "", "", "list the functions a button may be given\n"},
    {"macros", Command::Macros, "", "", "list the user macros with their steps\n"},
    {"autostart", Command::Autostart, "[on|off|window|headless]", "",
     "start by itself when the mouse is plugged in and at login: the window hidden\n"
     "in the tray (window) or run without a window (headless); on and off keep the\n"
     "mode. No word: tell the choice. launch: start what it names (what the systemd\n"
     "unit and the login entry run)\n"},
}};

// Passed to ParseCommandLine as the own options that take a value. The value loop in
// ParseCtlOptions treats any own option it does not recognise as --profile.
constexpr std::array<std::string_view, 1> kOwnValueOptions{"--profile"};
constexpr std::array<std::string_view, 5> kOwnFlags{"--json", "-q", "--quiet", "--force",
                                                    "--version"};

// Linear search over the table; nullptr for an unknown name, which ParseCtlOptions reports as an
// error, except after --help.
const CommandInfo* Find(std::string_view name) {
    for (const CommandInfo& c : kCommands) {
        if (c.name == name) return &c;
    }
    return nullptr;
}

// Plain substring search in the options text, e.g. "[--profile N] [--json]" contains "--json", so
// show takes --json.
bool Takes(const CommandInfo& c, std::string_view option) {
    return c.options.find(option) != std::string_view::npos;
}

// An empty or bracketed (optional) operand text counts as 0, e.g. help's "[COMMAND]" and
// autostart's list. One word such as "FILE" counts as 1, and text with a space, such as "NAME
// VALUE", counts as 2. Help and autostart read their optional word separately.
std::size_t OperandCount(const CommandInfo& c) {
    if (c.operands.empty() || c.operands.front() == '[') return 0;
    return c.operands.find(' ') == std::string_view::npos ? 1 : 2;
}

// Produces a heading line such as "  set NAME VALUE [--profile N] [--force]", then each summary
// line indented by six spaces.
std::string UsageOf(const CommandInfo& c) {
    std::string line = "  " + std::string(c.name);
    if (!c.operands.empty()) line += " " + std::string(c.operands);
    if (!c.options.empty()) line += " " + std::string(c.options);
    std::string out = line + "\n";
    for (std::string_view rest = c.summary; !rest.empty();) {
        const std::size_t end = rest.find('\n');
        out += "      " + std::string(rest.substr(0, end)) + "\n";
        // A last piece without '\n' has end == npos, so substr takes all of it and the whole
        // remainder is dropped, which ends the loop.
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
    return out;
}

// An empty options value with a message, which is how ParseResult marks failure.
ParseResult Fail(std::string error) {
    return {std::nullopt, std::move(error)};
}

// The tail shared by both the full usage and one command's usage.
std::string OptionsUsage() {
    return "Options:\n" + session::SharedOptionsUsage("run and apply") +
           "  -q, --quiet            no confirmation line when a command changed something\n"
           "  -h, --help             this text; COMMAND --help: the command's usage\n"
           "  --version              the program's version\n"
           "  --                     end of the options (for a FILE starting with '-')\n"
           "\n"
           "While the window or `run` holds the mouse, the commands that read or change\n"
           "the settings, the macros or the mouse, and show-window, are carried out by\n"
           "that running copy: it shows the change at once and its next apply keeps it.\n"
           "\n"
           "Exit codes: 0 done; 1 failed (mouse absent or not taking the settings, a file\n"
           "not written, no running copy to show); 2 a bad command line, a setting or\n"
           "value that does not exist, or a file that cannot be read (nothing changed).\n";
}

}  // namespace

// The checks run in a fixed order: help, version alone, the command word, operands, stray
// --version, then each option's command. The first failing check decides the message.
ParseResult ParseCtlOptions(const std::vector<std::string>& args) {
    session::CommandLineResult parsed =
        session::ParseCommandLine(args, kOwnValueOptions, kOwnFlags);
    if (!parsed.line) return Fail(std::move(parsed.error));
    session::CommandLine& line = *parsed.line;
    CtlOptions options;
    options.session = std::move(line.session);
    // --help wins over everything else, so an invalid --profile value is not reported. An unknown
    // first word leaves helpFor empty, which yields the usage of all commands.
    if (line.help) {
        options.command = Command::Help;
        if (!line.words.empty() && Find(line.words.front()) != nullptr) {
            options.helpFor = line.words.front();
        }
        return {options, {}};
    }
    bool version = false;
    // Options repeat in the order given, so a later value wins, e.g. "--profile 2 --profile 3"
    // leaves profile 3.
    for (const auto& [name, text] : line.own) {
        if (name == "--json") {
            options.json = true;
        } else if (name == "-q" || name == "--quiet") {
            options.quiet = true;
        } else if (name == "--force") {
            options.force = true;
        } else if (name == "--version") {
            version = true;
        } else {  // --profile
            int n = 0;
            const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
            // The whole text must be digits of a number from 1 to 5: "3x" fails the end check, ""
            // fails ec, and "0" or "-1" fail the range.
            if (ec != std::errc{} || end != text.data() + text.size() || n < 1 || n > 5) {
                return Fail(name + " takes a profile number from 1 to 5, not '" + text + "'");
            }
            options.profile = n;
        }
    }
    // With a command present, --version falls through and is refused at the later check, after any
    // operand error.
    if (version && line.words.empty()) {
        options.command = Command::Version;
        return {options, {}};
    }

    if (line.words.empty()) return Fail("no command given (try 'help')");
    const CommandInfo* command = Find(line.words.front());
    if (command == nullptr) return Fail("unknown command '" + line.words.front() + "'");
    options.command = command->command;
    const std::vector<std::string> operands(line.words.begin() + 1, line.words.end());
    // Unlike --help, the help command refuses an unknown name and more than one word.
    if (options.command == Command::Help) {
        if (operands.size() > 1) return Fail("help takes at most one COMMAND");
        if (!operands.empty()) {
            if (Find(operands.front()) == nullptr) {
                return Fail("unknown command '" + operands.front() + "'");
            }
            options.helpFor = operands.front();
        }
        return {options, {}};
    }
    const std::size_t wanted = OperandCount(*command);
    // wanted is 0 for autostart, so neither file nor name is set from its word.
    if (options.command == Command::Autostart) {
        // Its word is checked by the command itself.
        if (operands.size() > 1) return Fail("unexpected argument '" + operands[1] + "'");
        if (!operands.empty()) options.autostartWord = operands.front();
    } else if (operands.size() != wanted) {
        // With no operands expected, the message names the first extra word. Otherwise it quotes
        // the operand text, e.g. "set takes NAME VALUE".
        if (wanted == 0) return Fail("unexpected argument '" + operands.front() + "'");
        return Fail(std::string(command->name) + " takes " + std::string(command->operands));
    }
    if (wanted == 1) options.file = operands[0];
    if (wanted == 2) {
        options.name = operands[0];
        options.value = operands[1];
    }
    // Reached only when a command was given together with --version.
    if (version) return Fail("--version goes alone");
    // Each option must appear in the command's own options text, checked through Takes.
    if (options.profile && !Takes(*command, "--profile")) {
        return Fail("--profile goes with apply, show or set only");
    }
    if (options.json && !Takes(*command, "--json")) {
        return Fail("--json goes with status or show only");
    }
    if (options.force && !Takes(*command, "--force")) {
        return Fail("--force goes with set or import-profile only");
    }
    if (options.session.transport.control && options.command != Command::Run &&
        options.command != Command::Apply) {
        // The pipe belongs to the copy that holds the mouse; no other command may take it.
        return Fail("--control goes with run or apply");
    }
    return {options, {}};
}

// Header, then every command in table order, a blank line and the options text.
std::string CtlUsage() {
    std::string out = "usage: trq-gmouse-ctl [options] [--] COMMAND\n\nCommands:\n";
    for (const CommandInfo& c : kCommands)
        out += UsageOf(c);
    return out + "\n" + OptionsUsage();
}

// The synopsis line is followed by UsageOf's entry, which repeats it indented, with the summary
// beneath. An unknown name gives an empty string.
std::string CommandUsage(const std::string& name) {
    const CommandInfo* c = Find(name);
    if (c == nullptr) return {};
    std::string out = "usage: trq-gmouse-ctl [options] " + std::string(c->name);
    if (!c->operands.empty()) out += " " + std::string(c->operands);
    if (!c->options.empty()) out += " " + std::string(c->options);
    out += "\n\n" + UsageOf(*c) + "\n" + OptionsUsage();
    return out;
}

std::string CtlVersion() {
    return std::string("trq-gmouse-ctl ") + TRQ_VERSION;
}

}  // namespace trq::cli
