#pragma once

#include <filesystem>
#include <string>

namespace trq::platform {

// The folder for this user's instance lock and socket: $XDG_RUNTIME_DIR when it is a folder
// of this user that nobody else may write to, else <temp>/trq-gmouse-<uid> (under sudo or
// su, XDG_RUNTIME_DIR is often unset or still names the first user's folder). Only looks;
// PreparePrivateFolder makes and checks it.
std::filesystem::path UserRuntimeFolder();

// Makes `folder` (mode 0700, its parent must exist) when it is missing, then checks that it
// is a folder, not a symlink, owned by this user and writable by nobody else. Returns an
// empty text when it can be used, else why not, naming the folder.
std::string PreparePrivateFolder(const std::filesystem::path& folder);

}  // namespace trq::platform
