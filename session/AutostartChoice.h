#pragma once

// The user's choice of what starts by itself (when the mouse is plugged in, and at login):
// the window hidden in the tray, or the tool's `run` without a window; or nothing.
//
// File (autostart.ini, platform/Autostart.h): section [Autostart], keys Enabled (1 or 0)
// and Mode (window or headless). A missing file, key or unknown value reads as the default:
// on, window.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/FileResult.h"

namespace trq::session {

enum class AutostartMode { Window, Headless };

struct AutostartChoice {
    bool enabled = true;
    AutostartMode mode = AutostartMode::Window;
    bool operator==(const AutostartChoice&) const = default;
};

struct AutostartRead {
    AutostartChoice choice;   // the defaults when the file is missing or unreadable
    base::FileResult result;  // NotFound for a missing file (not an error: the defaults hold)
};
AutostartRead ReadAutostartChoice(const std::filesystem::path& file);
// Writes the whole file (atomically), making its folder when missing.
base::FileResult WriteAutostartChoice(const std::filesystem::path& file,
                                      const AutostartChoice& choice);

// `current` changed by a word of `autostart WORD`: on (the mode chosen before), off, window,
// headless (both turn it on). Nothing for any other word.
std::optional<AutostartChoice> ChangeAutostartChoice(const AutostartChoice& current,
                                                     std::string_view word);

// What autostart starts: a program beside the tool, with its arguments.
struct AutostartLaunch {
    std::string program;  // "trq-gmouse" or "trq-gmouse-ctl"
    std::vector<std::string> args;
};
// Nothing when it is off, and for the window when there is no graphical session yet (a
// mouse plugged in before login: the login autostart starts the window once the desktop
// is up).
std::optional<AutostartLaunch> AutostartLaunchFor(const AutostartChoice& choice,
                                                  bool graphicalSession);

// One line for the user: "on: the window, hidden in the tray (trq-gmouse --hidden)".
std::string DescribeAutostartChoice(const AutostartChoice& choice);

}  // namespace trq::session
