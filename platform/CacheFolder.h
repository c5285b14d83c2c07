#pragma once

#include <filesystem>

namespace trq::platform {

// This user's cache folder for the program: $XDG_CACHE_HOME/trq-gmouse when XDG_CACHE_HOME
// is an absolute path, else ~/.cache/trq-gmouse. Made when missing (mode 0700, and its
// parent too when that is missing). Empty when it cannot be made or is no private folder of
// this user: the program then runs without a cache, and says nothing.
std::filesystem::path PrepareUserCacheFolder();

}  // namespace trq::platform
