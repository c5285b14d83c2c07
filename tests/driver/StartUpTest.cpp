// The start-up both programs run: how it ends for each thing that can be missing or broken,
// what the user is told and in which order (never under the write lock), what reaches the
// mouse and the files, and the mouse's settling time, on a clock that never sleeps.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/Messages.h"
#include "device/VirtualMouse.h"
#include "driver/MouseDriver.h"
#include "driver/StartUp.h"
#include "macros/MacroFile.h"
#include "settings/SettingsFile.h"
#include "tests/support/TempDir.h"

namespace trq::driver {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A re-entrant lock that knows whether anyone holds it.
class WatchedLock final : public base::WriteLock {
  public:
    void lock() override {
        mutex_.lock();
        ++depth_;
    }
    void unlock() override {
        --depth_;
        mutex_.unlock();
    }
    bool Held() const { return depth_ > 0; }

  private:
    std::recursive_mutex mutex_;
    int depth_ = 0;  // only changed while mutex_ is held
};

// Everything the start-up does that a user or a test can see, in order.
class Log final : public base::Notifier {
  public:
    explicit Log(const WatchedLock& lock) : lock_(lock) {}
    void ShowMessage(std::string_view text) override {
        EXPECT_FALSE(lock_.Held()) << "told under the write lock: " << text;
        entries.emplace_back(text);
    }
    std::vector<std::string> entries;

  private:
    const WatchedLock& lock_;
};

// Stands still unless a test moves it; a sleep only moves it to the deadline.
class StillClock final : public device::PlaybackClock {
  public:
    TimePoint Now() override { return now; }
    bool SleepUntil(TimePoint deadline, std::stop_token) override {
        sleeps.push_back(deadline);
        if (deadline > now) now = deadline;
        return true;
    }
    TimePoint now{};
    std::vector<TimePoint> sleeps;
};

// A program folder (English, profile 2 current, one user macro and the constant macros)
// and the virtual mouse; the driver is made on the first run, after the test's changes.
struct Bench {
    Bench() {
        settings::DeviceSettings s = settings::DefaultSettings(0);
        s.fireTime = 64;
        settings::SaveProfile(Config(), 2, s);
        settings::WriteCurrentProfile(Config(), 2);
        settings::WriteLanguage(Config(), base::Language::English);
        macros::UserMacroTable table;
        table.records[0] = macros::EmptyMacro();
        table.macroCount = 1;
        macros::SaveUserMacros(home / "Macro_EN.dat", table);
        macros::SaveUserMacros(home / "constMacro.dat", macros::UserMacroTable{});
    }

    void Make() {
        DriverServices services;
        services.paths.moduleFolder = home.path();
        services.transport = &mouse;
        services.desktop = &desktop;
        services.notifier = &log;
        services.clock = &engineClock;
        services.fileLock = &lock;
        driver = std::make_unique<MouseDriver>(std::move(services));
    }

    StartUpOutcome Run(const StartUpSteps& steps = {}) {
        if (!driver) Make();
        return StartUp(*driver, log, clock, steps);
    }

    fs::path Config() const { return home / "config.ini"; }

    test::TempDir home;
    device::VirtualMouse mouse;
    settings::RecordingDesktopSettings desktop;
    WatchedLock lock;
    Log log{lock};
    device::SteadyPlaybackClock engineClock;
    StillClock clock;
    std::unique_ptr<MouseDriver> driver;
};

TEST(StartUp, EachWayItEndsToldOnceAndOnlyAfterTheLock) {
    const auto missingMacros = [](Bench& b) {
        return base::FileNotFoundMessage(base::Language::English, b.home / "Macro_EN.dat");
    };
    const std::string plugIn = base::PlugInMessage(base::Language::English);
    struct Case {
        const char* what;
        std::function<void(Bench&)> arrange;
        StartUpEnd end;
        int told;  // 0 nothing, 1 the missing macro file, 2 the plug-in message, 3 both
        std::size_t reports;
        bool complete;
        const char* problem;  // a part of Problem(), or "" for none
    };
    const Case cases[] = {
        {"everything there", [](Bench&) {}, StartUpEnd::Applied, 0, 14, true, ""},
        {"no macro file", [](Bench& t) { fs::remove(t.home / "Macro_EN.dat"); },
         StartUpEnd::Applied, 1, 14, true, ""},
        {"no mouse", [](Bench& t) { t.mouse.Unplug(); }, StartUpEnd::MouseAbsent, 2, 0, false, ""},
        {"no mouse and no macro file",
         [](Bench& t) {
             t.mouse.Unplug();
             fs::remove(t.home / "Macro_EN.dat");
         },
         StartUpEnd::MouseAbsent, 3, 0, false, ""},
        {"settings file cannot be read",
         [](Bench& t) {
             fs::remove(t.Config());
             fs::create_directory(t.Config());
         },
         StartUpEnd::Unreadable, 0, 0, false, "config.ini"},
        {"macro file cannot be read",
         [](Bench& t) {
             fs::remove(t.home / "Macro_EN.dat");
             fs::create_directory(t.home / "Macro_EN.dat");
         },
         StartUpEnd::Unreadable, 0, 0, false, "Macro_EN.dat"},
        {"mouse takes no report", [](Bench& t) { t.mouse.RefuseFeatureReports(true); },
         StartUpEnd::Applied, 0, 0, false, "the mouse took 0 of the 14 settings reports"},
    };
    for (const Case& c : cases) {
        Bench t;
        c.arrange(t);
        std::vector<std::string> told;
        if (c.told & 1) told.push_back(missingMacros(t));
        if (c.told & 2) told.push_back(plugIn);
        const std::string before =
            fs::is_regular_file(t.Config()) ? test::ReadBytes(t.Config()) : "";
        const StartUpOutcome outcome = t.Run();
        EXPECT_EQ(outcome.end, c.end) << c.what;
        EXPECT_EQ(t.log.entries, told) << c.what;
        EXPECT_EQ(outcome.Complete(), c.complete) << c.what;
        const std::string problem = outcome.Problem();
        if (*c.problem == '\0') {
            EXPECT_EQ(problem, "") << c.what;
        } else {
            EXPECT_NE(problem.find(c.problem), std::string::npos) << c.what << ": " << problem;
        }
        if (c.end == StartUpEnd::Applied) {
            EXPECT_EQ(t.mouse.FeatureReports().size(), c.reports) << c.what;
            EXPECT_EQ(settings::ReadCurrentProfile(t.Config()), 2) << c.what;
        } else {
            EXPECT_TRUE(t.mouse.FeatureReports().empty()) << c.what << ": nothing is sent";
            if (!before.empty()) {
                EXPECT_EQ(test::ReadBytes(t.Config()), before) << c.what << ": nothing is written";
            }
        }
    }
}

TEST(StartUp, TheProgramsStepsComeBeforeTheMacroMessagesAndCanEndTheStartUp) {
    Bench b;
    fs::remove(b.home / "Macro_EN.dat");
    b.mouse.Unplug();
    StartUpSteps steps;
    steps.afterSettings = [&b] {
        EXPECT_FALSE(b.lock.Held());
        EXPECT_EQ(b.driver->CurrentProfile(), 2) << "the settings are read by now";
        b.log.entries.push_back("program's steps");
        return true;
    };
    b.Run(steps);
    EXPECT_EQ(b.log.entries,
              (std::vector<std::string>{
                  "program's steps",
                  base::FileNotFoundMessage(base::Language::English, b.home / "Macro_EN.dat"),
                  base::PlugInMessage(base::Language::English)}));

    // A step that ends the start-up (a missing skin layout, told by the step) leaves the
    // macro file unmentioned and the mouse unsearched.
    Bench stop;
    fs::remove(stop.home / "Macro_EN.dat");
    steps.afterSettings = [] { return false; };
    const StartUpOutcome stopped = stop.Run(steps);
    EXPECT_EQ(stopped.end, StartUpEnd::Stopped);
    EXPECT_TRUE(stop.log.entries.empty());
    EXPECT_TRUE(stop.mouse.FeatureReports().empty());
    EXPECT_TRUE(stop.driver->Status().devicePath.empty()) << "the mouse was not searched";
}

// A stop request asked for at each point the start-up can wait (a message box open in the
// program's steps, in the macro message, while the mouse settles) ends it there: nothing
// more is told, and nothing is sent to the mouse.
TEST(StartUp, AStopRequestEndsItBeforeAnythingMoreIsToldOrSent) {
    enum class When { ProgramSteps, MacroMessage, Settling };
    for (const When when : {When::ProgramSteps, When::MacroMessage, When::Settling}) {
        SCOPED_TRACE(static_cast<int>(when));
        Bench b;
        fs::remove(b.home / "Macro_EN.dat");
        bool stop = false;
        StartUpSteps steps;
        steps.stopRequested = [&stop] { return stop; };
        steps.afterSettings = [&] {
            stop = when == When::ProgramSteps;
            return true;
        };
        steps.whileMouseSettles = [&] { stop = when == When::Settling; };
        Log* log = &b.log;
        struct StopOnMessage final : base::Notifier {
            Log* log;
            bool* stop;
            void ShowMessage(std::string_view text) override {
                log->ShowMessage(text);
                *stop = true;
            }
        } stopOnMessage;
        stopOnMessage.log = log;
        stopOnMessage.stop = &stop;
        b.Make();
        const StartUpOutcome outcome = when == When::MacroMessage
                                           ? StartUp(*b.driver, stopOnMessage, b.clock, steps)
                                           : StartUp(*b.driver, b.log, b.clock, steps);
        EXPECT_EQ(outcome.end, StartUpEnd::Stopped);
        EXPECT_TRUE(b.mouse.FeatureReports().empty());
        EXPECT_EQ(b.log.entries.size(), when == When::ProgramSteps ? 0u : 1u)
            << "only the macro message, and only when it came before the stop";
    }
}

TEST(StartUp, TheMouseSettlesFromWhenItWasFoundWithTheProgramsWorkCounted) {
    Bench b;
    b.clock.now = device::PlaybackClock::TimePoint(1s);
    const auto found = b.clock.now;
    StartUpSteps steps;
    steps.whileMouseSettles = [&b] {
        EXPECT_TRUE(b.driver->Status().present);
        EXPECT_TRUE(b.mouse.FeatureReports().empty()) << "nothing is sent before the wait";
        b.clock.now += 3ms;  // the window's work takes a while
    };
    const StartUpOutcome outcome = b.Run(steps);
    EXPECT_TRUE(outcome.Complete());
    EXPECT_EQ(b.clock.sleeps,
              std::vector<device::PlaybackClock::TimePoint>{found + kMouseSettleTime});
    EXPECT_EQ(b.mouse.FeatureReports().size(), 14u);
}

TEST(StartUp, AChosenProfileIsMadeCurrentAndApplied) {
    Bench b;
    settings::DeviceSettings three = settings::DefaultSettings(0);
    three.fireTime = 200;
    settings::SaveProfile(b.Config(), 3, three);
    StartUpSteps steps;
    steps.profile = 3;
    const StartUpOutcome outcome = b.Run(steps);
    EXPECT_TRUE(outcome.Complete()) << outcome.Problem();
    EXPECT_EQ(b.driver->CurrentProfile(), 3);
    EXPECT_EQ(settings::ReadCurrentProfile(b.Config()), 3);
    EXPECT_EQ(b.driver->Settings().fireTime, 200);
}

}  // namespace
}  // namespace trq::driver
