// What the window and the tool rely on from the resident core: change notices, editing that
// cannot lose the mouse's switches, saves that keep the latest state, the language switch,
// the factory reset, the unplug paths and an exit that leaves nothing held.

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <thread>

#include "device/MouseProtocol.h"
#include "device/VirtualMouse.h"
#include "driver/MouseDriver.h"
#include "macros/MacroFile.h"
#include "macros/MacroRecorder.h"
#include "settings/ProfileFile.h"
#include "settings/SettingsFile.h"
#include "tests/support/TempDir.h"

namespace trq::driver {
namespace {

using namespace std::chrono_literals;
using device::VirtualMouse;
using Bytes = std::vector<std::uint8_t>;
constexpr base::Language kEnglish = base::Language::English;
constexpr base::Language kChinese = base::Language::Chinese;

constexpr std::uint8_t kDpiUpButton = 5;  // K3: DPI up (function 15)
constexpr std::uint8_t kMacroButton = 4;  // K4: user macro 0
constexpr std::uint8_t kRateButton = 6;   // K6: report-rate switch (function 14)
constexpr std::uint8_t kDpiUpCode = device::kInputCodeBase + kDpiUpButton;

class NoNotifier final : public base::Notifier {
  public:
    void ShowMessage(std::string_view) override {}
};

// Records every notice; reads the driver back from inside the call, which would deadlock if
// a lock of the driver were held.
class ChangeLog {
  public:
    void Add(const DriverChange& change, MouseDriver* driver) {
        if (driver != nullptr) {
            (void)driver->Settings();
            (void)driver->Status();
        }
        std::lock_guard lock(mutex_);
        changes_.push_back(change);
        changed_.notify_all();
    }
    std::vector<DriverChange> Take() {
        std::lock_guard lock(mutex_);
        return std::exchange(changes_, {});
    }
    // Until `change` was told `count` times since the last Take.
    bool WaitFor(const DriverChange& change, std::ptrdiff_t count = 1) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 2s, [&] {
            return std::count(changes_.begin(), changes_.end(), change) >= count;
        });
    }
    std::ptrdiff_t Count(const DriverChange& change) {
        std::lock_guard lock(mutex_);
        return std::count(changes_.begin(), changes_.end(), change);
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<DriverChange> changes_;
};

// Sets the pointer speed like the desktop, and lets a test act in the middle of an apply
// (the pointer speed is set between the LED report and the fire-time report).
class HookedDesktop final : public settings::DesktopSettings {
  public:
    std::function<void()> duringApply;
    std::optional<int> PointerSpeed() override { return 10; }
    bool SetPointerSpeed(int) override {
        if (duringApply) std::exchange(duringApply, {})();
        return true;
    }
    bool RestorePointerSpeed() override { return true; }
    std::optional<int> WheelScrollLines() override { return std::nullopt; }
    bool SetWheelScrollLines(int) override { return false; }
};

settings::DeviceSettings Profile(std::int32_t fireTime) {
    settings::DeviceSettings s = settings::DefaultSettings(0);
    s.buttonFunction = {1, 2, 3, 15, 41, 24, 14};
    s.fireTime = fireTime;
    return s;
}

macros::UserMacroTable Macros(int count, std::uint8_t firstKey) {
    macros::UserMacroTable table;
    for (int i = 0; i < count; ++i) {
        macros::MacroRecord& m = table.records[static_cast<std::size_t>(i)];
        m = macros::EmptyMacro();
        m.keys[0] = {static_cast<std::uint8_t>(firstKey + i), macros::kActionDown};
        m.keys[1] = {static_cast<std::uint8_t>(firstKey + i), macros::kActionUp};
        macros::SetStepDelay(m, 0, 200);
        macros::SetStepDelay(m, 1, 200);
        m.stepCount = 2;
        m.repeatMode = 1;
        macros::SetRepeatCount(m, 50);
    }
    table.macroCount = static_cast<std::int16_t>(count);
    return table;
}

// English, profile 2 current (fire time 20), one user macro in Macro_EN.dat, two in
// Macro_CN.dat, three default English macros, factory sections with fire times 102..105 and
// 205 for the English profile 5.
class DriverApiTest : public ::testing::Test {
  protected:
    DriverApiTest() {
        const auto config = Config();
        for (int n = 1; n <= 5; ++n)
            settings::SaveProfile(config, n, Profile(10 + n));
        settings::SaveProfile(config, 2, Profile(20));
        for (int n = 2; n <= 5; ++n) {
            settings::SaveProfileSection(config, "CfgReset" + std::to_string(n), Profile(100 + n));
        }
        settings::SaveProfileSection(config, "CfgReset_EN5", Profile(205));
        settings::WriteCurrentProfile(config, 2);
        settings::WriteLanguage(config, kEnglish);
        macros::SaveUserMacros(home / "Macro_EN.dat", Macros(1, 4));
        macros::SaveUserMacros(home / "Macro_CN.dat", Macros(2, 10));
        macros::SaveUserMacros(home / "constMacro.dat", macros::UserMacroTable{});
        std::filesystem::create_directories(home / "skins" / "INI_EN");
        macros::SaveUserMacros(home / "skins" / "INI_EN" / "defMacro.dat", Macros(3, 20));

        DriverServices services;
        services.paths.moduleFolder = home.path();
        services.transport = &mouse;
        services.desktop = &desktop;
        services.notifier = &notifier;
        services.clock = &clock;
        services.fileLock = &folderLock;
        services.onChange = [this](const DriverChange& c) { changes.Add(c, driver.get()); };
        driver = std::make_unique<MouseDriver>(std::move(services));
    }
    ~DriverApiTest() override { driver.reset(); }

    std::filesystem::path Config() const { return home / "config.ini"; }

    void StartUp() {
        driver->StartWorkers();
        driver->LoadState();
        ASSERT_TRUE(driver->FindMouse());
        driver->Apply();
        changes.Take();
    }

    // A profile file holding `s`.
    std::filesystem::path Exported(const settings::DeviceSettings& s) {
        const std::filesystem::path file =
            home / ("exported" + std::to_string(exportCount++) + ".ini");
        settings::ExportProfile(file, s);
        return file;
    }

    settings::DeviceSettings Saved(int profile) const {
        settings::DeviceSettings s;
        settings::LoadProfile(Config(), profile, false, kEnglish, s);
        return s;
    }

    // Presses the DPI-up button and waits until the switch is mirrored and saved.
    void SwitchDpiUp(std::int32_t expectedLevel) {
        ASSERT_TRUE(mouse.Press(kDpiUpButton));
        ASSERT_TRUE(changes.WaitFor({ChangeKind::Settings, ChangeOrigin::Mouse}));
        ASSERT_EQ(driver->Settings().dpiLevel, expectedLevel);
        ASSERT_TRUE(driver->WaitUntilIdle(2s));
        ASSERT_TRUE(driver->WaitUntilSaved(2s));
    }

    // Presses a DPI or rate button of the mouse and waits until the driver followed it, its
    // save included.
    void PressSwitch(std::uint8_t button) {
        const DriverChange followed{ChangeKind::Settings, ChangeOrigin::Mouse};
        const std::ptrdiff_t before = changes.Count(followed);
        ASSERT_TRUE(mouse.Press(button));
        ASSERT_TRUE(changes.WaitFor(followed, before + 1));
        ASSERT_TRUE(driver->WaitUntilIdle(2s));
        ASSERT_TRUE(driver->WaitUntilSaved(2s));
    }

    test::TempDir home;
    base::ProcessWriteLock folderLock;  // a test holds it to stand for another writer
    VirtualMouse mouse;
    HookedDesktop desktop;
    NoNotifier notifier;
    device::SteadyPlaybackClock clock;
    ChangeLog changes;
    std::unique_ptr<MouseDriver> driver;
    int exportCount = 0;
};

TEST_F(DriverApiTest, EachOperationTellsItsChangesWithNoLockHeld) {
    StartUp();
    using Change = DriverChange;
    constexpr auto User = ChangeOrigin::User;
    struct Case {
        const char* what;
        std::function<void(MouseDriver&)> act;
        std::vector<Change> told;
    };
    const Case cases[] = {
        {"select a profile",
         [](MouseDriver& d) { d.SelectProfile(3); },
         {{ChangeKind::Profile, User}}},
        {"replace the settings",
         [](MouseDriver& d) { d.ReplaceSettings(Profile(99)); },
         {{ChangeKind::Settings, User}}},
        {"edit the settings",
         [](MouseDriver& d) {
             d.EditSettings([](settings::DeviceSettings& s) { s.fireTime = 7; });
         },
         {{ChangeKind::Settings, User}}},
        {"replace the macros",
         [](MouseDriver& d) { d.SetUserMacros(Macros(2, 30)); },
         {{ChangeKind::Macros, User}}},
        {"record into a macro",
         [](MouseDriver& d) { d.StoreRecording(*d.StartRecording(1), macros::EmptyMacro()); },
         {{ChangeKind::Macros, User}, {ChangeKind::Macros, User}}},
        {"record past the macros in use (refused)",
         [](MouseDriver& d) { d.StartRecording(2); },
         {}},
        {"select the current macro (no change)", [](MouseDriver& d) { d.SelectMacro(1); }, {}},
        {"apply", [](MouseDriver& d) { d.Apply(); }, {{ChangeKind::Applied, User}}},
        {"switch the language",
         [](MouseDriver& d) { d.SwitchLanguage(kChinese); },
         {{ChangeKind::Language, User}, {ChangeKind::Macros, User}}},
        {"drop the edits not applied",
         [](MouseDriver& d) { d.DropUnappliedEdits(); },
         {{ChangeKind::Profile, User}}},
        {"loop while held",
         [](MouseDriver& d) { d.ToggleLoopWhileHeld(); },
         {{ChangeKind::Settings, User}, {ChangeKind::Macros, User}}},
        {"import a profile",
         [this](MouseDriver& d) { d.ImportProfile(Exported(Profile(5)), ImportTarget::Memory); },
         {{ChangeKind::Settings, User}}},
        {"save (nothing in memory changes)",
         [](MouseDriver& d) {
             d.SaveCurrentProfile();
             d.SaveUserMacros();
         },
         {}},
    };
    for (const Case& c : cases) {
        c.act(*driver);
        EXPECT_EQ(changes.Take(), c.told) << c.what;
    }
}

// Pick profile 3, edit it, Cancel: the applied profile 2 is shown again, number and values,
// so Save can only write profile 2's own values back.
TEST_F(DriverApiTest, CancelShowsTheAppliedProfileSoSaveWritesOnlyItsOwnValues) {
    StartUp();
    const settings::DeviceSettings applied = Saved(2);
    const std::string before = test::ReadBytes(Config());
    ASSERT_TRUE(driver->SelectProfile(3).ok());
    driver->EditSettings([](settings::DeviceSettings& s) { s.fireTime = 77; });

    EXPECT_TRUE(driver->DropUnappliedEdits().ok());
    EXPECT_EQ(driver->CurrentProfile(), 2);
    EXPECT_EQ(driver->Settings(), applied);
    EXPECT_EQ(test::ReadBytes(Config()), before) << "Config6 already holds the level in use";
    ASSERT_TRUE(driver->SaveCurrentProfile().ok());
    EXPECT_EQ(Saved(3).fireTime, 13) << "profile 3 untouched";
    EXPECT_EQ(Saved(2), applied);

    // A snapshot that cannot be written is said, and the edits are dropped all the same.
    driver->EditSettings([](settings::DeviceSettings& s) { s.fireTime = 78; });
    std::filesystem::permissions(
        Config(), std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    EXPECT_EQ(driver->DropUnappliedEdits().error, base::FileError::ReadOnly);
    EXPECT_EQ(driver->Settings(), applied);
}

// The mouse runs the applied profile 2 while profile 3 is shown: its DPI and rate switches
// go into profile 2, and its buttons do what profile 2 says.
TEST_F(DriverApiTest, TheMouseFollowsTheAppliedProfileWhileAnotherIsShown) {
    StartUp();
    ASSERT_TRUE(driver->SelectProfile(3).ok());
    driver->EditSettings([](settings::DeviceSettings& s) { s.buttonFunction[4] = 1; });
    changes.Take();

    PressSwitch(kDpiUpButton);
    PressSwitch(kRateButton);
    EXPECT_EQ(Saved(2).dpiLevel, 1);
    EXPECT_EQ(Saved(2).usbSpeed, settings::NextUsbSpeed(Profile(20).usbSpeed));
    EXPECT_EQ(Saved(3).dpiLevel, 0) << "the shown profile is not the mouse's";
    EXPECT_EQ(Saved(3).usbSpeed, Profile(13).usbSpeed);
    EXPECT_EQ(driver->Settings().dpiLevel, 0);
    EXPECT_EQ(driver->CurrentProfile(), 3);

    mouse.ClearRecords();
    ASSERT_TRUE(mouse.Press(kMacroButton));  // user macro 0 in profile 2, a left click in 3
    ASSERT_TRUE(mouse.WaitForRecords(2, 2s));
    const std::vector<Bytes> reports = mouse.FeatureReports();
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports[0][1], static_cast<std::uint8_t>(device::Command::Keys));
    EXPECT_EQ(reports[0][2], 4) << "profile 2's macro types A";
    ASSERT_TRUE(mouse.Release(kMacroButton));

    driver->DropUnappliedEdits();
    EXPECT_EQ(driver->Settings().dpiLevel, 1) << "Cancel shows the level the mouse runs";
    EXPECT_EQ(driver->Settings().usbSpeed, Saved(2).usbSpeed);
}

// A save of the mouse's own switch that fails is told once, and again only after one worked.
TEST_F(DriverApiTest, AFailedSaveOfTheMouseSwitchIsToldOnce) {
    StartUp();
    std::filesystem::permissions(
        Config(), std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    const DriverChange failed{ChangeKind::WriteFailed, ChangeOrigin::Mouse};
    const auto failedNotices = [&] {
        const std::vector<DriverChange> told = changes.Take();
        return std::count(told.begin(), told.end(), failed);
    };
    PressSwitch(kDpiUpButton);
    PressSwitch(kRateButton);
    EXPECT_EQ(failedNotices(), 1);
    const std::vector<base::FileResult> failures = driver->TakeWriteFailures();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].error, base::FileError::ReadOnly);
    EXPECT_EQ(failures[0].path, Config().string());
    EXPECT_TRUE(driver->TakeWriteFailures().empty());

    std::filesystem::permissions(Config(), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    PressSwitch(kRateButton);
    EXPECT_EQ(failedNotices(), 0) << "that save worked";
    std::filesystem::permissions(Config(), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    PressSwitch(kRateButton);
    EXPECT_EQ(failedNotices(), 1) << "a new failure after a save that worked";
}

// The mouse's switches are followed while another writer holds the folder's files: no press
// waits for the file. Once the files are free, the last values are what config.ini holds, and
// an exit saves what is still waiting.
TEST_F(DriverApiTest, SwitchesAreFollowedWhileTheFilesAreBusyAndTheLastOnesAreSaved) {
    StartUp();
    const DriverChange followed{ChangeKind::Settings, ChangeOrigin::Mouse};
    const auto pressWhileBusy = [&](std::uint8_t button) {
        const std::ptrdiff_t before = changes.Count(followed);
        ASSERT_TRUE(mouse.Press(button));
        ASSERT_TRUE(changes.WaitFor(followed, before + 1));
        ASSERT_TRUE(driver->WaitUntilIdle(2s));
    };
    const std::uint8_t startSpeed = driver->Settings().usbSpeed;
    {
        std::lock_guard busy(folderLock);
        for (int i = 0; i < 5; ++i)
            pressWhileBusy(kRateButton);
        pressWhileBusy(kDpiUpButton);
        pressWhileBusy(kDpiUpButton);
        EXPECT_FALSE(driver->WaitUntilSaved(0ms)) << "the saves wait for the files";
    }
    std::uint8_t expectedSpeed = startSpeed;
    for (int i = 0; i < 5; ++i)
        expectedSpeed = settings::NextUsbSpeed(expectedSpeed);
    EXPECT_EQ(driver->Settings().usbSpeed, expectedSpeed);
    EXPECT_EQ(driver->Settings().dpiLevel, 2);
    ASSERT_TRUE(driver->WaitUntilSaved(2s));
    EXPECT_EQ(Saved(2).usbSpeed, expectedSpeed);
    EXPECT_EQ(Saved(2).dpiLevel, 2);

    // A switch still waiting for the files when the program exits is saved by the exit.
    {
        std::unique_lock busy(folderLock);
        pressWhileBusy(kRateButton);
        std::thread exiting([&] { driver->ExitDriver(); });
        busy.unlock();
        exiting.join();
    }
    EXPECT_EQ(Saved(2).usbSpeed, settings::NextUsbSpeed(expectedSpeed));
    const std::vector<Bytes> reports = mouse.FeatureReports();
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back()[1], static_cast<std::uint8_t>(device::Command::Close));
}

// Looping while held and the current macro's repeat count never both stay on.
TEST_F(DriverApiTest, LoopWhileHeldAndRepeatModeExcludeEachOther) {
    StartUp();
    const auto state = [&] {
        const macros::UserMacroTable table = driver->UserMacros();
        return std::pair{
            driver->Settings().macroMode2,
            int{table.records[static_cast<std::size_t>(table.currentMacro)].repeatMode}};
    };
    ASSERT_EQ(state(), (std::pair{0, 1})) << "the fixture's macro repeats";
    driver->ToggleLoopWhileHeld();
    EXPECT_EQ(state(), (std::pair{1, 0}));
    driver->ToggleRepeatMode();
    EXPECT_EQ(state(), (std::pair{0, 1}));
    driver->ToggleRepeatMode();
    EXPECT_EQ(state(), (std::pair{0, 0}));
    driver->ToggleLoopWhileHeld();
    EXPECT_EQ(state(), (std::pair{1, 0}));
    driver->ToggleLoopWhileHeld();
    EXPECT_EQ(state(), (std::pair{0, 0}));
    EXPECT_EQ(Saved(2).macroMode2, 0) << "memory only";
}

// The macro page's actions edit only macros in use, tell Macros only when something changed,
// and only the save writes the language's macro file.
TEST_F(DriverApiTest, MacroPageActionsTouchOnlyMacrosInUse) {
    StartUp();
    const DriverChange macrosChanged{ChangeKind::Macros, ChangeOrigin::User};
    const std::string fileBefore = test::ReadBytes(home / "Macro_EN.dat");
    using Edit = MouseDriver::StepEdit;

    EXPECT_EQ(driver->InsertStep(0, 1, macros::kCodeRightButton, macros::kActionUp), Edit::Done);
    EXPECT_EQ(driver->SetStepDelay(0, 1, 700), Edit::Done);
    EXPECT_EQ(driver->DeleteStep(0, 0), Edit::Done);
    EXPECT_EQ(changes.Take(), (std::vector<DriverChange>(3, macrosChanged)));
    macros::MacroRecord m = driver->UserMacros().records[0];
    ASSERT_EQ(m.stepCount, 2);
    EXPECT_EQ(m.keys[0], (macros::MacroKey{macros::kCodeRightButton, macros::kActionUp}));
    EXPECT_EQ(macros::StepDelay(m, 0), 700);

    // Macro 1 is not in use (the fixture has one): nothing is touched or told.
    const macros::UserMacroTable before = driver->UserMacros();
    EXPECT_EQ(driver->InsertStep(1, 0, macros::kCodeLeftButton, macros::kActionDown),
              Edit::NoMacro);
    EXPECT_EQ(driver->SetStepDelay(1, 0, 5), Edit::NoMacro);
    EXPECT_EQ(driver->DeleteStep(-1, 0), Edit::NoMacro);
    EXPECT_EQ(driver->SetStepDelay(0, 9, 5), Edit::NoStep);
    EXPECT_FALSE(driver->DeleteMacro(4));
    EXPECT_FALSE(driver->SelectMacro(1));
    EXPECT_EQ(driver->UserMacros().records, before.records);
    EXPECT_TRUE(changes.Take().empty());
    EXPECT_EQ(test::ReadBytes(home / "Macro_EN.dat"), fileBefore) << "memory only";

    EXPECT_EQ(driver->NewMacro(u"second"), macros::NewMacroOutcome::Created);
    EXPECT_EQ(driver->UserMacros().currentMacro, 1);
    EXPECT_TRUE(driver->SaveMacroSettings(9).ok());
    macros::UserMacroTable saved;
    base::SilentNotifier quiet;
    ASSERT_TRUE(
        macros::LoadUserMacros(home / "Macro_EN.dat", saved, quiet, base::Language::English).ok());
    EXPECT_EQ(saved.macroCount, 2);
    EXPECT_EQ(macros::RepeatCount(saved.records[1]), 9);
    EXPECT_EQ(saved.records[0].stepCount, 2);

    EXPECT_TRUE(driver->DeleteMacro(0));
    EXPECT_TRUE(driver->DeleteMacro(0));
    EXPECT_EQ(driver->UserMacros().macroCount, 0);
    // With no macro the save still writes the (empty) table and sets no record's count.
    const macros::MacroRecord freed = driver->UserMacros().records[0];
    EXPECT_TRUE(driver->SaveMacroSettings(77).ok());
    EXPECT_EQ(driver->UserMacros().records[0], freed);
}

// The window's import changes memory only; the tool's also stores it. A source that cannot
// be used changes nothing.
TEST_F(DriverApiTest, ImportsGoToMemoryOrAlsoToTheFiles) {
    StartUp();
    const std::filesystem::path profile = Exported(Profile(55));
    const std::filesystem::path macroFile = home / "import.dat";
    macros::SaveUserMacros(macroFile, Macros(3, 30));

    ImportResult r = driver->ImportProfile(profile, ImportTarget::Memory);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(driver->Settings().fireTime, 55);
    EXPECT_EQ(Saved(2).fireTime, 20);
    r = driver->ImportMacros(macroFile, ImportTarget::Memory);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(driver->UserMacros().macroCount, 3);
    EXPECT_EQ(driver->UserMacros().currentMacroFile, home / "Macro_EN.dat");

    driver->ImportProfile(Exported(Profile(66)), ImportTarget::Files);
    EXPECT_EQ(Saved(2).fireTime, 66);
    EXPECT_EQ(driver->CurrentProfile(), 2);
    driver->ImportMacros(macroFile, ImportTarget::Files);
    macros::UserMacroTable saved;
    NoNotifier quiet;
    macros::LoadUserMacros(home / "Macro_EN.dat", saved, quiet, kEnglish);
    EXPECT_EQ(saved.macroCount, 3);

    const std::string before = test::ReadBytes(Config());
    for (const ImportTarget target : {ImportTarget::Memory, ImportTarget::Files}) {
        r = driver->ImportProfile(Config(), target);  // no [Config7] in it
        EXPECT_EQ(r.read.error, base::FileError::NothingFound);
        r = driver->ImportMacros(home / "none.dat", target);
        EXPECT_EQ(r.read.error, base::FileError::NotFound);
    }
    EXPECT_EQ(driver->Settings().fireTime, 66);
    EXPECT_EQ(driver->UserMacros().macroCount, 3);
    EXPECT_EQ(test::ReadBytes(Config()), before);
}

TEST_F(DriverApiTest, TheMouseOwnSwitchIsToldAndAnImpossibleLevelIgnored) {
    StartUp();
    SwitchDpiUp(1);
    EXPECT_EQ(Saved(2).dpiLevel, 1);

    // A report claiming level 7 for the DPI button: nothing followed, told or saved.
    changes.Take();
    const std::string before = test::ReadBytes(Config());
    ASSERT_TRUE(mouse.EmitInput(Bytes{6, kDpiUpCode, 7, 0, 0, 0, 0, 0}));
    std::this_thread::sleep_for(50ms);  // the press reaches the engine
    ASSERT_TRUE(driver->WaitUntilIdle(2s));
    EXPECT_EQ(driver->Settings().dpiLevel, 1);
    EXPECT_EQ(test::ReadBytes(Config()), before);
    EXPECT_TRUE(changes.Take().empty());
}

TEST_F(DriverApiTest, AStaleCopyIsNotCommittedAndEditSettingsRedoesTheEdit) {
    StartUp();
    SettingsCopy copy = driver->SettingsForEdit();
    copy.settings.fireTime = 99;
    SwitchDpiUp(1);  // the mouse changes the live settings meanwhile
    EXPECT_FALSE(driver->CommitSettings(copy));
    EXPECT_EQ(driver->Settings().fireTime, 20) << "nothing stored";

    int runs = 0;
    std::optional<SettingsCopy> stale = driver->SettingsForEdit();
    driver->EditSettings([&](settings::DeviceSettings& s) {
        if (runs++ == 0) driver->ReplaceSettings(driver->Settings());  // a change meanwhile
        s.fireTime = 99;
    });
    EXPECT_EQ(runs, 2) << "run again on a fresh copy";
    EXPECT_EQ(driver->Settings().fireTime, 99);
    EXPECT_EQ(driver->Settings().dpiLevel, 1) << "the mirrored switch survives the edit";
    EXPECT_FALSE(driver->CommitSettings(*stale));
}

// The mouse's DPI switch arrives while an apply is between its sends: the switch is mirrored
// and saved at once, and the apply's own save of the profile must not roll it back.
TEST_F(DriverApiTest, ADpiSwitchMirroredDuringAnApplyWinsInTheFile) {
    StartUp();
    desktop.duringApply = [&] {
        SwitchDpiUp(1);
        ASSERT_EQ(Saved(2).dpiLevel, 1) << "the mirror saved before the apply's write";
    };
    driver->Apply();
    EXPECT_FALSE(desktop.duringApply) << "the hook ran";
    EXPECT_EQ(driver->Settings().dpiLevel, 1);
    EXPECT_EQ(Saved(2).dpiLevel, 1);
    EXPECT_EQ(Saved(2).fireTime, 20) << "the rest is the applied profile";
}

TEST_F(DriverApiTest, AnUnplugIsToldOnceWithOrWithoutHotplugEvents) {
    for (const bool announce : {true, false}) {
        SCOPED_TRACE(announce ? "hot-plug event and dead read" : "dead read only");
        if (!announce) {
            mouse.Plug();
            ASSERT_TRUE(changes.WaitFor({ChangeKind::MouseArrived, ChangeOrigin::Mouse}));
            EXPECT_TRUE(driver->Status().present);
        } else {
            StartUp();
        }
        changes.Take();
        mouse.Unplug(announce);
        ASSERT_TRUE(changes.WaitFor({ChangeKind::MouseRemoved, ChangeOrigin::Mouse}));
        std::this_thread::sleep_for(50ms);  // a second notice would come now
        EXPECT_EQ(changes.Take(),
                  (std::vector<DriverChange>{{ChangeKind::MouseRemoved, ChangeOrigin::Mouse}}));
        EXPECT_FALSE(driver->Status().present);
    }
}

TEST_F(DriverApiTest, ExitStopsAPlayingMacroAndReleasesBeforeClosing) {
    StartUp();
    mouse.ClearRecords();
    ASSERT_TRUE(mouse.Press(kMacroButton));
    ASSERT_TRUE(mouse.WaitForRecords(2, 2s));  // the press and the first key down
    driver->ExitDriver();

    const std::vector<Bytes> reports = mouse.FeatureReports();
    ASSERT_GE(reports.size(), 4u);
    const auto command = [](const Bytes& r) { return static_cast<device::Command>(r[1]); };
    const std::size_t n = reports.size();
    EXPECT_EQ(command(reports[0]), device::Command::Keys);
    EXPECT_EQ(reports[0][2], 4) << "key A held by the macro";
    EXPECT_EQ(command(reports[n - 3]), device::Command::MouseButtons);
    EXPECT_EQ(reports[n - 3][3], 0xFF) << "every button released";
    EXPECT_EQ(reports[n - 2], (Bytes{7, 0x15, 0, 0, 0, 0, 0, 0})) << "every key released";
    EXPECT_EQ(command(reports[n - 1]), device::Command::Close) << "the close goes out last";
}

TEST_F(DriverApiTest, SwitchLanguageReloadsTheMacrosAndKeepsTheEditedSettings) {
    StartUp();
    driver->EditSettings([](settings::DeviceSettings& s) { s.fireTime = 77; });
    const LanguageResult result = driver->SwitchLanguage(kChinese);
    EXPECT_TRUE(result.written.ok());
    EXPECT_TRUE(result.macros.ok());
    EXPECT_EQ(driver->Language(), kChinese);
    EXPECT_EQ(settings::ReadLanguage(Config()), kChinese);
    EXPECT_EQ(driver->Settings().fireTime, 77) << "the edit stays in memory";
    EXPECT_EQ(Saved(2).fireTime, 20) << "and is not saved";
    EXPECT_EQ(driver->UserMacros().macroCount, 2);
    EXPECT_EQ(driver->UserMacros().currentMacroFile, home / "Macro_CN.dat");

    // A macro file that cannot be read keeps the macros and the file they belong to.
    std::filesystem::remove(home / "Macro_EN.dat");
    std::filesystem::create_directories(home / "Macro_EN.dat");
    const LanguageResult unreadable = driver->SwitchLanguage(kEnglish);
    EXPECT_EQ(unreadable.macros.error, base::FileError::ReadFailed);
    EXPECT_EQ(driver->Language(), kEnglish);
    EXPECT_EQ(driver->UserMacros().macroCount, 2);
    EXPECT_EQ(driver->UserMacros().currentMacroFile, home / "Macro_CN.dat");
}

TEST_F(DriverApiTest, ResetToDefaultsRebuildsProfilesAndMacrosThenApplies) {
    StartUp();
    settings::DeviceSettings edited = Profile(33);
    edited.macroMode2 = 1;
    driver->ReplaceSettings(edited);
    changes.Take();
    mouse.ClearRecords();

    const ResetResult result = driver->ResetToDefaults();
    EXPECT_TRUE(result.profiles.ok());
    EXPECT_TRUE(result.macros.ok());
    EXPECT_EQ(result.apply.reportsSent, kApplyReportCount);

    EXPECT_EQ(Saved(1), settings::DefaultSettings(1)) << "built-in defaults, macroMode2 kept";
    EXPECT_EQ(Saved(2).fireTime, 102);
    EXPECT_EQ(Saved(5).fireTime, 205) << "the English factory profile 5";
    EXPECT_EQ(driver->Settings(), Saved(2)) << "the current profile reloaded";
    EXPECT_EQ(driver->UserMacros().macroCount, 3);
    macros::UserMacroTable saved;
    NoNotifier quiet;
    macros::LoadUserMacros(home / "Macro_EN.dat", saved, quiet, kEnglish);
    EXPECT_EQ(saved.macroCount, 3) << "the defaults saved as the user macros";
    EXPECT_EQ(mouse.FeatureReports().size(), static_cast<std::size_t>(kApplyReportCount));
    EXPECT_EQ(changes.Take(),
              (std::vector<DriverChange>{{ChangeKind::Settings, ChangeOrigin::User},
                                         {ChangeKind::Macros, ChangeOrigin::User},
                                         {ChangeKind::Applied, ChangeOrigin::User}}));
}

// A recording lands in its own macro only, which becomes the current one. Whatever replaces
// the macros while it runs ends it, so its steps never go into the macro that holds its
// index by then.
TEST_F(DriverApiTest, ARecordingLandsInItsOwnMacroOrNowhere) {
    StartUp();
    driver->SetUserMacros(Macros(3, 30));
    macros::MacroRecord recorded = macros::EmptyMacro();
    recorded.keys[0] = {4, macros::kActionDown};
    recorded.stepCount = 1;

    for (int refused : {-1, 3, macros::kUserMacroCapacity})
        EXPECT_FALSE(driver->StartRecording(refused)) << refused;
    EXPECT_EQ(driver->UserMacros().records, Macros(3, 30).records);

    const auto ticket = driver->StartRecording(1);
    ASSERT_TRUE(ticket);
    EXPECT_EQ(driver->UserMacros().records[1], macros::RecordingStart(Macros(3, 30).records[1]));
    EXPECT_FALSE(driver->DeleteMacro(0)) << "the later macros would move under the recording";
    EXPECT_EQ(driver->NewMacro(u"added"), macros::NewMacroOutcome::Created);
    EXPECT_TRUE(driver->SelectMacro(0));
    EXPECT_TRUE(driver->RecordingRuns(*ticket)) << "nothing moved";
    ASSERT_TRUE(driver->StoreRecording(*ticket, recorded));
    EXPECT_FALSE(driver->StoreRecording(*ticket, recorded)) << "a recording is stored once";
    macros::UserMacroTable expected = Macros(3, 30);
    expected.records[1] = recorded;
    const macros::UserMacroTable table = driver->UserMacros();
    EXPECT_TRUE(
        std::equal(table.records.begin(), table.records.begin() + 3, expected.records.begin()));
    EXPECT_EQ(table.currentMacro, 1);

    const std::filesystem::path imported = home / "import.dat";
    macros::SaveUserMacros(imported, Macros(3, 60));
    const struct {
        const char* what;
        std::function<void()> replace;
    } cases[] = {
        {"the tool's import", [&] { driver->ImportMacros(imported, ImportTarget::Files); }},
        {"the window's import", [&] { driver->ImportMacros(imported, ImportTarget::Memory); }},
        {"a table set as a whole", [&] { driver->SetUserMacros(Macros(3, 60)); }},
        {"another recording", [&] { driver->StartRecording(0); }},
        {"a reset", [&] { driver->ResetToDefaults(); }},
        {"the files read again", [&] { driver->LoadState(); }},
        {"the language switch", [&] { driver->SwitchLanguage(kChinese); }},
    };
    for (const auto& c : cases) {
        driver->SetUserMacros(Macros(3, 30));
        const auto running = driver->StartRecording(1);
        ASSERT_TRUE(running) << c.what;
        c.replace();
        const macros::MacroRecord holder = driver->UserMacros().records[1];
        EXPECT_FALSE(driver->RecordingRuns(*running)) << c.what;
        EXPECT_FALSE(driver->StoreRecording(*running, recorded)) << c.what;
        EXPECT_EQ(driver->UserMacros().records[1], holder) << c.what;
    }
}

// An export writes the macros as they are once the folder's lock is held, never while
// another writer holds it.
TEST_F(DriverApiTest, AnExportOfTheMacrosWaitsForTheFolder) {
    StartUp();
    const std::filesystem::path file = home / "exported.dat";
    base::FileResult result;
    int exported = 0;
    {
        std::unique_lock busy(folderLock);
        std::thread exporting([&] { result = driver->ExportMacros(file, &exported); });
        std::this_thread::sleep_for(50ms);
        EXPECT_FALSE(std::filesystem::exists(file));
        driver->SetUserMacros(Macros(3, 30));
        busy.unlock();
        exporting.join();
    }
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(exported, 3);
    macros::UserMacroTable written;
    NoNotifier quiet;
    ASSERT_TRUE(macros::LoadUserMacros(file, written, quiet, kEnglish).ok());
    EXPECT_EQ(written.macroCount, 3);
    EXPECT_EQ(written.records[2], Macros(3, 30).records[2]);

    // A file that cannot be written is named.
    result = driver->ExportMacros(home / "no-folder" / "x.dat");
    EXPECT_FALSE(result.ok());
    EXPECT_NE(result.path.find("x.dat"), std::string::npos) << result.path;
}

// The tool's set changes the profile the mouse runs, where it is stored and on the mouse:
// the shown profile's edits, saved or not, are neither saved nor sent, and no profile
// becomes current or applied.
TEST_F(DriverApiTest, EditingTheAppliedProfileLeavesTheShownEditsWhereTheyAre) {
    StartUp();
    const auto setK6 = [](settings::DeviceSettings& s) {
        s.buttonFunction[6] = 24;
        return true;
    };
    settings::DeviceSettings sent = Profile(20);
    sent.buttonFunction[6] = 24;

    // Another profile shown, with an edit not saved.
    ASSERT_TRUE(driver->SelectProfile(3).ok());
    driver->EditSettings([](settings::DeviceSettings& s) { s.fireTime = 77; });
    changes.Take();
    mouse.ClearRecords();
    ProfileEditResult result = driver->EditStoredProfile(2, setK6, MouseDriver::Send::IfApplied);
    EXPECT_FALSE(result.refused);
    EXPECT_TRUE(result.saved.ok());
    EXPECT_TRUE(result.sent);
    EXPECT_EQ(result.apply.reportsSent, kApplyReportCount);
    EXPECT_EQ(mouse.FeatureReports().size(), static_cast<std::size_t>(kApplyReportCount));
    EXPECT_EQ(Saved(2), sent);
    EXPECT_EQ(Saved(settings::kAppliedProfile), sent);
    EXPECT_EQ(settings::ReadCurrentProfile(Config()), 2) << "the mouse keeps its profile";
    EXPECT_EQ(driver->AppliedProfile(), 2);
    EXPECT_EQ(driver->CurrentProfile(), 3);
    EXPECT_EQ(driver->Settings().fireTime, 77);
    EXPECT_EQ(driver->Settings().buttonFunction[6], 14);
    EXPECT_EQ(Saved(3), Profile(13)) << "the shown edit is not saved";
    EXPECT_EQ(changes.Take(),
              (std::vector<DriverChange>{{ChangeKind::Applied, ChangeOrigin::User}}));
    EXPECT_TRUE(driver->TakeSnapshot().UnsavedEdits());

    // The applied profile shown, with an edit not saved: the set field changes there too,
    // the edit stays unsaved and unsent.
    driver->DropUnappliedEdits();
    driver->EditSettings([](settings::DeviceSettings& s) { s.fireTime = 55; });
    changes.Take();
    mouse.ClearRecords();
    result = driver->EditStoredProfile(
        2,
        [](settings::DeviceSettings& s) {
            s.ledStatus = 3;
            return true;
        },
        MouseDriver::Send::IfApplied);
    sent.ledStatus = 3;
    EXPECT_EQ(Saved(2), sent);
    EXPECT_EQ(Saved(settings::kAppliedProfile), sent) << "fire time 20 went out, not 55";
    EXPECT_EQ(mouse.FeatureReports().size(), static_cast<std::size_t>(kApplyReportCount));
    EXPECT_EQ(driver->Settings().ledStatus, 3);
    EXPECT_EQ(driver->Settings().fireTime, 55);
    const DriverSnapshot shown = driver->TakeSnapshot();
    EXPECT_EQ(shown.saved, sent);
    EXPECT_TRUE(shown.UnsavedEdits());
    EXPECT_EQ(changes.Take(),
              (std::vector<DriverChange>{{ChangeKind::Settings, ChangeOrigin::User},
                                         {ChangeKind::Applied, ChangeOrigin::User}}));

    // Refused by one copy: nothing changes anywhere. Never: stored, not sent.
    const std::string before = test::ReadBytes(Config());
    mouse.ClearRecords();
    int copies = 0;
    result = driver->EditStoredProfile(
        2, [&copies](settings::DeviceSettings&) { return ++copies < 2; },
        MouseDriver::Send::IfApplied);
    EXPECT_TRUE(result.refused);
    EXPECT_EQ(test::ReadBytes(Config()), before);
    EXPECT_EQ(driver->Settings().ledStatus, 3);
    EXPECT_TRUE(mouse.FeatureReports().empty());
    result = driver->EditStoredProfile(
        2,
        [](settings::DeviceSettings& s) {
            s.wheelStatus = 1;
            return true;
        },
        MouseDriver::Send::Never);
    EXPECT_FALSE(result.sent);
    EXPECT_EQ(Saved(2).wheelStatus, 1);
    EXPECT_EQ(Saved(settings::kAppliedProfile), sent);
    EXPECT_TRUE(mouse.FeatureReports().empty());
}

// The window's mark of unsaved edits: the current profile as saved follows every load,
// save, apply, import, reset and the mouse's own switches.
TEST_F(DriverApiTest, TheSavedStateFollowsEveryWayTheCurrentProfileReachesTheFile) {
    StartUp();
    const auto edit = [](MouseDriver& d) {
        d.EditSettings([](settings::DeviceSettings& s) { ++s.fireTime; });
    };
    struct Step {
        const char* what;
        std::function<void(MouseDriver&)> act;
        bool unsaved;
    };
    const Step steps[] = {
        {"loaded", [](MouseDriver&) {}, false},
        {"edited", edit, true},
        {"saved", [](MouseDriver& d) { d.SaveCurrentProfile(); }, false},
        {"edited again", edit, true},
        {"applied", [](MouseDriver& d) { d.Apply(); }, false},
        {"the mouse's DPI switch is saved by itself", [this](MouseDriver&) { SwitchDpiUp(1); },
         false},
        {"another profile picked", [](MouseDriver& d) { d.SelectProfile(3); }, false},
        {"edited", edit, true},
        {"picked again: the edit dropped", [](MouseDriver& d) { d.SelectProfile(3); }, false},
        {"imported into memory",
         [this](MouseDriver& d) { d.ImportProfile(Exported(Profile(44)), ImportTarget::Memory); },
         true},
        {"imported into the file",
         [this](MouseDriver& d) { d.ImportProfile(Exported(Profile(45)), ImportTarget::Files); },
         false},
        {"edited", edit, true},
        {"Cancel: the applied profile, as the mouse runs it",
         [](MouseDriver& d) { d.DropUnappliedEdits(); }, false},
        {"loop while held", [](MouseDriver& d) { d.ToggleLoopWhileHeld(); }, true},
        {"the language keeps the edits", [](MouseDriver& d) { d.SwitchLanguage(kChinese); }, true},
        {"reset", [](MouseDriver& d) { d.ResetToDefaults(); }, false},
        // Profile 2 saved but not applied: Cancel shows what the mouse runs, which is not
        // what is saved.
        {"edited", edit, true},
        {"saved, not applied", [](MouseDriver& d) { d.SaveCurrentProfile(); }, false},
        {"Cancel", [](MouseDriver& d) { d.DropUnappliedEdits(); }, true},
    };
    for (const Step& step : steps) {
        step.act(*driver);
        const DriverSnapshot snapshot = driver->TakeSnapshot();
        EXPECT_EQ(snapshot.UnsavedEdits(), step.unsaved) << step.what;
        EXPECT_EQ(snapshot.appliedProfile, 2) << step.what;
    }
}

}  // namespace
}  // namespace trq::driver
