#include "app/AppOptions.h"

#include "session/CommandLine.h"

namespace trq::app {

AppParseResult ParseAppOptions(const std::vector<std::string>& args) {
    session::CommandLineResult parsed = session::ParseCommandLine(args);
    if (!parsed.line) return {std::nullopt, std::move(parsed.error)};
    const session::CommandLine& line = *parsed.line;
    if (!line.words.empty()) {  // the window takes no command or file
        return {std::nullopt, "unexpected argument '" + line.words.front() + "'"};
    }
    return {AppOptions{line.session, line.help}, {}};
}

std::string AppUsage() {
    return "usage: trq-gmouse [options]\n"
           "\n"
           "Shows the TRQ_GMouse window and stays in the tray, performing the buttons' host\n"
           "functions. A second start shows the running copy's window.\n"
           "\n"
           "Options:\n" +
           session::SharedOptionsUsage() +
           "  -platform NAME         Qt's platform plugin (default on Wayland: xcb)\n";
}

std::optional<std::string> ForcedQtPlatform(const EnvReader& env,
                                            const std::vector<std::string>& args) {
    if (!env("QT_QPA_PLATFORM").empty()) return std::nullopt;
    for (const std::string& arg : args) {
        if (arg == "-platform" || arg == "--platform" || arg.starts_with("-platform=") ||
            arg.starts_with("--platform=")) {
            return std::nullopt;
        }
    }
    const bool wayland = !env("WAYLAND_DISPLAY").empty() || env("XDG_SESSION_TYPE") == "wayland";
    if (!wayland || env("DISPLAY").empty()) return std::nullopt;
    return "xcb";
}

}  // namespace trq::app
