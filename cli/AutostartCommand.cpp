#include "cli/AutostartCommand.h"

#include <chrono>

#include "base/FileResult.h"
#include "platform/Autostart.h"
#include "platform/ExecutableFolder.h"
#include "platform/InstanceLock.h"
#include "session/AutostartChoice.h"
#include "session/ExitCodes.h"

namespace trq::cli {
namespace {

// How long a launch waits for a command of the tool to let go of the instance lock.
constexpr std::chrono::milliseconds kToolCommandWait{10000};

void TellChoice(const session::AutostartChoice& choice, std::ostream& out) {
    out << "autostart " << session::DescribeAutostartChoice(choice) << '\n'
        << "start when the mouse is plugged in: "
        << (platform::PlugStartInstalled()
                ? "yes (systemd user unit " + std::string(platform::kPlugStartUnit) + ")"
                : "no (it needs the udev rule, a systemd user session and the " +
                      std::string(platform::kPlugStartUnit) + " user unit installed)")
        << '\n';
}

}  // namespace

int RunAutostart(const std::string& word, bool quiet, std::ostream& out,
                 const std::function<void(const std::string&)>& complain) {
    const std::optional<std::filesystem::path> choiceFile = platform::AutostartChoiceFile();
    if (!choiceFile) {
        complain("no folder for your settings: neither XDG_CONFIG_HOME nor HOME names one");
        return session::kExitFailed;
    }
    const std::filesystem::path& file = *choiceFile;
    const session::AutostartRead read = session::ReadAutostartChoice(file);
    // An unreadable choice is told, then treated as the default, as it reads.
    if (read.result.unreadable()) complain(base::Describe(read.result));

    if (word.empty()) {
        TellChoice(read.choice, out);
        return session::kExitDone;
    }
    if (word == "launch") {
        const auto launch = session::AutostartLaunchFor(read.choice, platform::GraphicalSession());
        if (!launch) return session::kExitDone;
        // As a hidden start of the window: a copy that drives the mouse already is left as it
        // is, and that is a start done (systemd counts exit 1 as a failed one). A command of
        // the tool holding the lock a moment is waited for; the lock is let go before the
        // program that takes it over starts.
        {
            const platform::InstanceLockResult probe = platform::LockInstanceWhenFree(
                platform::DefaultInstanceLockFile(),
                std::string(platform::kToolCommandHolder) + "autostart", kToolCommandWait);
            if (!probe.lock && probe.heldElsewhere && !platform::ShortLivedHolder(probe.holder)) {
                complain(platform::RunningCopyMessage(probe.holder) + ": nothing to start");
                return session::kExitDone;
            }
        }
        complain(
            platform::ReplaceProcess(platform::ExecutableFolder() / launch->program, launch->args));
        return session::kExitFailed;
    }
    const std::optional<session::AutostartChoice> changed =
        session::ChangeAutostartChoice(read.choice, word);
    if (!changed) {
        complain("autostart takes on, off, window or headless, not '" + word + "'");
        return session::kExitUsage;
    }
    if (const base::FileResult written = session::WriteAutostartChoice(file, *changed);
        !written.ok()) {
        complain(base::Describe(written));
        return session::kExitFailed;
    }
    if (!quiet) TellChoice(*changed, out);
    return session::kExitDone;
}

}  // namespace trq::cli
