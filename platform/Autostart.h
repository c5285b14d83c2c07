#pragma once

// What the desktop offers for starting the program by itself, and the hand-over to the
// program that autostart starts.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace trq::platform {

// This user's autostart choice, "autostart.ini" in the user's settings folder
// (UserSettingsFolder: ~/.config/trq-gmouse by default), whether this copy is installed or
// portable: autostart belongs to the user's desktop. Nothing when there is no such folder.
std::optional<std::filesystem::path> AutostartChoiceFile();

// The systemd user unit that the udev rule asks for when the mouse is plugged in.
inline constexpr char kPlugStartUnit[] = "trq-gmouse.service";

// Where PlugStartInstalled looks, in each list the first found wins (as systemd and udev do).
struct PlugStartPlaces {
    std::filesystem::path managerSocket;                 // the user manager's private socket
    std::vector<std::filesystem::path> udevRuleFolders;  // holding 70-trq-gmouse.rules
    std::vector<std::filesystem::path> userUnitFolders;  // holding kPlugStartUnit
};
PlugStartPlaces SystemPlugStartPlaces();

// True when plugging the mouse in starts the program: a systemd user manager runs for this
// user, the installed udev rule wants kPlugStartUnit for the mouse, and that unit is
// installed and not masked (a link to /dev/null or an empty file).
bool PlugStartInstalled(const PlugStartPlaces& places = SystemPlugStartPlaces());

// True when a graphical session is there for a window ($DISPLAY or $WAYLAND_DISPLAY).
bool GraphicalSession();

// Replaces this process with `program` run with `args` (without the program name). Returns
// only when that failed, with the reason naming the program.
std::string ReplaceProcess(const std::filesystem::path& program,
                           const std::vector<std::string>& args);

}  // namespace trq::platform
