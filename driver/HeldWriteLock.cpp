#include "driver/HeldWriteLock.h"

#include <utility>

namespace trq::driver {

void HeldWriteLock::lock() {
    files_.lock();
    if (held_) {
        // Taken out first: the write may take the (re-entrant) lock again.
        const std::function<base::FileResult()> write = std::exchange(held_, {});
        result_ = write();
    }
}

void HeldWriteLock::Hold(std::function<base::FileResult()> write) {
    held_ = std::move(write);
}

base::FileResult HeldWriteLock::TakeResult() {
    if (!result_) return base::FileResult::Ok();
    return *std::exchange(result_, std::nullopt);
}

}  // namespace trq::driver
