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

}  // namespace

std::filesystem::path UserRuntimeFolder() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime) {
        const std::filesystem::path folder(runtime);
        struct stat info {};
        if (folder.is_absolute() && ::lstat(runtime, &info) == 0 &&
            NotPrivate(folder, info).empty()) {
            return folder;
        }
    }
    std::error_code ec;
    std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
    if (ec) temp = "/tmp";
    return temp / ("trq-gmouse-" + std::to_string(::geteuid()));
}

std::string PreparePrivateFolder(const std::filesystem::path& folder) {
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
