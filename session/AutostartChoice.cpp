/*
 * Reads, writes, changes and describes the autostart choice kept in an INI file under one section
 * with two keys, and maps the choice to the program and arguments to launch. ReadAutostartChoice
 * starts from the struct's defaults and overrides only what the file holds, while
 * WriteAutostartChoice writes both keys, so a file it wrote reads back as the same choice.
 * AutostartLaunchFor and DescribeAutostartChoice both go through LaunchOf, so the command that is
 * launched and the command that is described match.
 */
#include "session/AutostartChoice.h"

#include "base/FileIo.h"
#include "base/IniFile.h"

namespace trq::session {
namespace {

constexpr std::string_view kSection = "Autostart";
constexpr std::string_view kEnabledKey = "Enabled";
constexpr std::string_view kModeKey = "Mode";
constexpr std::string_view kWindow = "window";
constexpr std::string_view kHeadless = "headless";

AutostartLaunch LaunchOf(AutostartMode mode) {
    if (mode == AutostartMode::Headless) return {"trq-gmouse-ctl", {"run"}};
    return {"trq-gmouse", {"--hidden"}};
}

}  // namespace

AutostartRead ReadAutostartChoice(const std::filesystem::path& file) {
    const base::IniLoadResult loaded = base::LoadIniFile(file);
    // The load result is handed back as it is; on a failed load the choice keeps its defaults (on,
    // window).
    AutostartRead read{{}, loaded.result};
    if (!loaded.result.ok()) return read;
    if (const auto enabled = loaded.document.Find(kSection, kEnabledKey)) {
        // Any value but an exact "0" counts as on, so "1", "yes" or an empty value all enable it.
        read.choice.enabled = *enabled != "0";
    }
    // Only an exact "headless" switches the mode; "window" or any unknown value leaves the default
    // window mode.
    if (const auto mode = loaded.document.Find(kSection, kModeKey); mode && *mode == kHeadless) {
        read.choice.mode = AutostartMode::Headless;
    }
    return read;
}

base::FileResult WriteAutostartChoice(const std::filesystem::path& file,
                                      const AutostartChoice& choice) {
    // This may be the first command of all: the folder is made as private as a start makes it.
    if (std::string error = base::MakePrivateFolders(file.parent_path()); !error.empty()) {
        // A non-empty error text from MakePrivateFolders means the folder could not be made; no
        // file is written and the text is returned as WriteFailed with the file's path.
        return {base::FileError::WriteFailed, file.string(), error, false};
    }
    base::IniDocument document;
    // Both keys are written every time into a fresh document, so the whole file is replaced rather
    // than merged with what it held.
    document.Write(kSection, kEnabledKey, choice.enabled ? "1" : "0");
    document.Write(kSection, kModeKey,
                   choice.mode == AutostartMode::Headless ? kHeadless : kWindow);
    return base::WriteFileAtomically(file, document.ToBytes());
}

std::optional<AutostartChoice> ChangeAutostartChoice(const AutostartChoice& current,
                                                     std::string_view word) {
    // Starting from a copy of `current` lets "on" and "off" keep the earlier mode; e.g. {false,
    // Headless} with "on" gives {true, Headless}.
    AutostartChoice changed = current;
    if (word == "on") {
        changed.enabled = true;
    } else if (word == "off") {
        changed.enabled = false;
    } else if (word == kWindow) {
        changed = {true, AutostartMode::Window};
    } else if (word == kHeadless) {
        changed = {true, AutostartMode::Headless};
    } else {
        // The comparison is exact and case-sensitive, so "On" or "WINDOW" returns nothing.
        return std::nullopt;
    }
    return changed;
}

std::optional<AutostartLaunch> AutostartLaunchFor(const AutostartChoice& choice,
                                                  bool graphicalSession) {
    if (!choice.enabled) return std::nullopt;
    // Headless needs no desktop, so it is launched even when graphicalSession is false.
    if (choice.mode == AutostartMode::Window && !graphicalSession) return std::nullopt;
    return LaunchOf(choice.mode);
}

std::string DescribeAutostartChoice(const AutostartChoice& choice) {
    const AutostartLaunch launch = LaunchOf(choice.mode);
    // When off, the line tells what would start if it were on; the extra parenthesis added at the
    // end closes this one, e.g. "off (when on: the buttons' functions without a window
    // (trq-gmouse-ctl run))".
    std::string line = choice.enabled ? "on: " : "off (when on: ";
    line += choice.mode == AutostartMode::Headless ? "the buttons' functions without a window"
                                                   : "the window, hidden in the tray";
    line += " (" + launch.program;
    for (const std::string& arg : launch.args)
        line += " " + arg;
    line += choice.enabled ? ")" : "))";
    return line;
}

}  // namespace trq::session
