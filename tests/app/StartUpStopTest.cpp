// The whole window program (CTRQ_GMouseApp::InitInstance) on the off-screen platform, with
// the virtual mouse's trace: a stop request (what a termination signal makes) at each
// moment of the start-up, with the start-up's messages open, ends the program at once and
// once; what the user saw, what the mouse got and the exit code.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/CTRQ_GMouseApp.h"
#include "app/CTRQ_GMouseDlg.h"
#include "app/StopRequest.h"
#include "tests/app/SkinnedHome.h"
#include "tests/support/TempDir.h"

namespace trq::app {
namespace {

namespace fs = std::filesystem;

// The close command as it appears after " feature " in a trace line. Features() returns such
// texts, and only exact equality with this string counts a line as the close, so every other
// feature line is taken for an apply report.
const std::string kClose = "07 20 00 00 00 00 00 00";

// What the test does at a moment of the run.
enum class Act { Nothing, Ok, Stop, StopTwice, Unplug };

// One run of the whole program. The defaults describe a healthy run: an intact home, the mouse
// present, no stop, no message, no window, no reports and exit code 0, so each case sets only what
// it changes.
struct Case {
    const char* name;
    // Runs on the case's fresh home before the start-up; left empty, the home stays as copied.
    std::function<void(const fs::path& home)> breakHome = {};  // what is missing or wrong
    // Set, an "unplug" line is queued in the control pipe before InitInstance runs, so the virtual
    // mouse is already gone when the start-up looks for it.
    bool noMouse = false;
    Act beforeStart = Act::Nothing;
    // Boxes beyond this list are answered Ok by the watcher, so an empty list accepts every
    // message.
    std::vector<Act> atMessage = {};      // at the first, second... message box
    Act whenShown = Act::Nothing;         // once the window is shown (Ok: shown, left alone)
    std::vector<std::string> shown = {};  // each message's beginning
    // Compared with the trace's feature lines once the close lines are taken out.
    std::size_t applyReports = 0;         // the start-up's apply (14 reports) or nothing
    bool closeSent = false;               // the close command, once and last
    int exitCode = 0;
};

// Each test gets its own runtime folder and restores the environment, so runs cannot meet another
// program's instance lock or socket.
class StartUpStopTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Said before any case runs, so StopRequest treats a request as one for a running
        // application.
        StopRequest::SetApplicationExists(true);
        // The instance lock and socket of this test alone.
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        // Remembers whether the variable was set at all, so TearDown can unset it instead of
        // leaving it set to something else.
        savedRuntime_ = runtime != nullptr ? std::optional<std::string>(runtime) : std::nullopt;
        fs::create_directory(dir_ / "runtime");
        // Owner-only, as a runtime folder is expected to be.
        fs::permissions(dir_ / "runtime", fs::perms::owner_all);
        setenv("XDG_RUNTIME_DIR", (dir_ / "runtime").c_str(), 1);
    }
    void TearDown() override {
        // A stop from the last case must not stay pending for the next test.
        StopRequest::ResetForTest();
        if (savedRuntime_) {
            setenv("XDG_RUNTIME_DIR", savedRuntime_->c_str(), 1);
        } else {
            unsetenv("XDG_RUNTIME_DIR");
        }
    }

    // A separate skinned home per case, so one case's breakHome never reaches another.
    fs::path FreshHome(const std::string& name) {
        const fs::path home = dir_ / name;
        MakeSkinnedHome(home);
        return home;
    }

    test::TempDir dir_;
    std::optional<std::string> savedRuntime_;
};

// The termination signals' handler runs on a thread of its own.
void RequestExitFromAnotherThread() {
    // The request is made on a new thread and joined, so it has been made before the caller goes
    // on; when the watcher calls this from inside the program's event loop, the effect has to come
    // through what the request queues.
    std::thread([] { CTRQ_GMouseApp::RequestExit(); }).join();
}

// Returns, in trace order, the text after " feature " on each trace line that has one; 9 is the
// length of " feature ", so "x feature AB" gives "AB".
std::vector<std::string> Features(const fs::path& trace) {
    std::vector<std::string> features;
    std::istringstream in(test::ReadBytes(trace));
    for (std::string line; std::getline(in, line);) {
        const auto at = line.find(" feature ");
        if (at != std::string::npos) features.push_back(line.substr(at + 9));
    }
    return features;
}

TEST_F(StartUpStopTest, AStopEndsTheProgramAtOnceAndOnceWheneverItComes) {
    // missing("a/b") makes a breakHome that removes home/a/b.
    const auto missing = [](const char* file) {
        return [file](const fs::path& home) { fs::remove(home / file); };
    };
    // The settings stay readable, so the start-up goes on; only the apply's save fails.
    const auto readOnlyConfig = [](const fs::path& home) {
        fs::permissions(home / "config.ini",
                        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    };
    // Expected beginnings of message texts: the check is by prefix, so the rest of each text is
    // free.
    const std::string macroMissing = "Configuration file not found";
    const std::string plugIn = "Please plug-in【ZQ-K770】USB Mouse";
    const std::string readOnly = "cannot write";
    // Every case runs the whole program on its own home, trace and pipe; cases run in order inside
    // one test, so each flushes and resets what the one before left.
    const Case cases[] = {
        {.name = "a stop before the start-up", .beforeStart = Act::Stop},
        {.name = "a stop while the window runs, twice",
         .whenShown = Act::StopTwice,
         .applyReports = 14,
         .closeSent = true},
        {.name = "no macro file: a stop while its message is open",
         .breakHome = missing("Macro_EN.dat"),
         .atMessage = {Act::Stop},
         .shown = {macroMissing}},
        {.name = "no macro file: OK, then a stop while the window runs",
         .breakHome = missing("Macro_EN.dat"),
         .atMessage = {Act::Ok},
         .whenShown = Act::Stop,
         .shown = {macroMissing},
         .applyReports = 14,
         .closeSent = true},
        {.name = "no macro file and no mouse: a stop at the first message ends it there",
         .breakHome = missing("Macro_EN.dat"),
         .noMouse = true,
         .atMessage = {Act::Stop},
         .shown = {macroMissing}},
        {.name = "no mouse: a stop while its message is open",
         .noMouse = true,
         .atMessage = {Act::Stop},
         .shown = {plugIn},
         .exitCode = 1},
        {.name = "no mouse: OK",
         .noMouse = true,
         .atMessage = {Act::Ok},
         .shown = {plugIn},
         .exitCode = 1},
        {.name = "no layout file: a stop while its message is open",
         .breakHome = missing("skins/INI_EN/skin_color_en.ini"),
         .atMessage = {Act::Stop},
         .shown = {"找不到配置文件"},
         .exitCode = 1},
        {.name = "unreadable settings: a stop while its message is open",
         .breakHome =
             [](const fs::path& home) {
                 // A folder in place of the settings file: it exists but cannot be read as one.
                 fs::remove(home / "config.ini");
                 fs::create_directory(home / "config.ini");
             },
         .atMessage = {Act::Stop},
         .shown = {"cannot read"},
         .exitCode = 2},
        // The apply's file update waits for the window's first paint; its failure is told
        // by the shown window.
        {.name = "the apply's save fails: a stop while its message is open",
         .breakHome = readOnlyConfig,
         .atMessage = {Act::Stop},
         .whenShown = Act::Ok,
         .shown = {readOnly},
         .applyReports = 14,
         .closeSent = true},
        {.name = "the apply's save fails: the mouse unplugged while its message is open",
         .breakHome = readOnlyConfig,
         .atMessage = {Act::Unplug},
         .whenShown = Act::Ok,
         .shown = {readOnly},
         .applyReports = 14},
    };
    // Numbers the case's home, trace and pipe names.
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // What the last case's stop queued is done before its request is forgotten.
        QCoreApplication::sendPostedEvents();
        // Reset only after the flush, so a stop that the last case queued is handled and not left
        // to end this case.
        StopRequest::ResetForTest();
        const fs::path home = FreshHome("home" + std::to_string(index));
        const fs::path trace = dir_ / ("trace" + std::to_string(index) + ".log");
        const fs::path pipe = dir_ / ("mouse" + std::to_string(index) + ".pipe");
        ++index;
        // Broken before the pipe or the program exists, so the start-up sees the home as it stays.
        if (c.breakHome) c.breakHome(home);
        // Control lines waiting in the pipe run before the start-up looks for the mouse.
        ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
        // Read-write and non-blocking: a FIFO opened only for writing would wait for a reader, and
        // with this one the lines can be written before the program opens it.
        const int control = ::open(pipe.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(control, 0);
        // A short or failed write fails the test at once.
        const auto send = [control](const std::string& line) {
            ASSERT_EQ(::write(control, line.data(), line.size()),
                      static_cast<ssize_t>(line.size()));
        };
        // Queued before InitInstance, so it runs before the start-up looks for the mouse.
        if (c.noMouse) send("unplug\n");

        std::vector<std::string> shown;
        bool windowShown = false;
        // InitInstance does not return until the program ends, so the test acts from a 5 ms timer
        // running inside the program's own event loop.
        QTimer watch;
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* box = qobject_cast<QMessageBox*>(widget)) {
                    // The "seen" property marks a box already handled, so a box still open at the
                    // next tick is neither recorded nor answered again.
                    if (!box->isVisible() || box->property("seen").toBool()) continue;
                    box->setProperty("seen", true);
                    const std::size_t at = shown.size();
                    shown.push_back(box->text().toStdString());
                    // The box's place in the order picks the act; past the list it is Ok. Stop and
                    // StopTwice both fall to default, one request per box.
                    switch (at < c.atMessage.size() ? c.atMessage[at] : Act::Ok) {
                        case Act::Ok:
                            box->accept();
                            break;
                        // The box is left open: the unplug, not the user, has to end what follows.
                        case Act::Unplug:
                            send("unplug\n");
                            break;
                        default:
                            RequestExitFromAnotherThread();
                            break;
                    }
                } else if (auto* window = qobject_cast<CTRQ_GMouseDlg*>(widget)) {
                    // The window is acted on only at the first tick that finds it visible.
                    if (!window->isVisible() || windowShown) continue;
                    windowShown = true;
                    // With StopTwice this request and the next come back to back, and the case
                    // still expects one close and exit code 0.
                    if (c.whenShown == Act::StopTwice) RequestExitFromAnotherThread();
                    if (c.whenShown == Act::Stop || c.whenShown == Act::StopTwice) {
                        RequestExitFromAnotherThread();
                    }
                }
            }
        });
        watch.start();
        // Made before the application object exists, so the start-up finds the request already
        // pending.
        if (c.beforeStart == Act::Stop) RequestExitFromAnotherThread();
        CTRQ_GMouseApp app;
        const int code =
            app.InitInstance({"trq-gmouse", "--home", QString::fromStdString(home.string()),
                              "--virtual-mouse", "--trace", QString::fromStdString(trace.string()),
                              "--control", QString::fromStdString(pipe.string())});
        // Stopped before the next case so no tick acts on it.
        watch.stop();
        ::close(control);

        EXPECT_EQ(code, c.exitCode);
        // The number of boxes must match before their texts are compared one by one.
        ASSERT_EQ(shown.size(), c.shown.size());
        for (std::size_t i = 0; i < shown.size(); ++i) {
            // rfind(prefix, 0) is 0 only when the text begins with the prefix.
            EXPECT_EQ(shown[i].rfind(c.shown[i], 0), 0u) << shown[i];
        }
        // A case that stops before the window must never have shown it; any whenShown but Nothing
        // expects it shown.
        EXPECT_EQ(windowShown, c.whenShown != Act::Nothing);
        const std::vector<std::string> features = Features(trace);
        const std::size_t closes =
            static_cast<std::size_t>(std::count(features.begin(), features.end(), kClose));
        // Every feature line is either one of the apply's reports or a close.
        EXPECT_EQ(features.size(), c.applyReports + closes);
        EXPECT_EQ(closes, c.closeSent ? 1u : 0u);
        if (c.closeSent) {
            // The close is the last thing the mouse got.
            EXPECT_EQ(features.back(), kClose);
        }
        // Nothing of the program is left on the screen.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            // Any window or box still visible after the run fails here, named by its class.
            EXPECT_FALSE(widget->isVisible()) << widget->metaObject()->className();
        }
    }
}

}  // namespace
}  // namespace trq::app
