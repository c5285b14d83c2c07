/*
 * Tests two descriptor watchers that run callbacks on their own thread. Reports is the state
 * shared between that thread and the test: its counters are changed under the mutex and every
 * change notifies the condition variable, so WaitUntil can block until a condition holds.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <string>

#include "platform/linux/FdWatcher.h"
#include "platform/linux/UdevHotplugWatcher.h"

namespace trq::platform {
namespace {

// What the watcher's thread reported, waited for by the test.
struct Reports {
    std::mutex mutex;
    std::condition_variable changed;
    // Counts calls of the reader that actually got a byte.
    int readable = 0;
    std::string gaveUp;

    template <typename Condition>
    bool WaitUntil(Condition condition) {
        std::unique_lock lock(mutex);
        // The wait has a 10 second limit. It returns false if the condition still fails then,
        // which makes the EXPECT fail instead of hanging.
        return changed.wait_for(lock, std::chrono::seconds(10), [&] { return condition(*this); });
    }
};

TEST(FdWatcher, CallsTheReaderAndSaysWhyItGaveUp) {
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    Reports reports;
    FdWatcher watcher(
        pipe[0],
        [&] {
            char byte;
            // A read of 0 bytes means end of file. The reader reads one byte per call, so "ab"
            // needs two calls, which shows the watcher calls it again while data remains.
            if (::read(pipe[0], &byte, 1) == 0) {
                // The writer is gone: closed here, on the watcher's own thread, so the
                // watcher finds its descriptor closed on its next look.
                ::close(pipe[0]);
                return;
            }
            const std::lock_guard lock(reports.mutex);
            ++reports.readable;
            reports.changed.notify_all();
        },
        [&](const std::string& why) {
            const std::lock_guard lock(reports.mutex);
            reports.gaveUp = why;
            reports.changed.notify_all();
        });
    ASSERT_TRUE(watcher.ok());
    ASSERT_EQ(::write(pipe[1], "ab", 2), 2);
    EXPECT_TRUE(reports.WaitUntil([](const Reports& r) { return r.readable == 2; }));
    ::close(pipe[1]);
    EXPECT_TRUE(reports.WaitUntil([](const Reports& r) { return !r.gaveUp.empty(); }));
    // The watcher stops by itself and reports this exact reason through the second callback.
    EXPECT_EQ(reports.gaveUp, "the descriptor was closed");
}

TEST(UdevHotplugWatcher, StartsStopsAndStartsAgain) {
    UdevHotplugWatcher watcher([](const std::string&) {});
    std::string error;
    // Skips the test where no udev monitor can be opened, for example in a container.
    if (!watcher.Start([](device::HotplugEvent, const std::string&) {}, error)) {
        GTEST_SKIP() << "no udev monitor here: " << error;
    }
    EXPECT_TRUE(watcher.Start([](device::HotplugEvent, const std::string&) {}, error))
        << "a second start replaces the callback";
    EXPECT_TRUE(watcher.Stop());
    EXPECT_TRUE(watcher.Stop()) << "stopping twice is harmless";
    EXPECT_TRUE(watcher.Start([](device::HotplugEvent, const std::string&) {}, error)) << error;
}

}  // namespace
}  // namespace trq::platform
