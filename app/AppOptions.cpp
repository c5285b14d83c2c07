/*
 * Reads the window program's command line and picks its Qt platform. ParseAppOptions takes out
 * --hidden, hands the remaining words to the shared session parser and rejects any word left over.
 * AppUsage joins the window's own options with the shared ones. ForcedQtPlatform reads only the
 * environment and the raw arguments, so it can run before the application object exists.
 */
#include "app/AppOptions.h"

#include "session/CommandLine.h"

namespace trq::app {

namespace {

constexpr char kHidden[] = "--hidden";

}  // namespace

AppParseResult ParseAppOptions(const std::vector<std::string>& args) {
    // --hidden is the window's alone: taken out before the shared parser, up to "--".
    bool hidden = false;
    std::vector<std::string> shared;
    bool optionsEnded = false;
    // For "--home --hidden", --home sets isValue, so --hidden is kept as the folder's name rather
    // than taken as the flag; after "--" no word is taken.
    bool isValue = false;  // the word after an option that takes one (--home --hidden)
    for (const std::string& arg : args) {
        if (!optionsEnded && !isValue && arg == kHidden) {
            hidden = true;
            continue;
        }
        // A "--" given as an option's value does not end the options.
        if (arg == "--" && !isValue) optionsEnded = true;
        // isValue lasts for one word: "--home --home" makes the second one the value, and the word
        // after it is read as an option again.
        isValue = !optionsEnded && !isValue &&
                  (arg == "--home" || arg == "--trace" || arg == "--control");
        shared.push_back(arg);
    }
    session::CommandLineResult parsed = session::ParseCommandLine(shared);
    if (!parsed.line) return {std::nullopt, std::move(parsed.error)};
    const session::CommandLine& line = *parsed.line;
    if (!line.words.empty()) {  // the window takes no command or file
        return {std::nullopt, "unexpected argument '" + line.words.front() + "'"};
    }
    return {AppOptions{line.session, line.help, hidden}, {}};
}

std::string AppUsage() {
    return "usage: trq-gmouse [options]\n"
           "\n"
           "Shows the TRQ_GMouse window and stays in the tray, performing the buttons' host\n"
           "functions. A second start shows the running copy's window.\n"
           "\n"
           "Options:\n"
           "  --hidden               start in the tray (autostart): no window, a running copy\n"
           "                         is left alone, an absent mouse is told on stderr only\n" +
           session::SharedOptionsUsage() +
           "  -platform NAME         Qt's platform plugin (default on Wayland: xcb)\n";
}

std::optional<std::string> ForcedQtPlatform(const EnvReader& env,
                                            const std::vector<std::string>& args) {
    // An empty variable counts as unset, as EnvReader returns it.
    if (!env("QT_QPA_PLATFORM").empty()) return std::nullopt;
    for (const std::string& arg : args) {
        if (arg == "-platform" || arg == "--platform" || arg.starts_with("-platform=") ||
            arg.starts_with("--platform=")) {
            return std::nullopt;
        }
    }
    const bool wayland = !env("WAYLAND_DISPLAY").empty() || env("XDG_SESSION_TYPE") == "wayland";
    // Only a Wayland session that also has DISPLAY set gets xcb; a Wayland session without an X
    // server keeps Qt's choice.
    if (!wayland || env("DISPLAY").empty()) return std::nullopt;
    return "xcb";
}

}  // namespace trq::app
