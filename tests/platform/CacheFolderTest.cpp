/*
 * Tests PrepareUserCacheFolder on a temporary home. The function picks an absolute XDG_CACHE_HOME,
 * otherwise HOME/.cache, and appends trq-gmouse. It creates the folder, and any parent it has to
 * make, with mode 0700. When the result would be shared, is blocked by a file or cannot be
 * created, it returns an empty path.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/CacheFolder.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

namespace trq::platform {
namespace {

namespace fs = std::filesystem;

// Uses lstat so a symlink is not followed, and keeps only the permission bits. If lstat fails, the
// zeroed struct gives 0.
mode_t ModeOf(const fs::path& path) {
    struct stat info {};
    ::lstat(path.c_str(), &info);
    return info.st_mode & 07777;
}

TEST(CacheFolder, FollowsXdgCacheHomeElseTheHomeFolder) {
    test::TempDir dir;
    const fs::path home = dir.path() / "home";
    fs::create_directory(home);
    const fs::path xdg = dir.path() / "xdg";
    struct Case {
        const char* what;
        std::optional<std::string> cacheHome;
        fs::path expected;
    };
    const Case cases[] = {
        {"XDG_CACHE_HOME", xdg.string(), xdg / "trq-gmouse"},
        {"unset", std::nullopt, home / ".cache" / "trq-gmouse"},
        {"empty", std::string(), home / ".cache" / "trq-gmouse"},
        {"relative, which the standard says to ignore", std::string("rel"),
         home / ".cache" / "trq-gmouse"},
    };
    const test::ScopedEnv homeEnv("HOME", home.string());
    for (const Case& c : cases) {
        // ScopedEnv with nullopt unsets the variable for the length of one case. The expected HOME
        // stays set across all cases.
        const test::ScopedEnv cacheEnv("XDG_CACHE_HOME", c.cacheHome);
        EXPECT_EQ(PrepareUserCacheFolder(), c.expected) << c.what;
        EXPECT_EQ(ModeOf(c.expected), 0700u) << c.what;
        EXPECT_EQ(ModeOf(c.expected.parent_path()), 0700u) << c.what << ": a parent it made";
    }
}

TEST(CacheFolder, NoUsableFolderIsNoCache) {
    test::TempDir dir;
    const fs::path open = dir.path() / "open";
    fs::create_directories(open / "trq-gmouse");
    // A world-writable trq-gmouse folder must not be used, and the third base cannot be created
    // because it sits under a regular file.
    fs::permissions(open / "trq-gmouse", fs::perms::all);
    std::ofstream(dir.path() / "file") << "x";
    for (const fs::path& base : {open, dir.path() / "file", dir.path() / "missing" / "deeper"}) {
        const test::ScopedEnv cacheEnv("XDG_CACHE_HOME", base.string());
        EXPECT_EQ(PrepareUserCacheFolder(), fs::path()) << base;
    }
}

}  // namespace
}  // namespace trq::platform
