#pragma once

#include <filesystem>
#include <optional>

#include "base/ProgramFolders.h"

namespace trq::platform {

// The folder of the running executable (the current folder if it cannot be found).
std::filesystem::path ExecutableFolder();

// What base::ChooseProgramFolders decides from, as this system has it now. `home` is the
// command line's --home.
base::FolderFacts ProgramFolderFacts(const std::optional<std::filesystem::path>& home);

}  // namespace trq::platform
