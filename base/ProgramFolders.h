#pragma once

// Which folders the program uses, decided by one plain rule from what the system says:
//   1. --home DIR: everything in DIR (portable).
//   2. The executable's folder holds "skins" and may be written to: everything beside the
//      executable (portable; a build folder works this way).
//   3. Otherwise installed: the shipped files from the installed data folder
//      (<prefix>/share/trq-gmouse, or the executable's folder when only it holds "skins"),
//      the user's files in $XDG_CONFIG_HOME/trq-gmouse, or ~/.config/trq-gmouse when
//      XDG_CONFIG_HOME is unset, empty or relative.

#include <filesystem>
#include <optional>
#include <string>

#include "base/ProgramPaths.h"

namespace trq::base {

struct FolderFacts {
    std::optional<std::filesystem::path> home;  // --home
    std::filesystem::path executableFolder;
    bool executableHasSkins = false;
    bool executableWritable = false;
    std::filesystem::path installedDataFolder;  // <prefix>/share/trq-gmouse
    bool installedDataHasSkins = false;
    std::optional<std::string> xdgConfigHome;  // the variable, when set
    std::optional<std::string> userHome;       // $HOME, else the user's home from the system
};

struct FolderChoice {
    ProgramPaths paths;
    // The user's folder is apart from the shipped files and is seeded from them.
    bool installed = false;
    std::string error;  // non-empty: no usable folders, and why
};

FolderChoice ChooseProgramFolders(const FolderFacts& facts);

// The user's folder of an installed copy (rule 3 above), for every per-user file of the
// program; nothing when neither variable names an absolute folder.
std::optional<std::filesystem::path> UserSettingsFolder(
    const std::optional<std::string>& xdgConfigHome, const std::optional<std::string>& userHome);

}  // namespace trq::base
