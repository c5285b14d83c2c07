#pragma once

#include <functional>
#include <string>
#include <thread>

#include "platform/linux/UniqueFd.h"

namespace trq::platform {

// A thread that sleeps in poll() on one file descriptor and calls `onReadable` each time it
// can be read, or reports an error for the reader to take (a netlink socket's lost events),
// until the watcher goes. It never wakes on a timer. The descriptor stays the caller's (not
// closed here) and must outlive the watcher.
class FdWatcher {
  public:
    // False from ok() when the wake-up descriptor could not be made; nothing runs then.
    // `onGaveUp`, when given, hears why the thread ended on its own (poll failed, or the
    // descriptor was closed); it is called on that thread, which then ends.
    FdWatcher(int fd, std::function<void()> onReadable,
              std::function<void(const std::string&)> onGaveUp = {});
    ~FdWatcher();  // wakes the thread and joins it

    FdWatcher(const FdWatcher&) = delete;
    FdWatcher& operator=(const FdWatcher&) = delete;

    bool ok() const { return wake_.valid(); }

  private:
    void Run();

    int fd_;
    UniqueFd wake_;
    std::function<void()> onReadable_;
    std::function<void(const std::string&)> onGaveUp_;
    std::thread thread_;
};

}  // namespace trq::platform
