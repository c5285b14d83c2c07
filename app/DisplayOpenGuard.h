#pragma once

// Opening the display. Without one (DISPLAY unset or naming no X server, a Wayland socket
// nobody answers at) Qt ends the program with an abort and advice to reinstall it; the
// user should instead read what is missing.

#include <QtGlobal>
#include <string>

namespace trq::app {

// Create it just before the application object and destroy it right after: while it
// exists, Qt's messages are held back. Should Qt find no display it can use, the program
// ends there with exit code 1 and NoDisplayMessage on stderr; otherwise the held messages
// are passed on when it goes. Window thread only; one at a time.
class DisplayOpenGuard {
  public:
    DisplayOpenGuard();
    ~DisplayOpenGuard();

    DisplayOpenGuard(const DisplayOpenGuard&) = delete;
    DisplayOpenGuard& operator=(const DisplayOpenGuard&) = delete;

  private:
    QtMessageHandler previous_;
};

// What is told when no display can be opened: which display was asked for (the values of
// DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM; empty when unset) and Qt's reason, if it
// gave one.
std::string NoDisplayMessage(const std::string& qtReason, const std::string& display,
                             const std::string& waylandDisplay, const std::string& platform);

}  // namespace trq::app
