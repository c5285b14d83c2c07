#include "cli/CtlOptions.h"

#include <array>
#include <charconv>
#include <string_view>

#include "session/CommandLine.h"

namespace trq::cli {
namespace {

struct CommandName {
    std::string_view name;
    Command command;
    bool takesFile;
};

constexpr std::array<CommandName, 9> kCommands{{
    {"help", Command::Help, false},
    {"status", Command::Status, false},
    {"apply", Command::Apply, false},
    {"run", Command::Run, false},
    {"export-profile", Command::ExportProfile, true},
    {"import-profile", Command::ImportProfile, true},
    {"export-macros", Command::ExportMacros, true},
    {"import-macros", Command::ImportMacros, true},
    {"autostart", Command::Autostart, false},
}};

constexpr std::array<std::string_view, 1> kOwnValueOptions{"--profile"};

ParseResult Fail(std::string error) {
    return {std::nullopt, std::move(error)};
}

}  // namespace

ParseResult ParseCtlOptions(const std::vector<std::string>& args) {
    session::CommandLineResult parsed = session::ParseCommandLine(args, kOwnValueOptions);
    if (!parsed.line) return Fail(std::move(parsed.error));
    session::CommandLine& line = *parsed.line;
    CtlOptions options;
    options.session = std::move(line.session);
    if (line.help) {
        options.command = Command::Help;
        return {options, {}};
    }
    for (const auto& [name, text] : line.own) {  // --profile only
        int n = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
        if (ec != std::errc{} || end != text.data() + text.size() || n < 1 || n > 5) {
            return Fail(name + " takes a profile number from 1 to 5, not '" + text + "'");
        }
        options.profile = n;
    }

    if (line.words.empty()) return Fail("no command given (try 'help')");
    const CommandName* command = nullptr;
    for (const CommandName& c : kCommands) {
        if (c.name == line.words.front()) command = &c;
    }
    if (command == nullptr) return Fail("unknown command '" + line.words.front() + "'");
    options.command = command->command;
    const std::vector<std::string> operands(line.words.begin() + 1, line.words.end());
    if (options.command == Command::Autostart) {
        if (operands.size() > 1) return Fail("unexpected argument '" + operands[1] + "'");
        if (!operands.empty()) options.autostartWord = operands.front();
    } else if (command->takesFile) {
        if (operands.size() != 1) return Fail(std::string(command->name) + " takes one FILE");
        options.file = operands.front();
    } else if (!operands.empty()) {
        return Fail("unexpected argument '" + operands.front() + "'");
    }
    if (options.profile && options.command != Command::Apply) {
        return Fail("--profile goes with apply only");
    }
    if (options.session.transport.control && options.command != Command::Run &&
        options.command != Command::Apply) {
        // The pipe belongs to the copy that holds the mouse; no other command may take it.
        return Fail("--control goes with run or apply");
    }
    return {options, {}};
}

std::string CtlUsage() {
    return "usage: trq-gmouse-ctl [options] [--] COMMAND\n"
           "\n"
           "Commands:\n"
           "  status                 find the mouse and show its path and report lengths\n"
           "  apply [--profile N]    send the current profile (or profile N, made current)\n"
           "  run                    apply, then perform the buttons' host functions until\n"
           "                         the mouse is unplugged, Ctrl+C or a termination signal\n"
           "  export-profile FILE    write the current profile to FILE (section Config7)\n"
           "  import-profile FILE    read FILE into the current profile and save it\n"
           "  export-macros FILE     write the user macros to FILE\n"
           "  import-macros FILE     read FILE's macros and save them as the user macros\n"
           "  autostart [on|off|window|headless]\n"
           "                         start by itself when the mouse is plugged in and at\n"
           "                         login: the window in the tray, or run without a window\n"
           "                         (no word: tell the choice; launch: start what it names)\n"
           "\n"
           "Options:\n" +
           session::SharedOptionsUsage("run and apply") +
           "  --                     end of the options (for a FILE starting with '-')\n";
}

}  // namespace trq::cli
