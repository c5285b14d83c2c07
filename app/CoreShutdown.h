#pragma once

// The core's half of the exit sequence (what the mouse holds released, the close command
// last, the pointer speed), run exactly once whichever way the process ends: Exit Driver,
// a stop request, or exit() called under the window. Qt calls exit() itself when the
// connection to the display breaks (the X server dies, xkill, the session ends); static
// destructors run then, but no object of main()'s stack is destroyed, so without this the
// workers would die with a key still held and the mouse would never hear the goodbye.

namespace trq::driver {
class MouseDriver;
}

namespace trq::app {

class CoreShutdown {
  public:
    // From now until it is destroyed, exit() runs `driver`.ExitDriver() unless Run() ran
    // first. `driver` must outlive this object. One object at a time.
    explicit CoreShutdown(driver::MouseDriver& driver);
    ~CoreShutdown();

    CoreShutdown(const CoreShutdown&) = delete;
    CoreShutdown& operator=(const CoreShutdown&) = delete;

    // Runs the core's exit sequence; only the first of Run() and the exit handler does.
    // True when this call ran it. Not from a listener of the driver.
    bool Run();

  private:
    static void AtExit();

    driver::MouseDriver& driver_;
    bool done_ = false;  // under the file's mutex
};

}  // namespace trq::app
