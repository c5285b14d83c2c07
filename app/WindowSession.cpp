#include "app/WindowSession.h"

#include <iostream>

#include "app/DriverEvents.h"

namespace trq::app {
namespace {

// A refused control line concerns whoever writes to the pipe, not the window's user: one
// line on stderr, as the tool writes it (one write, from the pipe's thread).
void TellRefusedControlLine(const std::string& problem) {
    std::cerr << "trq-gmouse: " + problem + '\n' << std::flush;
}

}  // namespace

std::unique_ptr<session::DriverSession> OpenWindowSession(const AppOptions& options,
                                                          base::Notifier& notifier,
                                                          DriverEvents& events,
                                                          std::string& error) {
    session::SessionHooks hooks;
    hooks.notifier = &notifier;
    hooks.transport.controlProblem = TellRefusedControlLine;
    hooks.transport.traceFailed = [&events](const std::string& text) { events.PostProblem(text); };
    hooks.onChange = [&events](const driver::DriverChange& change) { events.PostChange(change); };
    return session::DriverSession::Open(options.session, std::move(hooks), error);
}

}  // namespace trq::app
