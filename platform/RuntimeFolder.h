#pragma once

#include <filesystem>
#include <string>

namespace trq::platform {

// The folder for this user's instance lock and socket, where the window and the tool meet:
// $XDG_RUNTIME_DIR when it is a folder of this user that nobody else may write to, else the
// login session's /run/user/<uid> when it is one (what XDG_RUNTIME_DIR names in a session, so
// a copy started without it, under sudo, su or cron, still meets one started with it), else
// <temp>/trq-gmouse-<uid>. Only looks; PreparePrivateFolder makes and checks it.
std::filesystem::path UserRuntimeFolder();

// The places UserRuntimeFolder looks at, in its order.
struct RuntimeFolderPlaces {
    const char* xdgRuntimeDir = nullptr;  // the variable's value; null when unset
    std::filesystem::path sessionFolder;  // /run/user/<uid>
    std::filesystem::path fallback;       // <temp>/trq-gmouse-<uid>, made when needed
};
std::filesystem::path ChooseRuntimeFolder(const RuntimeFolderPlaces& places);

// Makes `folder` (mode 0700, its parent must exist) when it is missing, then checks that it
// is a folder, not a symlink, owned by this user and writable by nobody else. Returns an
// empty text when it can be used, else why not, naming the folder.
std::string PreparePrivateFolder(const std::filesystem::path& folder);

}  // namespace trq::platform
