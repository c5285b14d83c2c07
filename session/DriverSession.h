#pragma once

// The resident core and what it stands on, assembled the same way for the window and the
// tool: the program's folders (session/ProgramFolders.h; stale temporary files of dead
// writers removed), the transport the options choose (the real mouse, or the virtual one
// with its trace file and control pipe), the desktop's settings, the user folder's write
// lock, the playback clock, launching, and the MouseDriver.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "base/Notifier.h"
#include "base/ProgramPaths.h"
#include "base/WriteLock.h"
#include "device/PlaybackClock.h"
#include "driver/DriverChange.h"
#include "driver/MouseDriver.h"
#include "driver/StartUp.h"
#include "platform/MouseTransport.h"

namespace trq::session {

struct SessionOptions {
    // --home: the one folder for everything; default: as base/ProgramFolders.h decides.
    std::optional<std::filesystem::path> home;
    platform::TransportOptions transport;
};

struct SessionHooks {
    base::Notifier* notifier = nullptr;   // required; must outlive the session
    platform::TransportEvents transport;  // troubles of the trace file and control pipe
    driver::ChangeListener onChange;      // the driver's change notices (DriverChange.h)
};

class DriverSession {
  public:
    // Nothing, with the reason in `error`, when the program folder does not exist or the
    // trace file or control pipe cannot be made. Ask for a control pipe only while holding
    // the instance lock (the pipe belongs to the resident copy).
    static std::unique_ptr<DriverSession> Open(const SessionOptions& options, SessionHooks hooks,
                                               std::string& error);
    ~DriverSession();  // stops the workers, then closes the transport

    DriverSession(const DriverSession&) = delete;
    DriverSession& operator=(const DriverSession&) = delete;

    // The start-up (driver/StartUp.h), its messages told to the session's notifier.
    driver::StartUpOutcome StartUp(const driver::StartUpSteps& steps = {});

    driver::MouseDriver& Driver() { return *driver_; }
    const driver::MouseDriver& Driver() const { return *driver_; }
    const base::ProgramPaths& Paths() const { return paths_; }
    // The virtual mouse, or nullptr on the real one.
    device::VirtualMouse* Virtual() { return transport_->Virtual(); }
    settings::DesktopSettings& Desktop() { return transport_->Desktop(); }
    // Waits until the trace file holds every report sent so far (see MouseTransport).
    void FlushTrace() { transport_->FlushTrace(); }

  private:
    DriverSession() = default;

    base::ProgramPaths paths_;
    base::Notifier* notifier_ = nullptr;
    std::unique_ptr<platform::MouseTransport> transport_;
    std::unique_ptr<base::WriteLock> fileLock_;  // the driver's alone
    device::SteadyPlaybackClock clock_;
    std::unique_ptr<driver::MouseDriver> driver_;  // last: it goes first
};

}  // namespace trq::session
