#include "platform/CacheFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/ExecutableFolder.h"
#include "platform/RuntimeFolder.h"

namespace trq::platform {
namespace {

constexpr char kProgramFolder[] = "trq-gmouse";

}  // namespace

std::filesystem::path PrepareUserCacheFolder() {
    std::filesystem::path base;
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache != nullptr && *cache == '/') {
        base = cache;
    } else if (const auto home = UserHome(); home && !home->empty() && home->front() == '/') {
        base = std::filesystem::path(*home) / ".cache";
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
