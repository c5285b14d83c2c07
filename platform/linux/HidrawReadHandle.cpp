/*
 * Wraps an open hidraw node in a handle that can only read input reports. Each Read waits in poll
 * on two descriptors: the node and an eventfd that CancelRead signals, so a blocked read on
 * another thread wakes and returns Cancelled. Cancellation and disconnection are both sticky: once
 * either flag is set, every later Read returns at once without polling. Error text is kept under a
 * mutex for LastError. MakeHidrawReadHandle creates the eventfd and passes both descriptors to the
 * handle.
 */
#include "platform/linux/HidrawReadHandle.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <mutex>

#include "platform/linux/SystemError.h"
#include "platform/linux/UniqueFd.h"

namespace trq::platform {
namespace {

using device::ReadResult;
using device::ReadStatus;

constexpr std::chrono::milliseconds kLongestWait = std::chrono::hours{24 * 365};

class HidrawReadHandle final : public device::HidHandle {
  public:
    HidrawReadHandle(UniqueFd fd, UniqueFd cancelFd, bool numberedReports)
        : fd_(std::move(fd)), cancelFd_(std::move(cancelFd)), numberedReports_(numberedReports) {}

    HidrawReadHandle(const HidrawReadHandle&) = delete;
    HidrawReadHandle& operator=(const HidrawReadHandle&) = delete;

    bool SendFeatureReport(std::span<const std::uint8_t>) override {
        SetError("this handle was opened for reading");
        return false;
    }

    ReadResult Read(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout) override {
        if (cancelled_.load()) return {ReadStatus::Cancelled, 0};
        if (disconnected_.load()) return {ReadStatus::Disconnected, 0};
        // With unnumbered reports, byte 0 is kept for a zero id and the data goes after it. For
        // example, a 64-byte buffer reads at most 63 bytes and reports got + 1.
        const std::size_t prefix = numberedReports_ ? 0 : 1;
        // The buffer must have room for at least one data byte after the prefix, so a 1-byte
        // buffer fails when reports are unnumbered.
        if (buffer.size() <= prefix) {
            SetError("read buffer too small");
            return {ReadStatus::Error, 0};
        }

        using Clock = std::chrono::steady_clock;
        // A negative timeout means no deadline. A zero timeout makes poll only check the node,
        // returning Timeout at once if nothing is queued.
        const bool forever = timeout.count() < 0;
        // A year is as good as forever and keeps the deadline far from overflowing.
        const Clock::time_point deadline =
            Clock::now() + (forever ? Clock::duration{} : std::min(timeout, kLongestWait));
        for (;;) {
            int waitMs = -1;
            if (!forever) {
                // The wait is recomputed on each pass, so retries after EINTR or EAGAIN never
                // extend past the deadline. Rounding up means 0.3 ms left waits 1 ms rather than
                // returning Timeout early.
                const auto left =
                    std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
                waitMs = static_cast<int>(std::clamp<decltype(left)>(left, 0, INT_MAX));
            }
            pollfd fds[2] = {{fd_.get(), POLLIN, 0}, {cancelFd_.get(), POLLIN, 0}};
            const int ready = ::poll(fds, 2, waitMs);
            if (ready < 0) {
                if (errno == EINTR) continue;
                SetError(SystemErrorText("poll", errno));
                return {ReadStatus::Error, 0};
            }
            // The cancel event is never drained, so every later read ends here too.
            if (fds[1].revents != 0 || cancelled_.load()) return {ReadStatus::Cancelled, 0};
            // This is reached only when poll ran out its wait with neither descriptor ready.
            if (ready == 0) return {ReadStatus::Timeout, 0};
            if (fds[0].revents & POLLNVAL) {
                SetError("the device handle is not open");
                return {ReadStatus::Error, 0};
            }
            // Reports still queued are read before a hang-up is reported.
            if ((fds[0].revents & POLLIN) == 0) return Disconnected("the device was removed");

            const ssize_t got = ::read(fd_.get(), buffer.data() + prefix, buffer.size() - prefix);
            if (got > 0) {
                if (prefix != 0) buffer[0] = 0;
                return {ReadStatus::Ok, static_cast<std::size_t>(got) + prefix};
            }
            if (got == 0) {
                SetError("the device returned an empty report");
                return {ReadStatus::Error, 0};
            }
            const int error = errno;
            // Nothing could be read after all, so the loop polls again with the time that is left.
            if (error == EAGAIN || error == EINTR) continue;
            // These errors mean the node is gone. Marking the handle disconnected makes every
            // later Read return at once.
            if (error == ENODEV || error == EIO || error == ENXIO) {
                return Disconnected(SystemErrorText("read", error));
            }
            SetError(SystemErrorText("read", error));
            return {ReadStatus::Error, 0};
        }
    }

    void CancelRead() override {
        // The flag is set before the eventfd write, so a Read that wakes from the event, or starts
        // afterwards, sees it.
        cancelled_.store(true);
        const std::uint64_t one = 1;
        // Only fails when the counter is about to overflow, and then it is readable anyway.
        [[maybe_unused]] const ssize_t written = ::write(cancelFd_.get(), &one, sizeof one);
    }

    std::string LastError() const override {
        const std::lock_guard lock(errorMutex_);
        return lastError_;
    }

  private:
    ReadResult Disconnected(const std::string& why) {
        disconnected_.store(true);
        SetError(why);
        return {ReadStatus::Disconnected, 0};
    }

    // Read and LastError may run on different threads, so the text is only touched under
    // errorMutex_.
    void SetError(const std::string& text) {
        const std::lock_guard lock(errorMutex_);
        lastError_ = text;
    }

    const UniqueFd fd_;
    const UniqueFd cancelFd_;
    const bool numberedReports_;
    std::atomic<bool> cancelled_{false};
    std::atomic<bool> disconnected_{false};
    mutable std::mutex errorMutex_;
    std::string lastError_;
};

}  // namespace

std::unique_ptr<device::HidHandle> MakeHidrawReadHandle(UniqueFd fd, bool numberedReports,
                                                        std::string& error) {
    // Non-blocking, so the write in CancelRead fails rather than blocks when the counter is full.
    UniqueFd cancelFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!cancelFd) {
        // The node's UniqueFd is destroyed on this return, which closes it.
        error = SystemErrorText("eventfd", errno);
        return nullptr;
    }
    return std::make_unique<HidrawReadHandle>(std::move(fd), std::move(cancelFd), numberedReports);
}

}  // namespace trq::platform
