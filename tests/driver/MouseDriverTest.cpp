#include <gtest/gtest.h>

#include <tuple>

#include "base/Messages.h"
#include "device/VirtualMouse.h"
#include "driver/MouseDriver.h"
#include "macros/MacroFile.h"
#include "settings/SettingsFile.h"
#include "tests/support/TempDir.h"

namespace trq::driver {
namespace {

using namespace trq::base;
using namespace trq::settings;
using namespace trq::device;

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

class RecordingNotifier final : public base::Notifier {
  public:
    void ShowMessage(std::string_view text) override {
        std::lock_guard lock(mutex);
        messages.emplace_back(text);
    }
    std::mutex mutex;
    std::vector<std::string> messages;
};

// A program folder whose profile 2 has K3 = DPI up, K4 = macro 0, K6 = rate switch.
class MouseDriverTest : public ::testing::Test {
  protected:
    MouseDriverTest() {
        const auto config = home.path() / "config.ini";
        settings::DeviceSettings s = settings::DefaultSettings(0);
        s.buttonFunction = {1, 2, 3, 15, 41, 24, 14};
        settings::SaveProfile(config, 2, s);
        settings::WriteCurrentProfile(config, 2);
        settings::WriteLanguage(config, base::Language::English);

        macros::UserMacroTable table;
        macros::MacroRecord& m = table.records[0];
        m = macros::EmptyMacro();
        m.keys[0] = {4, macros::kActionDown};
        m.keys[1] = {4, macros::kActionUp};
        macros::SetStepDelay(m, 0, 200);
        macros::SetStepDelay(m, 1, 200);
        m.stepCount = 2;
        m.repeatMode = 1;
        macros::SetRepeatCount(m, 50);
        table.macroCount = 1;
        macros::SaveUserMacros(home.path() / "Macro_EN.dat", table);
        macros::SaveUserMacros(home.path() / "constMacro.dat", macros::UserMacroTable{});

        DriverServices services;
        services.paths.moduleFolder = home.path();
        services.transport = &mouse;
        services.desktop = &desktop;
        services.notifier = &notifier;
        services.clock = &clock;
        services.launch = [](LaunchTarget) { return true; };
        driver = std::make_unique<MouseDriver>(std::move(services));
    }

    void StartUp() {
        driver->StartWorkers();
        ASSERT_TRUE(driver->LoadState().ok());
        ASSERT_TRUE(driver->FindMouse());
        driver->Apply();
    }

    settings::DeviceSettings SavedProfile2() {
        settings::DeviceSettings s;
        settings::LoadProfile(home.path() / "config.ini", 2, false, base::Language::English, s);
        return s;
    }

    bool WaitFor(const std::function<bool()>& condition) {
        for (int i = 0; i < 500; ++i) {
            if (condition()) return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }

    test::TempDir home;
    VirtualMouse mouse;
    settings::RecordingDesktopSettings desktop;
    RecordingNotifier notifier;
    SteadyPlaybackClock clock;
    std::unique_ptr<MouseDriver> driver;
};

TEST_F(MouseDriverTest, LoadsTheCurrentProfileAndLanguage) {
    ASSERT_TRUE(driver->LoadState().ok());
    EXPECT_EQ(driver->CurrentProfile(), 2);
    EXPECT_EQ(driver->Language(), base::Language::English);
    EXPECT_EQ(driver->Settings().buttonFunction[3], 15);
    EXPECT_EQ(driver->UserMacros().macroCount, 1);
    EXPECT_TRUE(notifier.messages.empty());
}

TEST_F(MouseDriverTest, MirrorsDpiAndRateSwitchesIntoTheCurrentProfile) {
    StartUp();
    mouse.Press(5);  // K3: DPI up, staying at the top
    ASSERT_TRUE(WaitFor([&] { return SavedProfile2().dpiLevel == 1; }));
    EXPECT_EQ(driver->Settings().dpiLevel, 1);
    // A press while the last one is still being finished would be dropped, as on the mouse.
    ASSERT_TRUE(driver->WaitUntilIdle(2s));
    mouse.Press(6);  // K6: rate switch, 2 -> 3
    ASSERT_TRUE(WaitFor([&] { return SavedProfile2().usbSpeed == 3; }));
    EXPECT_EQ(driver->Settings().usbSpeed, 3);
}

TEST_F(MouseDriverTest, AnUnplugDuringAMacroEndsItQuietly) {
    StartUp();
    mouse.ClearRecords();
    mouse.Press(4);  // K4: a long repeating macro
    ASSERT_TRUE(mouse.WaitForRecords(3, 2s));
    mouse.Unplug();
    EXPECT_FALSE(driver->HandleHotplug(HotplugEvent::Removal, "/dev/hidraw9"));
    EXPECT_TRUE(driver->HandleHotplug(HotplugEvent::Removal, driver->Status().devicePath));
    // Sends now fail quietly; stopping ends the playback after the step being waited on.
    const auto start = std::chrono::steady_clock::now();
    driver->StopWorkers();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    EXPECT_FALSE(driver->Status().present);
}

TEST_F(MouseDriverTest, ExitSendsCloseAndRestoresPointerSpeed) {
    StartUp();
    mouse.ClearRecords();
    driver->ExitDriver();
    ASSERT_FALSE(mouse.FeatureReports().empty());
    const Bytes close = mouse.FeatureReports().back();
    EXPECT_EQ(Bytes(close.begin(), close.begin() + 4), (Bytes{0x07, 0x20, 0x00, 0x00}));
    EXPECT_EQ(desktop.PointerSpeed(), 10);
}

TEST_F(MouseDriverTest, ApplyRecordsTheProfileAndTheSnapshotAfterTheReports) {
    ASSERT_TRUE(driver->LoadState().ok());
    ASSERT_TRUE(driver->SelectProfile(3).ok());
    driver->EditSettings([](settings::DeviceSettings& s) { s.fireTime = 123; });
    ASSERT_TRUE(driver->FindMouse());
    const ApplyResult result = driver->Apply();
    EXPECT_TRUE(result.file.ok());
    EXPECT_EQ(result.reportsSent, kApplyReportCount);
    const auto config = home.path() / "config.ini";
    EXPECT_EQ(settings::ReadCurrentProfile(config), 3);
    settings::DeviceSettings six, three;
    settings::LoadProfile(config, 6, false, base::Language::English, six);
    settings::LoadProfile(config, 3, false, base::Language::English, three);
    EXPECT_EQ(six, driver->Settings());
    EXPECT_EQ(three, driver->Settings());
}

// The file and the mouse each get what they can: no mouse still writes the file, a file
// that cannot be written still sends every report, and the first failed write is told.
TEST_F(MouseDriverTest, ApplyWritesWithoutAMouseAndSendsWithoutAWritableFile) {
    ASSERT_TRUE(driver->LoadState().ok());
    const auto config = home.path() / "config.ini";
    driver->EditSettings([](settings::DeviceSettings& s) { s.fireTime = 77; });
    ApplyResult result = driver->Apply();  // never found: nothing to send to
    EXPECT_EQ(result.reportsSent, 0);
    EXPECT_TRUE(result.file.ok());
    EXPECT_EQ(SavedProfile2().fireTime, 77);

    ASSERT_TRUE(driver->FindMouse());
    std::filesystem::permissions(
        config, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    const std::string before = test::ReadBytes(config);
    driver->EditSettings([](settings::DeviceSettings& s) { s.fireTime = 88; });
    result = driver->Apply();
    EXPECT_EQ(result.reportsSent, kApplyReportCount);
    EXPECT_EQ(result.file.error, base::FileError::ReadOnly);
    EXPECT_EQ(test::ReadBytes(config), before);
}

// A held-back apply: the reports go out at once and the file is untouched until it is
// written, whichever way that comes; it then holds what an apply writing at once holds, and
// anything written after the apply stays written after it.
TEST_F(MouseDriverTest, AHeldApplyIsWrittenFirstByWhateverTouchesTheFilesNext) {
    const auto config = home.path() / "config.ini";
    struct Case {
        const char* what;
        std::function<void()> next;
        int profile3FireTime;  // a save after the apply must not be overwritten by it
    };
    const Case cases[] = {
        {"the program writes it", [&] { EXPECT_TRUE(driver->SaveHeldApply().ok()); }, 123},
        {"a save after a later edit",
         [&] {
             driver->EditSettings([](settings::DeviceSettings& s) { s.fireTime = 99; });
             EXPECT_TRUE(driver->SaveCurrentProfile().ok());
         },
         99},
        {"the exit", [&] { driver->ExitDriver(); }, 123},
        {"the driver's end", [&] { driver.reset(); }, 123},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        settings::WriteCurrentProfile(config, 2);
        DriverServices services;
        services.paths.moduleFolder = home.path();
        services.transport = &mouse;
        services.desktop = &desktop;
        services.notifier = &notifier;
        services.clock = &clock;
        driver = std::make_unique<MouseDriver>(std::move(services));
        ASSERT_TRUE(driver->LoadState().ok());
        ASSERT_TRUE(driver->SelectProfile(3).ok());
        driver->EditSettings([](settings::DeviceSettings& s) { s.fireTime = 123; });
        const settings::DeviceSettings applied = driver->Settings();
        ASSERT_TRUE(driver->FindMouse());
        mouse.ClearRecords();
        const std::string before = test::ReadBytes(config);

        const ApplyResult result = driver->Apply(MouseDriver::FileUpdate::Held);
        EXPECT_EQ(result.reportsSent, kApplyReportCount);
        EXPECT_EQ(mouse.FeatureReports().size(), static_cast<std::size_t>(kApplyReportCount));
        EXPECT_TRUE(result.file.ok());
        EXPECT_EQ(test::ReadBytes(config), before);

        c.next();
        EXPECT_EQ(settings::ReadCurrentProfile(config), 3);
        settings::DeviceSettings six, three;
        settings::LoadProfile(config, 6, false, base::Language::English, six);
        settings::LoadProfile(config, 3, false, base::Language::English, three);
        EXPECT_EQ(six, applied);
        EXPECT_EQ(three.fireTime, c.profile3FireTime);
    }
}

// A held update that cannot be written is told once, to whoever asks first, and the mouse
// got its reports all the same.
TEST_F(MouseDriverTest, AHeldApplyThatCannotBeWrittenIsToldOnce) {
    const auto config = home.path() / "config.ini";
    ASSERT_TRUE(driver->LoadState().ok());
    ASSERT_TRUE(driver->FindMouse());
    std::filesystem::permissions(
        config, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    const ApplyResult result = driver->Apply(MouseDriver::FileUpdate::Held);
    EXPECT_EQ(result.reportsSent, kApplyReportCount);
    EXPECT_TRUE(result.file.ok());
    // Written (and failed) by the next user of the files; the program hears it after.
    EXPECT_EQ(driver->SaveCurrentProfile().error, base::FileError::ReadOnly);
    EXPECT_EQ(driver->SaveHeldApply().error, base::FileError::ReadOnly);
    EXPECT_TRUE(driver->SaveHeldApply().ok());
}

// The desktop's pointer speed is the user's: an exit puts back what the desktop had before
// the first apply changed it, and leaves it alone when nothing was applied.
TEST_F(MouseDriverTest, ExitPutsBackThePointerSpeedTheDesktopHadBeforeTheFirstApply) {
    struct Case {
        const char* what;
        std::optional<int> desktopSpeed;  // before start; nothing: the desktop cannot say
        int applies;
        std::optional<int> afterExit;
        std::size_t sets;  // SetPointerSpeed calls in all
    };
    const Case cases[] = {
        {"no apply (no mouse)", 15, 0, 15, 0},
        {"one apply", 15, 1, 15, 2},
        {"two applies: the speed before the first", 3, 2, 3, 3},
        {"a desktop without the setting", std::nullopt, 1, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        settings::RecordingDesktopSettings fresh;
        fresh.SetUserPointerSpeed(c.desktopSpeed);
        DriverServices services;
        services.paths.moduleFolder = home.path();
        services.transport = &mouse;
        services.desktop = &fresh;
        services.notifier = &notifier;
        services.clock = &clock;
        MouseDriver one(std::move(services));
        ASSERT_TRUE(one.LoadState().ok());
        for (int i = 0; i < c.applies; ++i) {
            one.EditSettings([i](settings::DeviceSettings& s) { s.dpiSpeed = 2 + i; });
            one.Apply();
        }
        one.ExitDriver();
        EXPECT_EQ(fresh.PointerSpeed(), c.afterExit);
        EXPECT_EQ(fresh.pointerSets().size(), c.sets);
    }
}

// No message while the folder's lock is held: it would keep every other writer waiting
// until the user clicks OK.
TEST_F(MouseDriverTest, MessagesAreToldAfterTheFileLockIsReleased) {
    class CountingLock final : public base::WriteLock {
      public:
        void lock() override {
            mutex_.lock();
            ++depth;
        }
        void unlock() override {
            --depth;
            mutex_.unlock();
        }
        int depth = 0;  // this test's thread only

      private:
        std::recursive_mutex mutex_;
    };
    class LockCheckingNotifier final : public base::Notifier {
      public:
        explicit LockCheckingNotifier(const CountingLock& lock) : lock_(lock) {}
        void ShowMessage(std::string_view text) override {
            told.emplace_back(text);
            if (lock_.depth != 0) underLock.emplace_back(text);
        }
        std::vector<std::string> told;
        std::vector<std::string> underLock;

      private:
        const CountingLock& lock_;
    };
    CountingLock lock;
    LockCheckingNotifier checking(lock);
    DriverServices services;
    services.paths.moduleFolder = home.path();
    services.transport = &mouse;
    services.desktop = &desktop;
    services.notifier = &checking;
    services.clock = &clock;
    services.fileLock = &lock;
    MouseDriver one(std::move(services));

    std::filesystem::remove(home.path() / "Macro_EN.dat");
    EXPECT_TRUE(one.LoadState().ok());
    one.ResetToDefaults();  // no default macro file in this folder
    EXPECT_EQ(checking.told.size(), 2u);
    EXPECT_TRUE(checking.underLock.empty()) << checking.underLock.front();
}

TEST_F(MouseDriverTest, MissingMacroFileIsTold) {
    std::filesystem::remove(home.path() / "Macro_EN.dat");
    EXPECT_TRUE(driver->LoadState().ok());
    EXPECT_EQ(notifier.messages, std::vector<std::string>{"Configuration file not found: " +
                                                          (home.path() / "Macro_EN.dat").string()});
}

// A file that is there but cannot be read is not a missing one: its zeros must not replace
// the state (they would be sent to the mouse and saved).
TEST_F(MouseDriverTest, UnreadableFilesChangeNothing) {
    ASSERT_TRUE(driver->LoadState().ok());
    const auto state = [&] {
        return std::make_tuple(driver->CurrentProfile(), driver->Language(), driver->Settings(),
                               driver->UserMacros().macroCount);
    };
    const auto before = state();
    for (const char* name : {"config.ini", "Macro_EN.dat", "constMacro.dat"}) {
        SCOPED_TRACE(name);
        const std::filesystem::path file = home.path() / name;
        const std::filesystem::path aside = home.path() / "aside";
        std::filesystem::rename(file, aside);
        std::filesystem::create_directory(file);

        const base::FileResult loaded = driver->LoadState();
        EXPECT_EQ(loaded.error, base::FileError::ReadFailed);
        EXPECT_EQ(loaded.path, file.string());
        EXPECT_EQ(state(), before);
        if (std::string_view(name) == "config.ini") {
            EXPECT_EQ(driver->SelectProfile(3).error, base::FileError::ReadFailed);
            EXPECT_EQ(state(), before);
        }
        std::filesystem::remove(file);
        std::filesystem::rename(aside, file);
    }
    EXPECT_TRUE(notifier.messages.empty());
}

}  // namespace
}  // namespace trq::driver
