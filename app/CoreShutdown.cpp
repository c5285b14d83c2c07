#include "app/CoreShutdown.h"

#include <cstdlib>
#include <mutex>
#include <utility>

#include "driver/MouseDriver.h"

namespace trq::app {
namespace {

// Held while the sequence runs, so exit() on another thread waits for Run() instead of
// running it a second time, and the object is not destroyed under the exit handler.
std::mutex shutdownMutex;
CoreShutdown* current = nullptr;  // under shutdownMutex

}  // namespace

CoreShutdown::CoreShutdown(driver::MouseDriver& driver, std::function<void()> afterwards)
    : driver_(driver), afterwards_(std::move(afterwards)) {
    static const bool registered = std::atexit(&CoreShutdown::AtExit) == 0;
    (void)registered;
    std::lock_guard lock(shutdownMutex);
    current = this;
}

CoreShutdown::~CoreShutdown() {
    std::lock_guard lock(shutdownMutex);
    if (current == this) current = nullptr;
}

bool CoreShutdown::Run() {
    std::lock_guard lock(shutdownMutex);
    if (done_) return false;
    Sequence();
    return true;
}

void CoreShutdown::Sequence() {
    done_ = true;
    driver_.ExitDriver();
    if (afterwards_) afterwards_();
}

void CoreShutdown::AtExit() {
    std::lock_guard lock(shutdownMutex);
    if (current == nullptr || current->done_) return;
    current->Sequence();
}

}  // namespace trq::app
