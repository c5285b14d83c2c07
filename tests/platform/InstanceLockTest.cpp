// The instance lock, its folder and the folder's write lock where other local users may
// have planted things: symlinks, pipes, files and folders of theirs. Files of another user
// are made by chown, so those cases run only as root.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "platform/HomeWriteLock.h"
#include "platform/InstanceLock.h"
#include "platform/RuntimeFolder.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

namespace trq::platform {
namespace {

namespace fs = std::filesystem;

// Owner given by chown to the folders and files that play another user's. Only root can do this,
// so these cases change with IsRoot.
constexpr uid_t kOtherUser = 4242;

bool IsRoot() {
    return ::geteuid() == 0;
}

// Uses lstat so a symlink's own mode is read. Permission bits only, and 0 if the path is missing.
mode_t ModeOf(const fs::path& path) {
    struct stat info {};
    ::lstat(path.c_str(), &info);
    return info.st_mode & 07777;
}

using test::ScopedEnv;

TEST(RuntimeFolder, PrivateFolderIsMadeOrRefused) {
    test::TempDir dir;
    fs::create_directory(dir / "mine");
    fs::create_directory(dir / "open");
    // fs::perms::all includes group and world write, which makes the folder unusable as a private
    // folder.
    fs::permissions(dir / "open", fs::perms::all);
    fs::create_directory_symlink(dir / "mine", dir / "link");
    test::WriteBytes(dir / "file", "");
    fs::create_directory(dir / "theirs");
    if (IsRoot()) {
        ASSERT_EQ(::chown((dir / "theirs").c_str(), kOtherUser, kOtherUser), 0);
    }
    struct Case {
        const char* name;
        // An empty refusal means the folder must be usable. Otherwise the message must name the
        // folder and contain this text.
        std::string refusal;  // empty: usable
    };
    const Case cases[] = {
        {"new", ""},
        {"mine", ""},
        {"open", "may be written by other users"},
        {"link", "is a symbolic link"},
        {"file", "is not a folder"},
        {"theirs", IsRoot() ? "belongs to another user (uid 4242)" : ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // PreparePrivateFolder returns an empty string on success and otherwise a message naming
        // the path and the reason.
        const std::string why = PreparePrivateFolder(dir / c.name);
        if (c.refusal.empty()) {
            EXPECT_EQ(why, "");
        } else {
            EXPECT_NE(why.find((dir / c.name).string()), std::string::npos) << why;
            EXPECT_NE(why.find(c.refusal), std::string::npos) << why;
        }
    }
    // A folder it creates gets mode 0700. A refused folder keeps its mode.
    EXPECT_EQ(ModeOf(dir / "new"), 0700u);
    EXPECT_EQ(ModeOf(dir / "open"), 0777u) << "a refused folder is left as it is";
}

TEST(RuntimeFolder, XdgRuntimeDirOnlyWhenPrivateThenTheSessionFolder) {
    test::TempDir dir;
    // The fallback path is only computed by the chooser and never created, as the check after the
    // loop confirms.
    const fs::path fallback = dir / ("trq-gmouse-" + std::to_string(::geteuid()));
    fs::create_directory(dir / "run");
    fs::permissions(dir / "run", fs::perms::owner_all, fs::perm_options::replace);
    fs::create_directory(dir / "session");
    fs::permissions(dir / "session", fs::perms::owner_all, fs::perm_options::replace);
    fs::create_directory(dir / "shared");
    // The sticky bit does not make a world-writable folder private.
    fs::permissions(dir / "shared", fs::perms::all | fs::perms::sticky_bit);
    fs::create_directory(dir / "theirs");
    if (IsRoot()) {
        ASSERT_EQ(::chown((dir / "theirs").c_str(), kOtherUser, kOtherUser), 0);
    }
    fs::create_directory_symlink(dir / "run", dir / "link");
    struct Case {
        const char* what;
        std::optional<std::string> xdg;
        fs::path session;  // the login session's folder
        fs::path expected;
    };
    // Without a usable XDG_RUNTIME_DIR the session's folder is taken, so a copy started
    // under sudo, su or cron meets the one the desktop started.
    const Case cases[] = {
        {"unset (sudo)", std::nullopt, dir / "session", dir / "session"},
        {"unset, no session", std::nullopt, dir / "none", fallback},
        {"empty", "", dir / "session", dir / "session"},
        {"private", (dir / "run").string(), dir / "session", dir / "run"},
        {"world-writable", (dir / "shared").string(), dir / "none", fallback},
        {"another user's (su)", (dir / "theirs").string(), dir / "session",
         IsRoot() ? dir / "session" : dir / "theirs"},
        {"a symlink", (dir / "link").string(), dir / "none", fallback},
        {"missing", (dir / "gone").string(), dir / "session", dir / "session"},
        {"relative", "run", dir / "none", fallback},
        {"a shared session folder", std::nullopt, dir / "shared", fallback},
        {"a session folder of another user", std::nullopt, dir / "theirs",
         IsRoot() ? fallback : dir / "theirs"},
        {"a symlinked session folder", std::nullopt, dir / "link", fallback},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The three inputs are XDG_RUNTIME_DIR or null, the session's folder and the fallback. XDG
        // is used only when it is absolute, exists, is not a symlink, is not shared and is not
        // another user's. Otherwise the session folder is used under the same rules, and failing
        // that the fallback.
        EXPECT_EQ(ChooseRuntimeFolder({c.xdg ? c.xdg->c_str() : nullptr, c.session, fallback}),
                  c.expected);
    }
    EXPECT_FALSE(fs::exists(fallback)) << "only looked for";

    // The real places, with a private XDG_RUNTIME_DIR.
    const ScopedEnv xdg("XDG_RUNTIME_DIR", (dir / "run").string());
    // UserRuntimeFolder reads XDG_RUNTIME_DIR from the environment. The lock file is
    // trq-gmouse.lock in the folder it returns.
    EXPECT_EQ(UserRuntimeFolder(), dir / "run");
    EXPECT_EQ(DefaultInstanceLockFile(), dir / "run" / "trq-gmouse.lock");
}

TEST(InstanceLock, TakenInAFolderItMakesPrivate) {
    test::TempDir dir;
    const fs::path file = dir / "trq-gmouse-0" / "trq-gmouse.lock";
    // The parent folder does not exist yet. LockInstance creates it with mode 0700 and the file
    // with mode 0600.
    const InstanceLockResult taken = LockInstance(file);
    ASSERT_NE(taken.lock, nullptr) << taken.error;
    EXPECT_EQ(ModeOf(file.parent_path()), 0700u);
    EXPECT_EQ(ModeOf(file), 0600u);
    // With no holder name given, the recorded owner is "platform_tests".
    EXPECT_EQ(InstanceLockOwner(file), "platform_tests");
}

// The name a holder records tells a refused copy whether to wait: a command of the tool lets
// go within moments, the window and `run` hold on. The name goes with the lock, so a copy
// refused while the next holder is still writing its own never reads the last one's.
TEST(InstanceLock, ACommandOfTheToolIsWaitedForAndNoOtherHolder) {
    test::TempDir dir;
    const fs::path file = dir / "run" / "trq-gmouse.lock";
    {
        const InstanceLockResult held = LockInstance(file, "trq-gmouse-ctl apply");
        ASSERT_NE(held.lock, nullptr) << held.error;
        EXPECT_EQ(InstanceLockOwner(file), "trq-gmouse-ctl apply");
    }
    // Releasing the lock also clears the recorded name, so a later reader sees an empty owner.
    EXPECT_EQ(InstanceLockOwner(file), "") << "let go: the name goes with it";

    struct Case {
        std::string holder;
        bool waited;  // the lock is taken once the holder lets go
    };
    const Case cases[] = {
        {"trq-gmouse-ctl apply", true},
        {"trq-gmouse-ctl import-profile", true},
        {"", true},  // still writing its name
        {"trq-gmouse", false},
        {"trq-gmouse-ctl", false},  // run
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("holder '" + c.holder + "'");
        InstanceLockResult held = LockInstance(file, c.holder);
        ASSERT_NE(held.lock, nullptr) << held.error;
        // Emptying the file imitates a holder that has the lock but has not yet written its name.
        // That holder is waited for.
        if (c.holder.empty()) ::truncate(file.c_str(), 0);
        std::thread letGo([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            held.lock.reset();
        });
        const auto start = std::chrono::steady_clock::now();
        // The letGo thread releases the lock after 300 ms. Holders that are waited for give up the
        // lock within the 10 second patience, and the window then becomes the recorded owner.
        const InstanceLockResult taken =
            LockInstanceWhenFree(file, kWindowHolder, std::chrono::seconds(10));
        const auto waited = std::chrono::steady_clock::now() - start;
        letGo.join();
        EXPECT_EQ(taken.lock != nullptr, c.waited);
        if (c.waited) {
            EXPECT_EQ(InstanceLockOwner(file), "trq-gmouse");
        } else {
            // Other holders are refused without waiting. The result reports the lock as held
            // elsewhere and returns the holder's recorded name.
            EXPECT_TRUE(taken.heldElsewhere);
            EXPECT_EQ(taken.holder, c.holder);
            EXPECT_LT(waited, std::chrono::milliseconds(300)) << "refused at once";
        }
    }

    // A command that does not let go within the patience is reported, not waited for ever.
    const InstanceLockResult stuck = LockInstance(file, "trq-gmouse-ctl set");
    // The stuck lock is never released, so after 200 ms the result is a refusal, not an error.
    const InstanceLockResult refused =
        LockInstanceWhenFree(file, kRunHolder, std::chrono::milliseconds(200));
    EXPECT_EQ(refused.lock, nullptr);
    EXPECT_TRUE(refused.heldElsewhere);
    EXPECT_EQ(RunningCopyMessage(refused.holder), "trq-gmouse-ctl set is still running");
    bool stopAsked = false;
    // The stop callback returns false on its first call and true on every later call. The wait
    // therefore ends at its second check instead of running the full 30 seconds.
    EXPECT_EQ(LockInstanceWhenFree(file, kRunHolder, std::chrono::seconds(30),
                                   [&] { return std::exchange(stopAsked, true); })
                  .lock,
              nullptr)
        << "a stop ends the wait";
}

// What others may plant where the lock file goes: nothing of it is followed, truncated or
// written, and the refusal names the file.
TEST(InstanceLock, RefusesWhatIsNoLockFileOfThisUser) {
    test::TempDir dir;
    const std::string victimBytes = "[Config1]\r\nK0=1\r\n";
    test::WriteBytes(dir / "config.ini", victimBytes);
    fs::create_directory(dir / "open");
    fs::permissions(dir / "open", fs::perms::all);
    fs::create_directory(dir / "lock");

    const auto plant = [&](const char* name) { fs::create_directory(dir / name); };
    plant("symlink");
    // The symlink points at config.ini, whose bytes must be unchanged at the end. This proves the
    // link was neither followed nor truncated.
    fs::create_symlink(dir / "config.ini", dir / "symlink" / "lock");
    plant("dangling");
    fs::create_symlink(dir / "made-by-the-lock", dir / "dangling" / "lock");
    plant("fifo");
    // A FIFO must be refused without opening it for writing, which would block with no reader.
    ASSERT_EQ(::mkfifo((dir / "fifo" / "lock").c_str(), 0666), 0);
    plant("folder");
    fs::create_directory(dir / "folder" / "lock");
    plant("theirs");
    test::WriteBytes(dir / "theirs" / "lock", "their-program\n");
    if (IsRoot()) {
        ASSERT_EQ(::chown((dir / "theirs" / "lock").c_str(), kOtherUser, kOtherUser), 0);
    }

    struct Case {
        const char* folder;
        std::string refusal;
    };
    const Case cases[] = {
        {"symlink", "it is a symbolic link"},
        {"dangling", "it is a symbolic link"},
        {"fifo", "it is not a regular file"},
        {"folder", "Is a directory"},
        {"theirs", "it belongs to another user (uid 4242); no copy of yours holds it"},
        {"open", "may be written by other users"},
    };
    for (const Case& c : cases) {
        // The other user's file exists only when chown worked, so this case runs only as root.
        if (std::string(c.folder) == "theirs" && !IsRoot()) continue;
        SCOPED_TRACE(c.folder);
        const fs::path file = dir / c.folder / "lock";
        const InstanceLockResult taken = LockInstance(file);
        EXPECT_EQ(taken.lock, nullptr);
        // heldElsewhere is false here, which separates an unusable path from a lock another copy
        // holds.
        EXPECT_FALSE(taken.heldElsewhere);
        EXPECT_NE(taken.error.find("cannot use the lock file " + file.string() + ": "),
                  std::string::npos)
            << taken.error;
        EXPECT_NE(taken.error.find(c.refusal), std::string::npos) << taken.error;
    }
    EXPECT_EQ(test::ReadBytes(dir / "config.ini"), victimBytes);
    // The dangling link's target must not be created by the attempt.
    EXPECT_FALSE(fs::exists(dir / "made-by-the-lock"));
    if (IsRoot()) {
        EXPECT_EQ(test::ReadBytes(dir / "theirs" / "lock"), "their-program\n");
    }
}

TEST(HomeWriteLock, NeverFollowsOrBlocksOnWhatIsPlanted) {
    test::TempDir dir;
    fs::create_directory(dir / "symlink");
    fs::create_symlink(dir / "made-by-the-lock", dir / "symlink" / ".trq-gmouse.lock");
    fs::create_directory(dir / "fifo");
    ASSERT_EQ(::mkfifo((dir / "fifo" / ".trq-gmouse.lock").c_str(), 0666), 0);
    for (const char* folder : {"symlink", "fifo"}) {
        SCOPED_TRACE(folder);
        // OpenHomeWriteLock must neither follow the symlink nor block on the FIFO. Locking and
        // unlocking it must return, and the link's target must stay absent.
        const auto lock = OpenHomeWriteLock(dir / folder);
        lock->lock();  // would hang on the pipe
        lock->unlock();
    }
    EXPECT_FALSE(fs::exists(dir / "made-by-the-lock"));
}

}  // namespace
}  // namespace trq::platform
