#pragma once

// The core's half of the exit sequence (what the mouse holds released, the close command
// last, the pointer speed), run exactly once whichever way the process ends: Exit Driver,
// a stop request, or exit() called under the window. Qt calls exit() itself when the
// connection to the display breaks (the X server dies, xkill, the session ends); static
// destructors run then, but no object of main()'s stack is destroyed, so without this the
// workers would die with a key still held and the mouse would never hear the goodbye.

#include <functional>

namespace trq::driver {
class MouseDriver;
}

namespace trq::app {

class CoreShutdown {
  public:
    // From now until it is destroyed, exit() runs `driver`.ExitDriver() unless Run() ran
    // first. `driver` must outlive this object. One object at a time.
    // `afterwards` runs right after the sequence (e.g. the trace written out: no destructor
    // does it when exit() ends the process).
    explicit CoreShutdown(driver::MouseDriver& driver, std::function<void()> afterwards = {});
    ~CoreShutdown();

    CoreShutdown(const CoreShutdown&) = delete;
    CoreShutdown& operator=(const CoreShutdown&) = delete;

    // Runs the core's exit sequence; only the first of Run() and the exit handler does.
    // True when this call ran it. Not from a listener of the driver.
    bool Run();

  private:
    static void AtExit();

    void Sequence();  // under the file's mutex

    driver::MouseDriver& driver_;
    std::function<void()> afterwards_;
    bool done_ = false;  // under the file's mutex
};

}  // namespace trq::app
