#pragma once

// Whole lines to the process's stderr, from any thread.

#include <functional>
#include <mutex>
#include <string_view>

namespace trq::platform {

class ErrorOutput {
  public:
    // `lost` is called (outside the lock) when a line cannot be written because nobody reads
    // stderr any more (a closed pipe): for a resident program that is a way out, not a crash.
    void OnLost(std::function<void()> lost);
    // Writes prefix + text + '\n' whole, unless stderr is gone.
    void Line(std::string_view prefix, std::string_view text);

  private:
    std::mutex mutex_;
    std::function<void()> lost_;
};

}  // namespace trq::platform
