#pragma once

// The command line both programs read. Their shared options, read here and checked here:
//   --home DIR          the one folder for every file (default: session/ProgramFolders.h)
//   --virtual-mouse     the built-in virtual mouse instead of the real one
//   --trace FILE        (virtual mouse) append every report to FILE
//   --control PATH      (virtual mouse) a named pipe taking control lines
//   -h, --help          the usage text; what follows is not read
//   --                  ends the options: every later word is a word, even one starting with '-'
// A program names its own options that take a value (the tool's --profile) and its own flags
// (the tool's --json); every other word (a command, a FILE) is handed back in order for the
// program to judge.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "session/DriverSession.h"

namespace trq::session {

struct CommandLine {
    SessionOptions session;  // --home, --virtual-mouse, --trace, --control
    bool help = false;
    // The program's own options with their values (empty for a flag), in the order given.
    std::vector<std::pair<std::string, std::string>> own;
    // Everything that is not an option, in the order given.
    std::vector<std::string> words;
};

struct CommandLineResult {
    std::optional<CommandLine> line;
    std::string error;  // one line, when line is empty
};

// `args` without the program name. Fails on an option nobody knows, an option without its
// value (or with an empty one), and --trace or --control without --virtual-mouse.
CommandLineResult ParseCommandLine(const std::vector<std::string>& args,
                                   std::span<const std::string_view> ownValueOptions = {},
                                   std::span<const std::string_view> ownFlags = {});

// The usage lines of the shared options, for the programs' help texts. `controlNote` is
// what the program adds to --control's description (e.g. the commands it goes with).
std::string SharedOptionsUsage(std::string_view controlNote = {});

}  // namespace trq::session
