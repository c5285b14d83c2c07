#pragma once

// Saves the mouse's own DPI-level and report-rate switches off the press path: the engine
// only records what to save and goes on with the next press, and a thread of the saver's
// own takes the program folder's file lock and writes config.ini.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace trq::driver {

// What a profile's switches want saved. A field left empty is not written.
struct SwitchSave {
    std::int32_t profile = 0;
    std::optional<std::int32_t> dpiLevel;
    std::optional<std::uint8_t> usbSpeed;

    bool operator==(const SwitchSave&) const = default;
};

// Requests coalesce: while a save runs, the switches that arrive meanwhile are kept as one
// request per profile holding the latest value of each field, and are saved together once
// the thread is free, so a storm of switches costs a few writes, not one per press.
//
// Thread-safe. `save` runs on the saver's thread (or, while it is not running, on the
// caller's), never with the saver's lock held; it must not call the saver.
class SwitchSaver {
  public:
    using SaveFn = std::function<void(const std::vector<SwitchSave>&)>;

    explicit SwitchSaver(SaveFn save);
    ~SwitchSaver();  // Stop()

    SwitchSaver(const SwitchSaver&) = delete;
    SwitchSaver& operator=(const SwitchSaver&) = delete;

    // Starts the thread; does nothing while it runs.
    void Start();
    // Saves what is still asked for, then ends the thread and waits for it. A request made
    // after that is saved on the caller's thread, so none is ever lost.
    void Stop();

    // Adds a switch to be saved into `profile`: its fields that are set replace the ones
    // already waiting for that profile. Returns at once while the thread runs.
    void Request(const SwitchSave& save);

    // Blocks until nothing is waiting or being saved, or `timeout` passed; true when done.
    bool WaitUntilSaved(std::chrono::milliseconds timeout);

  private:
    void Run();

    const SaveFn save_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<SwitchSave> pending_;  // one per profile, in the order first asked
    bool saving_ = false;              // a batch is being written
    bool running_ = false;             // the thread takes requests
    bool stopping_ = false;
    std::thread thread_;  // touched only by Start and Stop (one caller at a time)
};

}  // namespace trq::driver
