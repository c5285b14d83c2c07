#pragma once

// The folders of this run (base/ProgramFolders.h), ready for use: an installed copy's user
// folder is made when missing and given the shipped user files it lacks.

#include <filesystem>
#include <optional>
#include <string>

#include "base/ProgramPaths.h"

namespace trq::session {

// Nothing, with the reason in `error`, when no folders can be found or the user's folder
// cannot be made or seeded. `home` is --home: used as it is, never made or seeded.
std::optional<base::ProgramPaths> OpenProgramFolders(
    const std::optional<std::filesystem::path>& home, std::string& error);

// Makes `paths.moduleFolder` (and missing parents, mode 0700) and copies each of the user's
// files ("config.ini", the user macro files) it lacks from the data folder. A file already
// there is never touched, whatever it holds, so a half-seeded folder is completed and a
// used one is left alone. Each file appears whole or not at all. Empty when done, else why
// not, naming the file or folder.
std::string SeedUserFolder(const base::ProgramPaths& paths);

}  // namespace trq::session
