#pragma once

// trq-gmouse-ctl autostart [on | off | window | headless | launch]
//   (nothing)  tells the choice and whether plugging the mouse in starts the program
//   on, off    turns autostart on (with the mode chosen before) or off
//   window     the window, hidden in the tray (trq-gmouse --hidden)
//   headless   the buttons' functions without a window (trq-gmouse-ctl run)
//   launch     starts what the choice names: run by the systemd user unit that the udev
//              rule starts on plug, and by the login autostart entry

#include <functional>
#include <ostream>
#include <string>

namespace trq::cli {

// Exit codes as session/ExitCodes.h: an unknown word is a usage error, a choice that cannot
// be written a failure. `launch` returns only when there is nothing to start (0) or the
// program could not be started (failed). `complain` gets one line per problem; `quiet`
// (-q) leaves out the lines that confirm a change.
int RunAutostart(const std::string& word, bool quiet, std::ostream& out,
                 const std::function<void(const std::string&)>& complain);

}  // namespace trq::cli
