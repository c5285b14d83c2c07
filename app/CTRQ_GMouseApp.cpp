#include "app/CTRQ_GMouseApp.h"

#include <QApplication>
#include <cctype>
#include <chrono>
#include <iostream>
#include <thread>

#include "app/AppOptions.h"
#include "app/CTRQ_GMouseDlg.h"
#include "app/DriverEvents.h"
#include "app/FunctionMenus.h"
#include "app/MacroPageAdapter.h"
#include "app/MessageBoxNotifier.h"
#include "app/ProfileFileDialogs.h"
#include "app/SingleInstance.h"
#include "app/SkinPreload.h"
#include "app/StopRequest.h"
#include "app/WindowSession.h"
#include "base/ProgramPaths.h"
#include "driver/MouseDriver.h"
#include "platform/CacheFolder.h"
#include "platform/InstanceLock.h"
#include "session/ExitCodes.h"
#include "session/ProgramFolders.h"
#include "session/RequestDispatch.h"
#include "session/UnplugNotice.h"
#include "settings/SettingsFile.h"

namespace trq::app {
namespace {

constexpr int kOk = session::kExitDone;
constexpr int kFailed = session::kExitFailed;
constexpr int kUsage = session::kExitUsage;

// The window that RequestExit ends once its start-up is over (until then the start-up
// ends itself at its next step); window thread only.
CTRQ_GMouseDlg* runningWindow = nullptr;

void StopOnWindowThread() {
    StopRequest::CloseDialogs();
    if (runningWindow != nullptr) runningWindow->ExitDriver();
}

int Complain(const std::string& line, int code) {
    std::cerr << "trq-gmouse: " << line << '\n';
    return code;
}

// How long a later copy waits for a copy that holds the lock but does not answer yet.
constexpr auto kStartingCopyWait = std::chrono::seconds(5);
// How long a start waits for a command of the tool to let go of the lock (an apply with a
// slow mouse takes a moment; a hung one must not keep the start waiting for ever).
constexpr std::chrono::milliseconds kToolCommandWait{10000};

// A copy that holds the lock but answers nobody yet is still starting up (it answers once
// its window is shown): ask it again until it answers or the wait is over.
bool AskStartingCopyToShow(const QString& name) {
    const auto giveUp = std::chrono::steady_clock::now() + kStartingCopyWait;
    while (!StopRequest::Requested()) {
        if (SingleInstance::AskRunningCopyToShow(name, 200)) return true;
        if (std::chrono::steady_clock::now() >= giveUp) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// Told to the user (and on stderr) when the copy that holds the lock never answered.
int NoAnswer() {
    const std::string text =
        "Another TRQ_GMouse window is starting up and did not answer within " +
        std::to_string(std::chrono::seconds(kStartingCopyWait).count()) +
        " seconds (it may be waiting for an answer to one of its messages). Its window "
        "shows once its start-up is over.";
    std::cerr << "trq-gmouse: " << text << '\n';
    MessageBoxNotifier notifier;
    notifier.ShowMessage(text);
    return kFailed;
}

}  // namespace

int CTRQ_GMouseApp::InitInstance(const QStringList& arguments) {
    std::vector<std::string> args;
    for (qsizetype i = 1; i < arguments.size(); ++i)
        args.push_back(arguments[i].toStdString());
    const AppParseResult parsed = ParseAppOptions(args);
    if (!parsed.options) return Complain(parsed.error, kUsage);
    const AppOptions& options = *parsed.options;
    if (options.help) {
        std::cout << AppUsage();
        return kOk;
    }
    if (StopRequest::Requested()) return kOk;  // before anything was opened

    // A second copy only brings the first one's window back: it opens no device and writes
    // no file.
    const QString serverName = SingleInstance::ServerName();
    // A hidden start (autostart) leaves a running copy as it is.
    if (!options.hidden && SingleInstance::AskRunningCopyToShow(serverName, 1000)) return kOk;
    const std::filesystem::path lockFile = platform::DefaultInstanceLockFile();
    // A command of the tool holds the lock only while it changes a file or the mouse: wait
    // for it, as for a starting window, rather than give up a start (or skip one on login).
    platform::InstanceLockResult lock = platform::LockInstanceWhenFree(
        lockFile, platform::kWindowHolder, kToolCommandWait, &StopRequest::Requested);
    if (!lock.lock && StopRequest::Requested()) return kOk;
    const bool toolCommandHolds = lock.heldElsewhere && platform::ShortLivedHolder(lock.holder);
    if (!lock.lock && options.hidden && lock.heldElsewhere && !toolCommandHolds) {
        return Complain(platform::RunningCopyMessage(lock.holder) + ": nothing to start", kOk);
    }
    if (!lock.lock) {
        if (lock.heldElsewhere && lock.holder == platform::kWindowHolder) {
            if (AskStartingCopyToShow(serverName) || StopRequest::Requested()) return kOk;
            return NoAnswer();
        }
        std::string text =
            toolCommandHolds
                ? "The window cannot start: " + platform::RunningCopyMessage(lock.holder) +
                      " after " + std::to_string(kToolCommandWait.count() / 1000) +
                      " seconds; start the window again once it has ended."
            : lock.heldElsewhere
                ? "The window cannot start: " + platform::RunningCopyMessage(lock.holder) +
                      " and drives the mouse; stop it first."
                : lock.error;
        if (!text.empty()) text[0] = static_cast<char>(std::toupper(text[0]));
        std::cerr << "trq-gmouse: " << text << '\n';
        MessageBoxNotifier notifier;
        notifier.ShowMessage(text);
        return kFailed;
    }
    // The skin's mask, first pictures and fonts are made from here on, beside the rest of
    // the start-up: they depend on nothing it reads.
    // Also seeds an installed copy's user folder, so the very first start reads its language.
    std::string folderError;
    const std::optional<base::ProgramPaths> opened =
        session::OpenProgramFolders(options.session.home, folderError);
    if (!opened) {
        // Started from a menu there is no terminal to read stderr in.
        MessageBoxNotifier notifier;
        notifier.ShowMessage("TRQ_GMouse cannot start: " + folderError);
        return Complain(folderError, kUsage);
    }
    const base::ProgramPaths& paths = *opened;
    SkinPreload preload(QString::fromStdString(paths.SkinFolder().string()), skin::Page::Main,
                        settings::ReadLanguage(paths.ConfigPath()),
                        skin::PictureCache(platform::PrepareUserCacheFolder()));
    // Later copies are answered only once the window is built and shown (see below).
    SingleInstance instance;

    MessageBoxNotifier notifier;
    DriverEvents events;
    std::string error;
    std::unique_ptr<session::DriverSession> session =
        OpenWindowSession(options, notifier, events, error);
    if (!session) return Complain(error, kUsage);

    QApplication::setQuitOnLastWindowClosed(false);
    int code = kOk;
    {
        driver::MouseDriver& driver = session->Driver();
        notifier.SetLanguage([&driver] { return driver.Language(); });
        WindowHooks hooks;
        auto profileFiles =
            std::make_unique<ProfileFileDialogs>(driver, session->Paths().moduleFolder);
        ProfileFileDialogs& profileDialogs = *profileFiles;
        hooks.profileFiles = std::move(profileFiles);
        hooks.macroPage = std::make_unique<MacroPageAdapter>(driver, notifier);
        hooks.functionMenus = std::make_unique<FunctionMenus>(
            driver, notifier, QString::fromStdString(paths.SkinFolder().string()));
        CTRQ_GMouseDlg dialog(*session, events, notifier, std::move(hooks));
        notifier.SetWindow(&dialog);
        profileDialogs.SetWindow(&dialog);
        dialog.SetUnplugNotice(
            [&session] { session::TellUnplugged(session->Driver().Language()); });
        if (options.hidden) {
            dialog.SetMouseAbsentTeller([](const std::string& text) { Complain(text, 0); });
        }
        // Queued: a quit asked for before exec() has started would be lost; an end during
        // the start-up is seen by the start-up itself, and exec() is then never entered.
        QObject::connect(&dialog, &CTRQ_GMouseDlg::ended, qApp, &QCoreApplication::quit,
                         Qt::QueuedConnection);
        if (!dialog.OnInitDialog(preload)) {
            // No mouse, no skin or unreadable settings (the user was told), or a stop.
            code = dialog.StoppedInStartUp() ? kOk : session::ExitCodeOf(dialog.StartUpResult());
        } else if (StopRequest::Requested() || dialog.Ended()) {
            dialog.ExitDriver();
        } else {
            if (options.hidden) {
                dialog.HideToTray();
                dialog.SaveStartUpFile();
            } else {
                dialog.show();
            }
            // A later copy that asked during the start-up has been waiting for this answer:
            // before now there was no window to show, only an unfinished one. The tool's
            // requests are carried out here too, so nothing it changes is undone by the
            // window's next Apply.
            session::RequestSite site;
            site.session = session.get();
            site.resident = true;
            site.showWindow = [&dialog] { dialog.ShowWindowCommand(); };
            const auto carryOut = [&](const session::RemoteRequest& request) {
                if (dialog.Ended()) return session::EndingReply("the TRQ_GMouse window");
                return session::CarryOut(request, site);
            };
            if (QString why; !instance.Listen(serverName, carryOut, why)) {
                // The window still works; only a second copy or the tool cannot reach it.
                Complain("cannot answer other copies at " + serverName.toStdString() + ": " +
                             why.toStdString(),
                         0);
            }
            runningWindow = &dialog;
            code = QApplication::exec();
            runningWindow = nullptr;
            instance.Close();
            // exec() returns after ExitDriver; should anything else end it, the mouse still
            // hears the goodbye.
            dialog.ExitDriver();
        }
        notifier.SetWindow(nullptr);
        notifier.SetLanguage({});
    }
    return code;
}

void CTRQ_GMouseApp::RequestExit() {
    StopRequest::Request(&StopOnWindowThread);
}

}  // namespace trq::app
