#pragma once

// One message to the desktop's notification server (the freedesktop Notifications
// interface on the session bus).

#include <chrono>
#include <string>

namespace trq::platform {

struct DesktopNotice {
    std::string summary;  // UTF-8, one line
    std::string body;     // UTF-8, plain text
};

// The longest SendDesktopNotice waits by default: the program is ending and should not
// linger, but a notification server started on demand needs a moment.
inline constexpr std::chrono::milliseconds kNoticeTimeout{2000};

// Shows `notice` through the session bus's notification server. True once the server took
// it. False at once when there is no session bus ($DBUS_SESSION_BUS_ADDRESS, else
// $XDG_RUNTIME_DIR/bus; no bus is ever launched) or it has no notification server; false
// after at most `timeout` when the bus or the server does not answer. Safe from any thread.
bool SendDesktopNotice(const DesktopNotice& notice,
                       std::chrono::milliseconds timeout = kNoticeTimeout);

}  // namespace trq::platform
