/*
 * Builds a DriverSession step by step: the program folders, a check that the module folder exists,
 * removal of stale temporary files, the transport, the write lock, and last a MouseDriver given
 * pointers into the session's own members. A failure before the driver is made returns nullptr
 * with the reason in error. The destructor resets the driver before the other members go, so the
 * driver stops using them first.
 */
#include "session/DriverSession.h"

#include "base/FileIo.h"
#include "platform/HomeWriteLock.h"
#include "platform/Launcher.h"
#include "session/ProgramFolders.h"

namespace trq::session {

std::unique_ptr<DriverSession> DriverSession::Open(const SessionOptions& options,
                                                   SessionHooks hooks, std::string& error) {
    // The constructor is private, so make_unique cannot reach it and plain new is used.
    std::unique_ptr<DriverSession> session(new DriverSession);
    session->notifier_ = hooks.notifier;
    std::optional<base::ProgramPaths> paths = OpenProgramFolders(options.home, error);
    if (!paths) return nullptr;
    session->paths_ = std::move(*paths);
    if (!std::filesystem::is_directory(session->paths_.moduleFolder)) {
        error = "no such folder: " + session->paths_.moduleFolder.string();
        return nullptr;
    }
    // What a copy that died while writing left behind (no live writer's file is taken).
    base::RemoveStaleTempFiles(session->paths_.moduleFolder);

    platform::TransportResult opened =
        platform::OpenMouseTransport(options.transport, std::move(hooks.transport));
    if (!opened.transport) {
        error = opened.error;
        return nullptr;
    }
    session->transport_ = std::move(opened.transport);
    // The lock is opened only after the folder is known to exist; the session keeps ownership and
    // the driver gets a raw pointer.
    session->fileLock_ = platform::OpenHomeWriteLock(session->paths_.moduleFolder);

    driver::DriverServices services;
    services.paths = session->paths_;
    // The transport, desktop and clock pointers refer to objects the session owns, so the driver
    // must be destroyed before them.
    services.transport = &session->transport_->Transport();
    services.desktop = &session->transport_->Desktop();
    services.notifier = hooks.notifier;
    services.clock = &session->clock_;
    services.fileLock = session->fileLock_.get();
    services.launch = [](device::LaunchTarget target) { return platform::Launch(target); };
    services.onChange = std::move(hooks.onChange);
    session->driver_ = std::make_unique<driver::MouseDriver>(std::move(services));
    return session;
}

driver::StartUpOutcome DriverSession::StartUp(const driver::StartUpSteps& steps) {
    return driver::StartUp(*driver_, *notifier_, clock_, steps);
}

DriverSession::~DriverSession() {
    // The driver holds pointers to the transport, the clock and the lock, so it is destroyed
    // before the members it points into.
    driver_.reset();
}

}  // namespace trq::session
