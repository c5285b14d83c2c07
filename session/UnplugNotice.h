#pragma once

// The desktop notification both programs send when the mouse is unplugged and they end,
// saying whether the program will come back by itself when the mouse is plugged in again.

#include "base/Language.h"
#include "platform/DesktopNotification.h"

namespace trq::session {

platform::DesktopNotice UnplugNotice(base::Language language, bool startsAgainOnPlug);

// Sends the notice, if the desktop has a notification server (waits at most
// platform::kNoticeTimeout). It starts again when the user's autostart choice is on and the
// desktop starts the program on plug (platform::PlugStartInstalled).
void TellUnplugged(base::Language language);

}  // namespace trq::session
