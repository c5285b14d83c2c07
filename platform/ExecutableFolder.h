#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "base/ProgramFolders.h"

namespace trq::platform {

// The folder of the running executable (the current folder if it cannot be found).
std::filesystem::path ExecutableFolder();

// What base::ChooseProgramFolders decides from, as this system has it now. `home` is the
// command line's --home.
base::FolderFacts ProgramFolderFacts(const std::optional<std::filesystem::path>& home);

// $HOME as the shells see it; the password database only when it is unset.
std::optional<std::string> UserHome();

// base::UserSettingsFolder for this process: where an installed copy keeps the user's files.
std::optional<std::filesystem::path> UserSettingsFolder();

}  // namespace trq::platform
