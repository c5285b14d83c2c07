#pragma once

// Writes trace lines on a thread of its own, so whoever adds a line (the virtual mouse's
// sender, holding its record lock) never waits for the disk.

#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace trq::platform {

// Lines are written in the order they were added and flushed whenever the queue runs empty,
// so a reader of the file sees each line soon after it happened. At most `capacity` lines
// wait: beyond that Add waits for room, so a trace never loses a line. The first write or
// flush that fails closes the file and is told once, on the writer's thread, to `failed`
// (naming the file and the system's reason); lines added after that are dropped.
class TraceWriter {
  public:
    // Takes `file`, open for writing.
    TraceWriter(std::FILE* file, std::filesystem::path path,
                std::function<void(const std::string&)> failed, std::size_t capacity = 4096);
    ~TraceWriter();  // writes and flushes what waits, then closes the file

    TraceWriter(const TraceWriter&) = delete;
    TraceWriter& operator=(const TraceWriter&) = delete;

    // `line` with its newline. Thread-safe.
    void Add(std::string line);
    // Returns once every line added before the call is written and flushed (or the file
    // failed). For a process that ends without destroying the writer (exit() from a library).
    void Drain();

  private:
    void Run();
    // On the writer's thread; false once the file failed (then it is closed and told).
    bool Write(const std::deque<std::string>& lines);
    bool Flush();
    bool Fail();  // closes the file and tells why (errno); false

    std::FILE* file_;  // the writer thread's alone; nullptr once a write failed
    const std::filesystem::path path_;
    const std::function<void(const std::string&)> failed_;
    const std::size_t capacity_;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::string> queue_;
    bool broken_ = false;  // the file failed: lines are dropped
    bool stopping_ = false;
    bool writing_ = false;  // the writer thread holds lines taken off the queue
    std::thread thread_;    // last: starts once the rest is ready
};

}  // namespace trq::platform
