#pragma once

// The command line of trq-gmouse-ctl:
//   trq-gmouse-ctl [--home DIR] [--virtual-mouse [--trace FILE] [--control PATH]] [--] COMMAND
// Commands: status | apply [--profile N] | run | export-profile FILE | import-profile FILE |
//           export-macros FILE | import-macros FILE | autostart [WORD] | help
// Options may stand before or after the command; "--" ends them (what follows is the command
// and its FILE, even when it starts with '-'). The options shared with the window are read
// by session/CommandLine.h.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "session/DriverSession.h"

namespace trq::cli {

enum class Command {
    Help,
    Status,
    Apply,
    Run,
    ExportProfile,
    ImportProfile,
    ExportMacros,
    ImportMacros,
    Autostart,
};

struct CtlOptions {
    Command command = Command::Help;
    session::SessionOptions session;  // the options the window takes too (session/CommandLine.h)
    std::optional<int> profile;       // apply --profile N, 1..5
    std::filesystem::path file;       // the FILE of the import and export commands
    std::string autostartWord;        // autostart's on|off|window|headless|launch, or empty
};

struct ParseResult {
    std::optional<CtlOptions> options;
    std::string error;  // one line, when options is empty
};

ParseResult ParseCtlOptions(const std::vector<std::string>& args);

// The usage text printed by help.
std::string CtlUsage();

}  // namespace trq::cli
