// The saver of the mouse's switches: requests that arrive while a save runs are merged into
// one per profile with the latest values, and stopping saves what is still waiting.

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "driver/SwitchSaver.h"

namespace trq::driver {
namespace {

using namespace std::chrono_literals;

// Records each batch; the first save waits until the test opens the gate, so the requests
// made meanwhile are known to wait.
class GatedSaves {
  public:
    void Save(const std::vector<SwitchSave>& batch) {
        std::unique_lock lock(mutex_);
        batches_.push_back(batch);
        changed_.notify_all();
        changed_.wait(lock, [this] { return open_; });
    }
    void WaitForFirst() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !batches_.empty(); });
    }
    void Open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    std::vector<std::vector<SwitchSave>> Batches() {
        std::lock_guard lock(mutex_);
        return batches_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
    std::vector<std::vector<SwitchSave>> batches_;
};

TEST(SwitchSaverTest, MergesWhatArrivesDuringASaveAndStoppingSavesIt) {
    GatedSaves saves;
    SwitchSaver saver([&](const std::vector<SwitchSave>& batch) { saves.Save(batch); });
    saver.Start();
    saver.Request({2, 1, std::nullopt});
    saves.WaitForFirst();
    // Saving is under way: these wait, merged per profile, the latest value of each field.
    saver.Request({2, 2, std::nullopt});
    saver.Request({2, std::nullopt, 3});
    saver.Request({4, std::nullopt, 1});
    saver.Request({2, 3, std::nullopt});
    EXPECT_FALSE(saver.WaitUntilSaved(0ms));

    std::thread stopping([&] { saver.Stop(); });
    saves.Open();
    stopping.join();
    const std::vector<std::vector<SwitchSave>> expected{
        {{2, 1, std::nullopt}},
        {{2, 3, 3}, {4, std::nullopt, 1}},
    };
    EXPECT_EQ(saves.Batches(), expected);
    EXPECT_TRUE(saver.WaitUntilSaved(0ms));

    // Stopped: a request is saved at once, on the caller's thread.
    saver.Request({1, 0, std::nullopt});
    ASSERT_EQ(saves.Batches().size(), 3u);
    EXPECT_EQ(saves.Batches().back(), (std::vector<SwitchSave>{{1, 0, std::nullopt}}));

    // And it starts again.
    saver.Start();
    saver.Request({5, 1, std::nullopt});
    EXPECT_TRUE(saver.WaitUntilSaved(2s));
    EXPECT_EQ(saves.Batches().size(), 4u);
}

}  // namespace
}  // namespace trq::driver
