/*
 * Runs a udev monitor filtered to hidraw devices on an FdWatcher thread, and turns each "add" or
 * "remove" event that has a device node into an Arrival or Removal call of the user's callback.
 * Start and Stop serialize on controlMutex_. callbackMutex_ is held while the callback runs and
 * while it is replaced or cleared, so once Start or Stop returns, the old callback cannot still be
 * running. The watcher thread records its own id, which lets Start and Stop refuse calls made from
 * inside the callback, where taking callbackMutex_ again would deadlock. When FdWatcher reports an
 * error, GiveUp marks the watch so that the next Start rebuilds it.
 */
#include "platform/linux/UdevHotplugWatcher.h"

#include <libudev.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <exception>
#include <optional>
#include <system_error>
#include <utility>

#include "platform/linux/SystemError.h"

namespace trq::platform {

UdevHotplugWatcher::UdevHotplugWatcher(std::function<void(const std::string&)> onError)
    : onError_(std::move(onError)) {}

UdevHotplugWatcher::~UdevHotplugWatcher() {
    Stop();
}

bool UdevHotplugWatcher::Start(device::HotplugCallback callback, std::string& error) {
    if (OnWatcherThread()) {
        error = "the hot-plug callback cannot change the hot-plug callback";
        return false;
    }
    const std::lock_guard control(controlMutex_);
    // A live watch only swaps the callback, keeping the monitor and the thread.
    if (watcher_ && !gaveUp_.load()) {
        const std::lock_guard lock(callbackMutex_);
        callback_ = std::move(callback);
        return true;
    }
    // Also clears watcherThread_, which would otherwise still name the thread that gave up.
    Release();  // a watch that gave up starts afresh

    udev_ = udev_new();
    if (udev_ == nullptr) {
        error = "cannot create a udev context";
        return false;
    }
    // "udev" rather than "kernel" events: they come once the node's permissions are set.
    monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
    int result = monitor_ == nullptr ? -1 : 0;
    if (result == 0)
        result = udev_monitor_filter_add_match_subsystem_devtype(monitor_, "hidraw", nullptr);
    if (result == 0) result = udev_monitor_enable_receiving(monitor_);
    if (result != 0) {
        error = monitor_ == nullptr
                    ? "cannot create a udev monitor"
                    : SystemErrorText("cannot watch udev for hidraw devices", -result);
        Release();
        return false;
    }

    {
        const std::lock_guard lock(callbackMutex_);
        callback_ = std::move(callback);
    }
    try {
        watcher_.emplace(
            udev_monitor_get_fd(monitor_), [this] { OnReadable(); },
            [this](const std::string& why) { GiveUp("hot-plug watch stopped: " + why); });
    } catch (const std::system_error& e) {
        error = std::string("cannot start the hot-plug thread: ") + e.what();
        Release();
        return false;
    }
    // A watcher that could not set itself up reports this through ok() rather than an exception;
    // as on every failure path, what was built so far is released.
    if (!watcher_->ok()) {
        error = SystemErrorText("cannot start the hot-plug thread: eventfd", errno);
        Release();
        return false;
    }
    return true;
}

void UdevHotplugWatcher::Release() {
    // The watcher goes first, ending its thread, before the monitor whose descriptor it polls is
    // unreferenced.
    watcher_.reset();
    watcherThread_.store(std::thread::id{});
    gaveUp_.store(false);
    if (monitor_ != nullptr) udev_monitor_unref(monitor_);
    monitor_ = nullptr;
    if (udev_ != nullptr) udev_unref(udev_);
    udev_ = nullptr;
    const std::lock_guard lock(callbackMutex_);
    callback_ = nullptr;
}

bool UdevHotplugWatcher::Stop() {
    if (OnWatcherThread()) return false;
    const std::lock_guard control(controlMutex_);
    Release();
    return true;
}

void UdevHotplugWatcher::GiveUp(const std::string& why) {
    // Runs on the watcher thread, so storing its id here makes Start and Stop refuse calls made
    // from inside onError_ as well.
    watcherThread_.store(std::this_thread::get_id());
    gaveUp_.store(true);
    if (onError_) onError_(why);
}

bool UdevHotplugWatcher::OnWatcherThread() const {
    return watcherThread_.load() == std::this_thread::get_id();
}

void UdevHotplugWatcher::OnReadable() {
    watcherThread_.store(std::this_thread::get_id());
    // Returns null for messages it filters out or cannot read (lost events included); the
    // next poll goes on.
    udev_device* device = udev_monitor_receive_device(monitor_);
    if (device == nullptr) return;
    const char* action = udev_device_get_action(device);
    const char* devnode = udev_device_get_devnode(device);
    std::optional<device::HotplugEvent> event;
    if (action != nullptr && std::strcmp(action, "add") == 0) {
        event = device::HotplugEvent::Arrival;
    } else if (action != nullptr && std::strcmp(action, "remove") == 0) {
        event = device::HotplugEvent::Removal;
    }
    if (event && devnode != nullptr) {
        const std::string path(devnode);
        const std::lock_guard lock(callbackMutex_);
        // Exceptions from the callback are caught so that none leaves the watcher thread; onError_
        // receives them instead.
        try {
            if (callback_) callback_(*event, path);
        } catch (const std::exception& e) {
            if (onError_) onError_(std::string("the hot-plug callback failed: ") + e.what());
        } catch (...) {
            if (onError_) onError_("the hot-plug callback failed");
        }
    }
    // Reached for every received device, whether or not it produced an event; the callback only
    // ever saw a copy of the node path.
    udev_device_unref(device);
}

}  // namespace trq::platform
