/*
 * Runs a background thread that blocks in poll on the watched descriptor and on an eventfd. The
 * destructor writes to the eventfd to wake that thread, then joins it.
 */
#include "platform/linux/FdWatcher.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/linux/SystemError.h"

namespace trq::platform {

FdWatcher::FdWatcher(int fd, std::function<void()> onReadable,
                     std::function<void(const std::string&)> onGaveUp)
    : fd_(fd),
      wake_(::eventfd(0, EFD_CLOEXEC)),
      onReadable_(std::move(onReadable)),
      onGaveUp_(std::move(onGaveUp)) {
    // Without the eventfd the thread is never started, which is why the destructor returns before
    // joining.
    if (wake_) thread_ = std::thread([this] { Run(); });
}

FdWatcher::~FdWatcher() {
    if (!wake_) return;
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wake_.get(), &one, sizeof one);
    thread_.join();
}

void FdWatcher::Run() {
    const auto giveUp = [this](const std::string& why) {
        if (onGaveUp_) onGaveUp_(why);
    };
    for (;;) {
        pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_.get(), POLLIN, 0}};
        // EINTR and ENOMEM are retried; any other poll failure is reported and ends the thread.
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR || errno == ENOMEM) continue;
            return giveUp(SystemErrorText("poll", errno));
        }
        // The wake-up is checked before the watched descriptor, so shutdown wins even when data is
        // also pending.
        if (fds[1].revents != 0) return;
        if (fds[0].revents & POLLNVAL) return giveUp("the descriptor was closed");
        // Any other event, including POLLHUP or POLLERR, is passed to onReadable_.
        if (fds[0].revents != 0) onReadable_();
    }
}

}  // namespace trq::platform
