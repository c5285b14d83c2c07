#include "platform/CacheFolder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/RuntimeFolder.h"

namespace trq::platform {
namespace {

constexpr char kProgramFolder[] = "trq-gmouse";

std::filesystem::path HomeFolder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/') return home;
    if (const passwd* entry = ::getpwuid(::geteuid()); entry != nullptr && entry->pw_dir) {
        return entry->pw_dir;
    }
    return {};
}

}  // namespace

std::filesystem::path PrepareUserCacheFolder() {
    std::filesystem::path base;
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache != nullptr && *cache == '/') {
        base = cache;
    } else if (const std::filesystem::path home = HomeFolder(); !home.empty()) {
        base = home / ".cache";
    } else {
        return {};
    }
    // Only the last two levels are made: a missing home is no place to write.
    (void)::mkdir(base.c_str(), 0700);
    const std::filesystem::path folder = base / kProgramFolder;
    if (!PreparePrivateFolder(folder).empty()) return {};
    return folder;
}

}  // namespace trq::platform
