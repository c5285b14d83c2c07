#include "platform/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <thread>

#include "platform/RuntimeFolder.h"
#include "platform/linux/SystemError.h"
#include "platform/linux/UniqueFd.h"

namespace trq::platform {
namespace {

class FlockInstanceLock final : public InstanceLock {
  public:
    explicit FlockInstanceLock(UniqueFd fd) : fd_(std::move(fd)) {}
    // The name goes before the lock, so the next holder's file is empty until it has
    // written its own: a copy refused meanwhile never takes an old name for the holder.
    ~FlockInstanceLock() override {
        [[maybe_unused]] const int emptied = ::ftruncate(fd_.get(), 0);
    }

  private:
    UniqueFd fd_;
};

// Opens an existing or new lock file without following a symlink planted in its place
// and without blocking on a pipe; what was opened must be a regular file of this user.
// Empty with the reason in `error` otherwise.
UniqueFd OpenOwnLockFile(const std::filesystem::path& file, std::string& error) {
    UniqueFd fd(::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
    if (!fd) {
        const int why = errno;
        error = why == ELOOP
                    ? "cannot use the lock file " + file.string() + ": it is a symbolic link"
                    : SystemErrorText("cannot use the lock file " + file.string(), why);
        return {};
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) {
        error = SystemErrorText("cannot use the lock file " + file.string(), errno);
        return {};
    }
    if (!S_ISREG(info.st_mode)) {
        error = "cannot use the lock file " + file.string() + ": it is not a regular file";
        return {};
    }
    if (info.st_uid != ::geteuid()) {
        error = "cannot use the lock file " + file.string() + ": it belongs to another user (uid " +
                std::to_string(info.st_uid) + "); no copy of yours holds it";
        return {};
    }
    return fd;
}

}  // namespace

std::unique_ptr<InstanceLock> TryLockInstance(const std::filesystem::path& file) {
    return LockInstance(file).lock;
}

InstanceLockResult LockInstance(const std::filesystem::path& file, std::string_view holder) {
    InstanceLockResult result;
    if (std::string why = PreparePrivateFolder(file.parent_path()); !why.empty()) {
        result.error = "cannot use the lock file " + file.string() + ": " + why;
        return result;
    }
    UniqueFd fd = OpenOwnLockFile(file, result.error);
    if (!fd) return result;
    // flock goes with the open file, so a crashed copy never leaves a stale lock.
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (error == EWOULDBLOCK) {
            result.heldElsewhere = true;
            result.holder = InstanceLockOwner(file);
        } else {
            result.error = SystemErrorText("cannot lock " + file.string(), error);
        }
        return result;
    }
    // Best effort: a missing name only makes a refused copy wait its patience out.
    std::string name(holder);
    if (name.empty()) {
        std::array<char, 4096> exe{};
        const ssize_t length = ::readlink("/proc/self/exe", exe.data(), exe.size() - 1);
        if (length > 0) {
            name = std::filesystem::path(std::string(exe.data(), static_cast<std::size_t>(length)))
                       .filename()
                       .string();
        }
    }
    if (!name.empty() && ::ftruncate(fd.get(), 0) == 0) {
        name += '\n';
        [[maybe_unused]] const ssize_t written = ::pwrite(fd.get(), name.data(), name.size(), 0);
    }
    result.lock = std::make_unique<FlockInstanceLock>(std::move(fd));
    return result;
}

bool ShortLivedHolder(std::string_view holder) {
    return holder.empty() || holder.starts_with(kToolCommandHolder);
}

InstanceLockResult LockInstanceWhenFree(const std::filesystem::path& file, std::string_view holder,
                                        std::chrono::milliseconds patience,
                                        const std::function<bool()>& stop) {
    const auto giveUp = std::chrono::steady_clock::now() + patience;
    for (;;) {
        InstanceLockResult result = LockInstance(file, holder);
        if (result.lock || !result.heldElsewhere || !ShortLivedHolder(result.holder) ||
            std::chrono::steady_clock::now() >= giveUp || (stop && stop())) {
            return result;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::string RunningCopyMessage(std::string_view holder) {
    if (holder == kWindowHolder) return "the TRQ_GMouse window (trq-gmouse) is already running";
    if (holder == kRunHolder) return "trq-gmouse-ctl is already running";
    if (holder.starts_with(kToolCommandHolder)) return std::string(holder) + " is still running";
    return "another copy of TRQ_GMouse is already running";
}

std::string InstanceLockOwner(const std::filesystem::path& file) {
    const UniqueFd fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    if (!fd || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
    std::array<char, 256> buffer{};
    const ssize_t length = ::read(fd.get(), buffer.data(), buffer.size());
    if (length <= 0) return {};
    std::string name(buffer.data(), static_cast<std::size_t>(length));
    if (const auto end = name.find('\n'); end != std::string::npos) name.resize(end);
    return name;
}

std::filesystem::path DefaultInstanceLockFile() {
    return UserRuntimePath("trq-gmouse.lock");
}

std::filesystem::path UserRuntimePath(std::string_view name) {
    return UserRuntimeFolder() / name;
}

}  // namespace trq::platform
