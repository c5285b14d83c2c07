// trq-gmouse-ctl: the program's resident core without a window. Exit codes: session/ExitCodes.h.

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <optional>

#include "base/Messages.h"
#include "cli/AutostartCommand.h"
#include "cli/CtlOptions.h"
#include "driver/MouseDriver.h"
#include "macros/MacroFile.h"
#include "platform/ErrorOutput.h"
#include "platform/InstanceLock.h"
#include "platform/TerminationSignals.h"
#include "session/DriverSession.h"
#include "session/ExitCodes.h"
#include "session/UnplugNotice.h"
#include "settings/ProfileFile.h"

namespace {

using namespace trq;

constexpr int kOk = session::kExitDone;
constexpr int kFailed = session::kExitFailed;
constexpr int kUsage = session::kExitUsage;

// What `run` waits for: the first way out (a termination signal, the mouse's removal, a
// dead output, an error) and the exit code it asks for. Any thread may ask.
class RunLoop {
  public:
    void RequestExit(int code) {
        std::lock_guard lock(mutex_);
        if (!code_) code_ = code;
        wake_.notify_all();
    }
    int Wait() {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [&] { return code_.has_value(); });
        return *code_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<int> code_;
};

platform::ErrorOutput& Errors() {
    static platform::ErrorOutput errors;
    return errors;
}

class StderrNotifier final : public base::Notifier {
  public:
    void ShowMessage(std::string_view text) override {
        Errors().Line(std::string(base::kAppName) + ": ", text);
    }
};

int Complain(const std::string& line, int code) {
    Errors().Line("trq-gmouse-ctl: ", line);
    return code;
}

class Session {
  public:
    explicit Session(const cli::CtlOptions& options) : options_(options) {}

    int Main() {
        if (options_.command == cli::Command::Help) {
            std::cout << cli::CtlUsage();
            return kOk;
        }
        if (options_.command == cli::Command::Autostart) {
            return cli::RunAutostart(options_.autostartWord, std::cout,
                                     [](const std::string& line) { Complain(line, 0); });
        }
        std::unique_ptr<platform::TerminationSignals> signals;
        if (options_.command == cli::Command::Run) {
            // Before any thread starts, so every thread inherits the blocked signals.
            signals = platform::CatchTerminationSignals([this](int) { loop_.RequestExit(kOk); });
            Errors().OnLost([this] { loop_.RequestExit(kFailed); });
        }
        // The copy that drives the mouse holds the instance lock before it makes anything a
        // running copy owns (the control pipe). A command that changes a file holds it too:
        // a running copy (the window or `run`) would undo the change with its next apply or
        // save, so until the two can talk the change is refused while one runs.
        const bool drivesMouse =
            options_.command == cli::Command::Apply || options_.command == cli::Command::Run;
        const bool changesFiles = drivesMouse || options_.command == cli::Command::ImportProfile ||
                                  options_.command == cli::Command::ImportMacros;
        if (changesFiles && !TakeInstanceLock()) return kFailed;
        if (!OpenSession(drivesMouse)) return kUsage;
        const int code = RunCommand();
        // The trace is written by a thread of its own: closing the session writes the rest,
        // so a trace that could not be written is known before the exit code is.
        session_.reset();
        driver_ = nullptr;
        return code == kOk && traceFailed_ ? kFailed : code;
    }

  private:
    int RunCommand() {
        switch (options_.command) {
            case cli::Command::Help:
            case cli::Command::Autostart:
                break;
            case cli::Command::Status:
                return Status();
            case cli::Command::Apply:
                return Apply();
            case cli::Command::Run:
                return Run();
            case cli::Command::ExportProfile:
                return ExportProfile();
            case cli::Command::ImportProfile:
                return ImportProfile();
            case cli::Command::ExportMacros:
                return ExportMacros();
            case cli::Command::ImportMacros:
                return ImportMacros();
        }
        return kUsage;
    }

    bool OpenSession(bool withControl) {
        session::SessionOptions options = options_.session;
        if (!withControl) options.transport.control.reset();
        session::SessionHooks hooks;
        hooks.notifier = &notifier_;
        hooks.transport.controlProblem = [](const std::string& problem) { Complain(problem, 0); };
        hooks.transport.traceFailed = [this](const std::string& problem) {
            traceFailed_ = true;
            Complain(problem, 0);
            loop_.RequestExit(kFailed);
        };
        hooks.onChange = [this](const driver::DriverChange& change) {
            if (change.what == driver::ChangeKind::MouseRemoved) {
                unplugged_ = true;
                loop_.RequestExit(kOk);
            }
            if (change.what == driver::ChangeKind::WriteFailed) {
                for (const base::FileResult& failed : driver_->TakeWriteFailures()) {
                    Complain(base::Describe(failed), 0);
                }
            }
        };
        std::string error;
        session_ = session::DriverSession::Open(options, std::move(hooks), error);
        if (!session_) {
            Complain(error, kUsage);
            return false;
        }
        driver_ = &session_->Driver();
        return true;
    }

    // Plug-in message in the configured language.
    int MouseAbsent() {
        notifier_.ShowMessage(base::PlugInMessage(driver_->Language()));
        return kFailed;
    }

    // A file that exists but cannot be read: nothing is sent or written.
    static int CannotRead(const base::FileResult& read) {
        return Complain(base::Describe(read), kUsage);
    }

    int Status() {
        if (const base::FileResult read = driver_->LoadState(); !read.ok()) return CannotRead(read);
        if (!driver_->FindMouse()) return MouseAbsent();
        const driver::DriverStatus status = driver_->Status();
        std::cout << "mouse: " << status.devicePath << '\n'
                  << "input report length: " << status.inputReportLength
                  << (status.readState == device::SlotState::Open ? "" : " (not opened)") << '\n'
                  << "feature report length: " << status.featureReportLength
                  << (status.writeState == device::SlotState::Open ? "" : " (not opened)") << '\n';
        return kOk;
    }

    // The start-up without a window; 0 when the settings reached the mouse and the settings
    // file.
    int StartUp() {
        driver::StartUpSteps steps;
        steps.profile = options_.profile;
        const driver::StartUpOutcome outcome = session_->StartUp(steps);
        const int code = session::ExitCodeOf(outcome);
        if (const std::string problem = outcome.Problem(); !problem.empty()) Complain(problem, 0);
        if (code == kOk && traceFailed_) return kFailed;
        return code;
    }

    bool TakeInstanceLock() {
        platform::InstanceLockResult taken =
            platform::LockInstance(platform::DefaultInstanceLockFile());
        lock_ = std::move(taken.lock);
        if (lock_) return true;
        Complain(taken.heldElsewhere ? platform::RunningCopyMessage(taken.holder) : taken.error,
                 kFailed);
        return false;
    }

    int Apply() { return StartUp(); }

    // Every way out (a signal, the mouse's removal, a dead output, a failed trace, an
    // exception) goes through ExitDriver: a playing macro is stopped and releases what it
    // holds, then CMD_CLOSE goes out last.
    int Run() {
        driver_->StartWorkers();
        struct ExitOnLeave {
            driver::MouseDriver& driver;
            ~ExitOnLeave() { driver.ExitDriver(); }
        };
        const int started = StartUp();
        if (started != kOk && !driver_->Status().present) {
            driver_->StopWorkers();
            return started;
        }
        int ended = kOk;
        {
            const ExitOnLeave leave{*driver_};
            ended = loop_.Wait();
        }
        // After the exit sequence: the mouse and the desktop are put right first.
        if (unplugged_) session::TellUnplugged(driver_->Language());
        return started != kOk ? started : ended;
    }

    int ExportProfile() {
        if (const base::FileResult read = driver_->LoadState(); !read.ok()) return CannotRead(read);
        const base::FileResult r = settings::ExportProfile(options_.file, driver_->Settings());
        return r.ok() ? kOk : Complain(base::Describe(r), kFailed);
    }

    int ImportProfile() {
        if (const base::FileResult read = driver_->LoadState(); !read.ok()) return CannotRead(read);
        return Imported(driver_->ImportProfile(options_.file, driver::ImportTarget::Files));
    }

    int ExportMacros() {
        if (const base::FileResult read = driver_->LoadState(); !read.ok()) return CannotRead(read);
        const base::FileResult r = macros::SaveUserMacros(options_.file, driver_->UserMacros());
        return r.ok() ? kOk : Complain(base::Describe(r), kFailed);
    }

    int ImportMacros() {
        if (const base::FileResult read = driver_->LoadState(); !read.ok()) return CannotRead(read);
        return Imported(driver_->ImportMacros(options_.file, driver::ImportTarget::Files));
    }

    // A source that cannot be used (missing, unreadable, nothing in it) is a usage error; a
    // program file that cannot be written a failure.
    static int Imported(const driver::ImportResult& result) {
        if (!result.read.ok()) return CannotRead(result.read);
        if (!result.saved.ok()) return Complain(base::Describe(result.saved), kFailed);
        return kOk;
    }

    const cli::CtlOptions& options_;
    StderrNotifier notifier_;
    RunLoop loop_;
    std::unique_ptr<platform::InstanceLock> lock_;
    std::atomic<bool> traceFailed_{false};
    std::atomic<bool> unplugged_{false};  // the run ends because the mouse went away
    std::unique_ptr<session::DriverSession> session_;
    driver::MouseDriver* driver_ = nullptr;  // the session's
};

}  // namespace

int main(int argc, char** argv) {
    const cli::ParseResult parsed =
        cli::ParseCtlOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.options) return Complain(parsed.error, kUsage);
    try {
        Session session(*parsed.options);
        return session.Main();
    } catch (const std::exception& error) {
        // Unwinding ran every destructor on the way (the exit sequence of `run` among them).
        return Complain(std::string("stopped by an error: ") + error.what(), kFailed);
    }
}
