#include "platform/HomeWriteLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <mutex>

#include "base/FileIo.h"
#include "platform/linux/UniqueFd.h"

namespace trq::platform {
namespace {

class FlockWriteLock final : public base::WriteLock {
  public:
    explicit FlockWriteLock(std::filesystem::path file) : file_(std::move(file)) {}
    FlockWriteLock(const FlockWriteLock&) = delete;
    FlockWriteLock& operator=(const FlockWriteLock&) = delete;

    void lock() override {
        mutex_.lock();
        if (depth_++ > 0) return;
        // Opened on first use: the folder may not exist yet when the lock is made. Read-only
        // is enough for flock, and works on a lock file another user created.
        if (!fd_) fd_ = OpenLockFile(file_);
        if (!fd_) return;
        while (::flock(fd_.get(), LOCK_EX) != 0 && errno == EINTR) {
        }
    }

    void unlock() override {
        if (--depth_ == 0 && fd_) ::flock(fd_.get(), LOCK_UN);
        mutex_.unlock();
    }

  private:
    const std::filesystem::path file_;
    // One descriptor for the process: flock does not exclude two holders of the same open
    // file, so the mutex keeps this process's threads apart.
    std::recursive_mutex mutex_;
    int depth_ = 0;  // guarded by mutex_
    UniqueFd fd_;    // guarded by mutex_

    // Never through a symlink planted in its place (O_CREAT would make its target) and never
    // blocking on a pipe: only a regular file serves. Private in a private folder; elsewhere
    // readable, so that other users of a shared portable folder can lock it too.
    static UniqueFd OpenLockFile(const std::filesystem::path& file) {
        const mode_t mode = base::NewFileMode(file.parent_path()) == 0600 ? 0600 : 0644;
        UniqueFd fd(
            ::open(file.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode));
        struct stat info {};
        if (!fd || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
        return fd;
    }
};

}  // namespace

std::unique_ptr<base::WriteLock> OpenHomeWriteLock(const std::filesystem::path& folder) {
    return std::make_unique<FlockWriteLock>(folder / ".trq-gmouse.lock");
}

}  // namespace trq::platform
