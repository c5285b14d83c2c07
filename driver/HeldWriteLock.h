#pragma once

// The program folder's file lock with room for one held-back file update: the update is
// written by whoever takes the lock next, before their own reads and writes, so held or not
// the folder's files see the updates in the order they were made.

#include <functional>
#include <optional>

#include "base/FileResult.h"
#include "base/WriteLock.h"

namespace trq::driver {

class HeldWriteLock final : public base::WriteLock {
  public:
    explicit HeldWriteLock(base::WriteLock& files) : files_(files) {}

    // Taking the lock writes the held update first, if one waits.
    void lock() override;
    void unlock() override { files_.unlock(); }

    // With the lock held: `write` waits for the next taking of the lock. Replaces an update
    // still held (the newer one carries the file's later state).
    void Hold(std::function<base::FileResult()> write);
    // With the lock held: how the held update went once written, once (Ok when none was
    // held since the last call).
    base::FileResult TakeResult();

  private:
    base::WriteLock& files_;
    // Both only while files_ is held.
    std::function<base::FileResult()> held_;
    std::optional<base::FileResult> result_;
};

}  // namespace trq::driver
