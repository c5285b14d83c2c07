/*
 * Request queues saves per profile while the thread runs, and Run takes the whole queue as one
 * batch, writing it with the lock released so new requests keep merging into the next batch. Stop
 * lets Run drain the queue before it ends; once running_ is false, Request saves on its caller's
 * thread.
 */
#include "driver/SwitchSaver.h"

#include <utility>

namespace trq::driver {

SwitchSaver::SwitchSaver(SaveFn save) : save_(std::move(save)) {}

SwitchSaver::~SwitchSaver() {
    Stop();
}

void SwitchSaver::Start() {
    if (thread_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        // Set before the thread exists, so a Request made right after Start is queued, not saved
        // inline.
        running_ = true;
        stopping_ = false;
    }
    thread_ = std::thread([this] { Run(); });
}

void SwitchSaver::Stop() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void SwitchSaver::Request(const SwitchSave& save) {
    {
        std::unique_lock lock(mutex_);
        if (running_) {
            auto same = pending_.begin();
            while (same != pending_.end() && same->profile != save.profile)
                ++same;
            if (same == pending_.end()) {
                pending_.push_back(save);
            } else {
                // Merging {2, usbSpeed 1} into a waiting {2, dpiLevel 3} gives {2, dpiLevel 3,
                // usbSpeed 1}.
                if (save.dpiLevel) same->dpiLevel = save.dpiLevel;
                if (save.usbSpeed) same->usbSpeed = save.usbSpeed;
            }
            lock.unlock();
            changed_.notify_all();
            return;
        }
    }
    // The thread is not taking requests, so the save runs here as a one-element batch.
    save_({save});
}

bool SwitchSaver::WaitUntilSaved(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [this] { return pending_.empty() && !saving_; });
}

void SwitchSaver::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return !pending_.empty() || stopping_; });
        if (pending_.empty()) break;  // stopping, and everything asked is saved
        // Leaves pending_ empty, so requests arriving during save_ start the next batch.
        std::vector<SwitchSave> batch = std::exchange(pending_, {});
        saving_ = true;
        lock.unlock();
        save_(batch);
        lock.lock();
        saving_ = false;
        changed_.notify_all();  // WaitUntilSaved
    }
    // Decided under the lock, so a request from now on is saved by its caller.
    running_ = false;
    lock.unlock();
    changed_.notify_all();
}

}  // namespace trq::driver
