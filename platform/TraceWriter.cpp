/*
 * Queues trace lines for one writer thread, which writes them to the file outside the lock. Add
 * appends under mutex_ and waits while capacity_ lines are queued. Run takes the whole queue at
 * once, writes it, and flushes only when nothing new arrived meanwhile; a failure sets broken_.
 * Drain waits until the queue is empty and no batch is being written. The single condition
 * variable changed_ serves all three waits, so every wake-up uses notify_all.
 */
#include "platform/TraceWriter.h"

#include <cerrno>
#include <cstring>
#include <utility>

namespace trq::platform {

TraceWriter::TraceWriter(std::FILE* file, std::filesystem::path path,
                         std::function<void(const std::string&)> failed, std::size_t capacity)
    : file_(file),
      path_(std::move(path)),
      failed_(std::move(failed)),
      capacity_(capacity > 0 ? capacity : 1),
      thread_([this] { Run(); }) {}

TraceWriter::~TraceWriter() {
    {
        std::lock_guard lock(mutex_);
        // Run returns only once stopping_ is set and the queue is empty, so lines still waiting
        // are written before join returns.
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
    if (file_ != nullptr) std::fclose(file_);
}

void TraceWriter::Add(std::string line) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return queue_.size() < capacity_ || broken_; });
    if (broken_) return;
    queue_.push_back(std::move(line));
    // Only the line that makes the queue non-empty needs to wake the writer; later lines find it
    // already woken or busy.
    if (queue_.size() == 1) {
        lock.unlock();
        changed_.notify_all();
    }
}

void TraceWriter::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return !queue_.empty() || stopping_; });
        if (queue_.empty()) return;  // stopping, and everything is written
        // Emptying the queue at once frees room for every Add blocked on capacity.
        const std::deque<std::string> lines = std::exchange(queue_, {});
        // writing_ keeps Drain waiting while the batch is off the queue but not yet in the file.
        writing_ = true;
        lock.unlock();
        changed_.notify_all();  // room for a waiting Add
        bool ok = Write(lines);
        if (ok) {
            // A flush only once nothing more waits: a burst of lines costs one.
            lock.lock();
            const bool idle = queue_.empty();
            lock.unlock();
            if (idle) ok = Flush();
        }
        lock.lock();
        writing_ = false;
        if (!ok) {
            broken_ = true;
            // Clearing the queue and setting broken_ releases any Add or Drain that is waiting;
            // later lines are dropped.
            queue_.clear();
        }
        changed_.notify_all();  // a Drain waiting for this batch
    }
}

void TraceWriter::Drain() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return (queue_.empty() && !writing_) || broken_; });
}

bool TraceWriter::Write(const std::deque<std::string>& lines) {
    if (file_ == nullptr) return false;
    errno = 0;
    for (const std::string& line : lines) {
        if (std::fwrite(line.data(), 1, line.size(), file_) != line.size()) return Fail();
    }
    return true;
}

bool TraceWriter::Flush() {
    errno = 0;
    return std::fflush(file_) == 0 || Fail();
}

bool TraceWriter::Fail() {
    // A short fwrite or a failed fflush may leave errno at 0; EIO then stands in as the reason.
    const int error = errno != 0 ? errno : EIO;
    std::fclose(file_);
    file_ = nullptr;
    if (failed_) {
        failed_("cannot write the trace file " + path_.string() + ": " + std::strerror(error));
    }
    return false;
}

}  // namespace trq::platform
