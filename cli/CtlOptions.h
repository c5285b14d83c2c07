#pragma once

// The command line of trq-gmouse-ctl:
//   trq-gmouse-ctl [--home DIR] [--virtual-mouse [--trace FILE] [--control PATH]] [-q]
//                  [--] COMMAND [OPERANDS] [COMMAND OPTIONS]
// Options may stand before or after the command; "--" ends them (what follows is the command
// and its operands, even when they start with '-'). The options shared with the window are
// read by session/CommandLine.h. `COMMAND --help` or `help COMMAND` prints one command's
// usage, `--help` alone all of them.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "session/DriverSession.h"

namespace trq::cli {

enum class Command {
    Help,
    Version,
    Status,
    Apply,
    Run,
    ShowWindow,
    ExportProfile,
    ImportProfile,
    ExportMacros,
    ImportMacros,
    Show,
    Set,
    Functions,
    Macros,
    Autostart,
};

struct CtlOptions {
    Command command = Command::Help;
    session::SessionOptions session;  // the options the window takes too (session/CommandLine.h)
    std::optional<int> profile;       // apply and show --profile N, 1..5
    std::filesystem::path file;       // the FILE of the import and export commands
    std::string name;                 // set NAME VALUE
    std::string value;
    bool json = false;   // status and show --json
    bool quiet = false;  // -q: no confirmation line
    bool force = false;  // set --force
    // help: the command whose usage is asked for; empty for all of them.
    std::string helpFor;
    std::string autostartWord;  // autostart's on|off|window|headless|launch, or empty
};

struct ParseResult {
    std::optional<CtlOptions> options;
    std::string error;  // one line, when options is empty
};

ParseResult ParseCtlOptions(const std::vector<std::string>& args);

// The usage text of every command (help), or of one by its name; empty for an unknown name.
std::string CtlUsage();
std::string CommandUsage(const std::string& name);

// "trq-gmouse-ctl VERSION".
std::string CtlVersion();

}  // namespace trq::cli
