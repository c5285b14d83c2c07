#pragma once

// The application: one window per user, the resident core under it, and the event loop.

#include <QStringList>

namespace trq::app {

class CTRQ_GMouseApp {
  public:
    // Runs the whole program on the QApplication that exists; `arguments` as Qt left them
    // (program name first). Returns the process's exit code: 0 when it ran and ended (also
    // by a stop request, at any moment of the start-up that had not failed), or when it only
    // showed the running copy's window; 1 when another program drives the mouse, the
    // running copy did not answer (still starting up), or the start-up ended early (no
    // mouse, a missing skin file; also when a stop closed the message telling it); 2 for a
    // bad command line, a missing home folder or trace file, or settings or macros that
    // cannot be read.
    int InitInstance(const QStringList& arguments);

    // Ends the program like Exit Driver (a termination signal), at any moment and once:
    // open dialogs close, a start-up under way ends at its next step (exit code 0 unless it
    // had failed), a running window runs ExitDriver. Any thread; the work is queued to the
    // window thread, so it is safe once the application object exists.
    static void RequestExit();
};

}  // namespace trq::app
