#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace trq::platform {

// Held by the one resident copy of the program (window or tool) of this user; released
// when the object goes or the process ends, however it ends.
class InstanceLock {
  public:
    virtual ~InstanceLock() = default;
};

struct InstanceLockResult {
    std::unique_ptr<InstanceLock> lock;  // set when taken
    bool heldElsewhere = false;          // another running copy holds it
    // Otherwise, why the lock file cannot be used (it is no lock of a running copy: e.g. one
    // left by another user, or no file at all); names the file and the system's reason.
    std::string error;
    // heldElsewhere: the name the holder recorded (InstanceLockOwner), empty when unknown.
    std::string holder;
};

// The names a holder records: the window, `trq-gmouse-ctl run`, and a command of the tool
// (kToolCommandHolder followed by the command: "trq-gmouse-ctl apply"), which holds the lock
// only while it changes a file or the mouse.
inline constexpr std::string_view kWindowHolder = "trq-gmouse";
inline constexpr std::string_view kRunHolder = "trq-gmouse-ctl";
inline constexpr std::string_view kToolCommandHolder = "trq-gmouse-ctl ";

// True for a holder that lets go within moments: a command of the tool, or a holder that
// has not written its name yet (the file is emptied whenever the lock is let go).
bool ShortLivedHolder(std::string_view holder);

// What a refused copy tells the user about the copy that runs, by its recorded name:
// "the TRQ_GMouse window (trq-gmouse) is already running", "trq-gmouse-ctl is already
// running", "trq-gmouse-ctl apply is still running", else "another copy of TRQ_GMouse is
// already running". The text may start with a program's name, which is lower case: never
// make it the start of a sentence.
std::string RunningCopyMessage(std::string_view holder);

// Takes the lock at `file`. Its folder is made when missing and must be private to this
// user (PreparePrivateFolder); the file is opened without following a symlink and must be a
// regular file of this user, else the lock is refused with the reason. `holder` (the
// executable's file name when empty) is written into the file, so a refused copy can say
// which program runs and whether it lets go soon (InstanceLockOwner); it is emptied again
// when the lock is let go.
InstanceLockResult LockInstance(const std::filesystem::path& file, std::string_view holder = {});

// LockInstance, tried again while a short-lived holder (ShortLivedHolder) has it, for at
// most `patience` or until `stop` says so: a start never fails or is skipped because a
// command of the tool was changing a file at that moment. Any other holder is reported at
// once.
InstanceLockResult LockInstanceWhenFree(const std::filesystem::path& file, std::string_view holder,
                                        std::chrono::milliseconds patience,
                                        const std::function<bool()>& stop = {});

// LockInstance's lock; nullptr when another process holds it or it cannot be made.
std::unique_ptr<InstanceLock> TryLockInstance(const std::filesystem::path& file);

// The program name recorded by the copy holding the lock at `file`, e.g. "trq-gmouse" (the
// window) or "trq-gmouse-ctl"; empty when unknown.
std::string InstanceLockOwner(const std::filesystem::path& file);

// The lock file of this user: UserRuntimePath("trq-gmouse.lock").
std::filesystem::path DefaultInstanceLockFile();

// A path for `name` in this user's runtime folder (UserRuntimeFolder, platform/RuntimeFolder.h).
std::filesystem::path UserRuntimePath(std::string_view name);

}  // namespace trq::platform
