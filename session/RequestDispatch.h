#pragma once

// Carries out the tool's requests on the resident core: in the running copy that holds the
// mouse (the window, or `trq-gmouse-ctl run`), or in the tool itself when no copy runs. Both
// give the same reply for the same state, so the tool prints the same lines and exits with
// the same code either way (exit codes: ExitCodes.h).

#include <functional>
#include <string>

#include "session/DriverSession.h"
#include "session/RemoteRequest.h"

namespace trq::session {

struct RequestSite {
    DriverSession* session = nullptr;  // required
    // The running copy: its state is loaded and it holds the mouse. Otherwise (the tool
    // alone) each command reads the files it needs first and searches the mouse itself.
    bool resident = false;
    // Shows the window; empty where there is none.
    std::function<void()> showWindow;
    // Why show-window cannot be done here, when showWindow is empty.
    std::string noWindow = "no copy of TRQ_GMouse is running";
};

// Carries out `request` at `site`. A request the state refuses (an unknown setting, a file
// that cannot be read) changes nothing. Messages the core tells through the session's
// notifier (a missing macro file, the plug-in message at the tool's own apply) go there,
// not into the reply. Call on one thread at a time per site.
RemoteReply CarryOut(const RemoteRequest& request, RequestSite& site);

}  // namespace trq::session
