// trq-gmouse-ctl: the program's resident core without a window. Exit codes: session/ExitCodes.h.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <optional>
#include <thread>

#include "base/Messages.h"
#include "cli/AutostartCommand.h"
#include "cli/CtlOptions.h"
#include "driver/MouseDriver.h"
#include "platform/ErrorOutput.h"
#include "platform/InstanceLock.h"
#include "platform/TerminationSignals.h"
#include "session/CommandText.h"
#include "session/DriverSession.h"
#include "session/ExitCodes.h"
#include "session/PrintableText.h"
#include "session/RemoteChannel.h"
#include "session/RequestDispatch.h"
#include "session/RequestQueue.h"
#include "session/UnplugNotice.h"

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
    bool Requested() {
        std::lock_guard lock(mutex_);
        return code_.has_value();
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
        Errors().Line(std::string(base::kAppName) + ": ", session::Printable(text));
    }
};

int Complain(const std::string& line, int code) {
    Errors().Line("trq-gmouse-ctl: ", session::Printable(line));
    return code;
}

// Whole lines of a reply to stderr, each as one write.
void WriteErrors(const std::string& text) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        Errors().Line("", std::string_view(text).substr(start, end - start));
        start = end + 1;
    }
}

int Print(const session::RemoteReply& reply) {
    std::cout << reply.out << std::flush;
    WriteErrors(reply.err);
    return reply.code;
}

// How long the tool waits for a copy that holds the lock but answers nobody yet (it answers
// once its start-up is over).
constexpr auto kStartingCopyWait = std::chrono::seconds(5);
// How long a copy that would hold the lock waits for a command of the tool holding it.
constexpr std::chrono::milliseconds kToolCommandWait{10000};

class Session {
  public:
    explicit Session(const cli::CtlOptions& options) : options_(options) {}

    int Main() {
        switch (options_.command) {
            case cli::Command::Help:
                std::cout << (options_.helpFor.empty() ? cli::CtlUsage()
                                                       : cli::CommandUsage(options_.helpFor));
                return kOk;
            case cli::Command::Version:
                std::cout << cli::CtlVersion() << '\n';
                return kOk;
            case cli::Command::Functions:
                std::cout << session::FunctionsText();
                return kOk;
            case cli::Command::Run:
                return RunMain();
            case cli::Command::Autostart:
                return cli::RunAutostart(options_.autostartWord, options_.quiet, std::cout,
                                         [](const std::string& line) { Complain(line, 0); });
            default:
                break;
        }
        const std::optional<session::RemoteCommand> remote = RemoteCommandOf(options_.command);
        return remote ? RequestMain(*remote) : kUsage;
    }

  private:
    // The command as a request for the running copy; nothing for a command only this
    // program carries out.
    static std::optional<session::RemoteCommand> RemoteCommandOf(cli::Command command) {
        using session::RemoteCommand;
        switch (command) {
            case cli::Command::Help:
            case cli::Command::Version:
            case cli::Command::Run:
            case cli::Command::Functions:
            case cli::Command::Autostart:
                return std::nullopt;
            case cli::Command::Status:
                return RemoteCommand::Status;
            case cli::Command::Apply:
                return RemoteCommand::Apply;
            case cli::Command::ShowWindow:
                return RemoteCommand::ShowWindow;
            case cli::Command::ExportProfile:
                return RemoteCommand::ExportProfile;
            case cli::Command::ImportProfile:
                return RemoteCommand::ImportProfile;
            case cli::Command::ExportMacros:
                return RemoteCommand::ExportMacros;
            case cli::Command::ImportMacros:
                return RemoteCommand::ImportMacros;
            case cli::Command::Show:
                return RemoteCommand::Show;
            case cli::Command::Set:
                return RemoteCommand::Set;
            case cli::Command::Macros:
                return RemoteCommand::Macros;
        }
        return std::nullopt;
    }

    session::RemoteRequest Request(session::RemoteCommand command) const {
        session::RemoteRequest r;
        r.command = command;
        r.profile = options_.profile;
        // The running copy has another working folder: it gets the paths whole.
        std::error_code ec;
        if (!options_.file.empty()) r.file = std::filesystem::absolute(options_.file, ec).string();
        if (options_.session.home) {
            r.home = std::filesystem::absolute(*options_.session.home, ec).string();
        }
        r.name = options_.name;
        r.value = options_.value;
        r.json = options_.json;
        r.quiet = options_.quiet;
        r.force = options_.force;
        return r;
    }

    // The commands a running copy carries out: sent to it when one runs, else done here.
    int RequestMain(session::RemoteCommand command) {
        const session::RemoteRequest request = Request(command);
        // A trace or control pipe goes with the copy that holds the mouse: with either, the
        // command is this copy's own, as before a running copy could be asked.
        const bool ownTransport =
            options_.session.transport.trace || options_.session.transport.control;
        const bool changes = options_.command == cli::Command::Apply ||
                             options_.command == cli::Command::ImportProfile ||
                             options_.command == cli::Command::ImportMacros ||
                             options_.command == cli::Command::Set;
        if (ownTransport) {
            if (changes && !TakeInstanceLock()) return kFailed;
        } else if (const std::optional<int> code = AskRunningCopy(
                       request, changes, changes || options_.command == cli::Command::ShowWindow)) {
            return *code;
        }
        if (options_.command == cli::Command::ShowWindow) {
            return Complain("no copy of TRQ_GMouse is running", kFailed);
        }
        if (!OpenSession(options_.command == cli::Command::Apply)) return kUsage;
        session::RequestSite site;
        site.session = session_.get();
        const int code = Print(session::CarryOut(request, site));
        // The trace is written by a thread of its own: closing the session writes the rest,
        // so a trace that could not be written is known before the exit code is.
        session_.reset();
        driver_ = nullptr;
        return code == kOk && traceFailed_ ? kFailed : code;
    }

    // Hands `request` to the running copy: its exit code once it replied (the reply
    // printed), or nothing when the command is to be done here: no copy runs, or (for a
    // read, which `waits` not) one is still starting up. A read never takes the instance
    // lock: it changes nothing a starting copy could undo, and a start must never meet it
    // there. A command that `changes` something is done holding the lock, so that no copy
    // starts meanwhile and undoes it (a starting copy waits for it meanwhile).
    std::optional<int> AskRunningCopy(const session::RemoteRequest& request, bool changes,
                                      bool waits) {
        const std::filesystem::path socket = session::RunningCopySocket();
        const auto giveUp = std::chrono::steady_clock::now() + kStartingCopyWait;
        for (;;) {
            const session::RemoteAnswer answer = session::SendToRunningCopy(
                socket, request, session::kRequestTime + std::chrono::seconds(5));
            switch (answer.outcome) {
                case platform::AskOutcome::Answered:
                    return Print(*answer.reply);
                case platform::AskOutcome::Untrusted:
                    return Complain("the socket " + socket.string() +
                                        " belongs to another user; it was not asked",
                                    kFailed);
                case platform::AskOutcome::NoAnswer:
                    return Complain("the running copy of TRQ_GMouse took the request at " +
                                        socket.string() + " but did not answer",
                                    kFailed);
                case platform::AskOutcome::NobodyThere:
                    break;
            }
            if (!changes && !waits) return std::nullopt;
            // Nobody listens: no copy runs, or one is still starting up (it holds the lock
            // and listens once its start-up is over).
            platform::InstanceLockResult taken =
                platform::LockInstance(platform::DefaultInstanceLockFile(), Holder());
            if (taken.lock) {
                if (changes) lock_ = std::move(taken.lock);
                return std::nullopt;
            }
            if (!taken.heldElsewhere) {
                // No lock to be had here at all: reads go on without it, as they need none.
                if (!changes) return std::nullopt;
                return Complain(taken.error, kFailed);
            }
            if (std::chrono::steady_clock::now() >= giveUp) {
                const std::string waited = std::to_string(kStartingCopyWait.count()) + " seconds";
                return Complain(
                    platform::ShortLivedHolder(taken.holder)
                        ? platform::RunningCopyMessage(taken.holder) + " after " + waited
                        : platform::RunningCopyMessage(taken.holder) +
                              ", but did not answer within " + waited + " (still starting up?)",
                    kFailed);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }

    // The name this copy records in the instance lock: `run` holds it for as long as it
    // drives the mouse, a command only while it changes something (platform/InstanceLock.h).
    std::string Holder() const {
        if (options_.command == cli::Command::Run) return std::string(platform::kRunHolder);
        const std::optional<session::RemoteCommand> remote = RemoteCommandOf(options_.command);
        return std::string(platform::kToolCommandHolder) +
               std::string(remote ? session::RemoteCommandName(*remote) : "command");
    }

    // `run`: holds the mouse until a way out, and carries out the tool's requests meanwhile.
    int RunMain() {
        // Before any thread starts, so every thread inherits the blocked signals.
        auto signals = platform::CatchTerminationSignals([this](int) { loop_.RequestExit(kOk); });
        Errors().OnLost([this] { loop_.RequestExit(kFailed); });
        // The copy that drives the mouse holds the instance lock before it makes anything a
        // running copy owns (the control pipe, the socket).
        if (!TakeInstanceLock()) return kFailed;
        if (!OpenSession(true)) return kUsage;
        const int code = Run();
        session_.reset();
        driver_ = nullptr;
        return code == kOk && traceFailed_ ? kFailed : code;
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

    // Waits a moment for a command of the tool that holds the lock, as a starting window
    // does; any other holder refuses at once.
    bool TakeInstanceLock() {
        platform::InstanceLockResult taken =
            platform::LockInstanceWhenFree(platform::DefaultInstanceLockFile(), Holder(),
                                           kToolCommandWait, [this] { return loop_.Requested(); });
        lock_ = std::move(taken.lock);
        if (lock_) return true;
        Complain(taken.heldElsewhere ? platform::RunningCopyMessage(taken.holder) : taken.error,
                 kFailed);
        return false;
    }

    // Every way out (a signal, the mouse's removal, a dead output, a failed trace, an
    // exception) goes through ExitDriver: a playing macro is stopped and releases what it
    // holds, then CMD_CLOSE goes out last. The tool's requests stop before it, so none is
    // carried out after the goodbye.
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
            session::RequestSite site;
            site.session = session_.get();
            site.resident = true;
            site.noWindow = "trq-gmouse-ctl run holds the mouse and has no window";
            session::RequestQueue requests(site, "trq-gmouse-ctl run");
            std::string why;
            const auto listener = session::ListenForTool(
                session::RunningCopySocket(),
                [&requests](session::RemoteRequest request, session::ReplyTo reply) {
                    requests.Post(std::move(request), std::move(reply));
                },
                why);
            // Without it the mouse still works; only the tool's later commands are refused.
            if (!listener) Complain("cannot answer the tool: " + why, 0);
            ended = loop_.Wait();
            // Requests still waiting are told that nothing was changed, while the socket
            // is still there to carry the answer.
            requests.Stop();
        }
        // After the exit sequence: the mouse and the desktop are put right first.
        if (unplugged_) session::TellUnplugged(driver_->Language());
        return started != kOk ? started : ended;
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
