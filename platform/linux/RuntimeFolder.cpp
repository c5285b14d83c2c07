/*
 * Picks the folder for runtime files: XDG_RUNTIME_DIR when it is set, absolute and private; else
 * /run/user/<euid> on the same terms; else a per-user folder under the temporary directory,
 * returned unchecked. A folder counts as private when lstat shows a real directory, not a symbolic
 * link, owned by the effective user and not writable by group or others. PreparePrivateFolder
 * creates the chosen folder with mode 0700 when it is missing, then returns an empty string if the
 * folder passes that test, or the reason it fails.
 */
#include "platform/RuntimeFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "platform/linux/SystemError.h"

namespace trq::platform {
namespace {

// Why a folder found at `folder` (lstat'ed into `info`) is no private folder of this user;
// empty when it is one.
std::string NotPrivate(const std::filesystem::path& folder, const struct stat& info) {
    const std::string name = folder.string();
    // lstat does not follow links, so a link is refused here rather than judged by its target.
    if (S_ISLNK(info.st_mode)) return name + " is a symbolic link, not a folder";
    if (!S_ISDIR(info.st_mode)) return name + " is not a folder";
    if (info.st_uid != ::geteuid()) {
        return name + " belongs to another user (uid " + std::to_string(info.st_uid) + ")";
    }
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        return name + " may be written by other users; make it private (chmod 700)";
    }
    return {};
}

// An absolute folder of this user that nobody else may write to.
bool UsablePrivateFolder(const std::filesystem::path& folder) {
    struct stat info {};
    return folder.is_absolute() && ::lstat(folder.c_str(), &info) == 0 &&
           NotPrivate(folder, info).empty();
}

}  // namespace

std::filesystem::path ChooseRuntimeFolder(const RuntimeFolderPlaces& places) {
    if (places.xdgRuntimeDir != nullptr && *places.xdgRuntimeDir != '\0' &&
        UsablePrivateFolder(places.xdgRuntimeDir)) {
        return places.xdgRuntimeDir;
    }
    if (UsablePrivateFolder(places.sessionFolder)) return places.sessionFolder;
    return places.fallback;
}

std::filesystem::path UserRuntimeFolder() {
    const std::string uid = std::to_string(::geteuid());
    std::error_code ec;
    std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
    // Without a usable temporary directory, the fallback still lands under /tmp.
    if (ec) temp = "/tmp";
    return ChooseRuntimeFolder(
        {std::getenv("XDG_RUNTIME_DIR"), "/run/user/" + uid, temp / ("trq-gmouse-" + uid)});
}

std::string PreparePrivateFolder(const std::filesystem::path& folder) {
    // An existing folder is accepted here and judged by lstat below, so a folder someone else made
    // at that path is refused rather than reused.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        return SystemErrorText("cannot make the folder " + folder.string(), errno);
    }
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0) {
        return SystemErrorText("cannot use the folder " + folder.string(), errno);
    }
    return NotPrivate(folder, info);
}

}  // namespace trq::platform
