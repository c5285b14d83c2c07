/*
 * Writes whole lines to standard error under one lock, so lines from several threads never
 * interleave. When a write fails because the pipe's reader has closed, it runs the callback
 * registered with OnLost.
 */
#include "platform/ErrorOutput.h"

#include <unistd.h>

#include <cerrno>
#include <string>

namespace trq::platform {

void ErrorOutput::OnLost(std::function<void()> lost) {
    std::lock_guard lock(mutex_);
    lost_ = std::move(lost);
}

void ErrorOutput::Line(std::string_view prefix, std::string_view text) {
    std::string line(prefix);
    line += text;
    line += '\n';
    std::function<void()> lost;
    {
        std::lock_guard lock(mutex_);
        std::string_view rest = line;
        // Loops until every byte is written, since write may take only part of the line; EINTR
        // retries the call.
        while (!rest.empty()) {
            const ssize_t n = ::write(STDERR_FILENO, rest.data(), rest.size());
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                // A closed pipe: its reader is gone.
                if (errno == EPIPE) lost = lost_;
                break;
            }
            rest.remove_prefix(static_cast<std::size_t>(n));
        }
    }
    // Runs after the lock is released, so the callback may itself call Line or OnLost without
    // deadlocking.
    if (lost) lost();
}

}  // namespace trq::platform
