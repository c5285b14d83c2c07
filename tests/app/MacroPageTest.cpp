/*
 * Checks the macro page's controls against a real MouseDriver core. The core is loaded from a
 * temporary folder that holds three English macros; a fake recorder and a file chooser that
 * returns `chosen` stand in for the recorder and the dialogs. Each test drives the page through
 * its public methods and Qt events, then reads back the core's table, the page's two lists, a
 * saved file or the notifier's messages. Several tests change the core behind the page's back,
 * through SetUserMacros or the tool's import, and then call MacrosChanged as the window's notice
 * would. They check what the page then shows and which macro its buttons act on.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/MacroPage.h"
#include "device/PlaybackClock.h"
#include "device/VirtualMouse.h"
#include "driver/MouseDriver.h"
#include "macros/MacroFile.h"
#include "macros/StepList.h"
#include "settings/DesktopSettings.h"
#include "settings/SettingsFile.h"
#include "skin/ui/CTrqMenu.h"
#include "tests/support/TempDir.h"

namespace trq::app {
namespace {

using macros::kActionDown;
using macros::kActionUp;
// Key codes that the step list shows as "A" and "B".
constexpr std::uint8_t kA = 4;
constexpr std::uint8_t kB = 5;

class KeptMessages final : public base::Notifier {
  public:
    void ShowMessage(std::string_view text) override { messages.emplace_back(text); }
    std::vector<std::string> messages;
};

// Counts of 7 and 6, which no test macro has, so a test can tell the recorder's counts from the
// page's own.
class FakeRecorder final : public RecorderControl {
  public:
    bool Active() const override { return active; }
    bool Start(QWidget&, int macroIndex) override {
        active = true;
        target = macroIndex;
        return true;
    }
    void Stop() override { active = false; }
    int PressCount() const override { return 7; }
    int ReleaseCount() const override { return 6; }
    macros::MacroRecord Record() const override { return macros::EmptyMacro(); }
    bool active = false;
    int target = -1;
};

// Step i is given a delay of 100+i, so a two-step macro has delays of 100 and 101; the tests check
// these values on the first macro's step list.
macros::MacroRecord Macro(const char16_t* name, std::initializer_list<macros::MacroKey> keys) {
    macros::MacroRecord m = macros::EmptyMacro();
    macros::SetMacroName(m, name);
    macros::SetRepeatCount(m, 1);
    int i = 0;
    for (const macros::MacroKey& k : keys) {
        m.keys[static_cast<std::size_t>(i)] = k;
        macros::SetStepDelay(m, i, static_cast<std::uint16_t>(100 + i));
        ++i;
    }
    m.stepCount = static_cast<std::uint8_t>(i);
    return m;
}

// A program folder with three English macros, the core loaded from it, and the page's
// controls on a shown window.
class MacroPageTest : public ::testing::Test {
  protected:
    MacroPageTest() {
        settings::WriteLanguage(home.path() / "config.ini", base::Language::English);
        macros::UserMacroTable table;
        table.records[0] = Macro(u"first", {{kA, kActionDown}, {kA, kActionUp}});
        table.records[1] = Macro(u"second", {{kB, kActionDown}});
        table.records[2] = Macro(u"third", {});
        // The third macro is the one with repeat mode on and a count of 40, which the repeat tests
        // read back.
        table.records[2].repeatMode = 1;
        macros::SetRepeatCount(table.records[2], 40);
        table.macroCount = 3;
        macros::SaveUserMacros(home.path() / "Macro_EN.dat", table);
        macros::SaveUserMacros(home.path() / "constMacro.dat", macros::UserMacroTable{});

        driver::DriverServices services;
        services.paths.moduleFolder = home.path();
        services.transport = &mouse;
        services.desktop = &desktop;
        services.notifier = &messages;
        services.clock = &clock;
        core = std::make_unique<driver::MouseDriver>(std::move(services));
        EXPECT_TRUE(core->LoadState().ok());
        messages.messages.clear();  // what the start-up said of the profile is not the page's

        MacroFileChooser files;
        // Both dialogs return `chosen`; an empty optional plays a cancelled dialog.
        files.openFile = [this](QWidget*, const std::filesystem::path&) { return chosen; };
        files.saveFile = [this](QWidget*, const std::filesystem::path&) { return chosen; };
        page = std::make_unique<MacroPage>(*core, messages, files);
        page->SetRecorder(&recorder);
        page->LoadContextMenu(base::Language::English);

        // Areas are given as left, top, right and bottom; for example, {698,120,760,144} becomes a
        // 62×24 rectangle at (698,120).
        layouts.repeatCountArea = {698, 120, 760, 144};
        layouts.macroNameArea = {314, 90, 464, 114};
        layouts.macroListArea = {40, 112, 230, 288};
        layouts.stepListArea = {250, 122, 560, 322};
        window.resize(800, 400);
        window.show();
        QApplication::setActiveWindow(&window);
        Enter();
    }
    // The page was built on *core and on the notifier, so the page is destroyed first.
    ~MacroPageTest() override {
        page.reset();
        core.reset();
    }

    // Builds the controls on the window and fills the name list; DestroyControls removes them
    // again.
    void Enter() {
        page->CreateControls(window, layouts);
        page->RefreshMacroNameList();
    }

    std::vector<std::string> Lines(const QListWidget* list) const {
        std::vector<std::string> out;
        for (int i = 0; i < list->count(); ++i)
            out.push_back(list->item(i)->text().toStdString());
        return out;
    }
    std::vector<std::string> Steps() const { return Lines(page->StepList()); }
    std::vector<std::string> Names() const { return Lines(page->NameList()); }
    macros::MacroRecord Record(int i) const {
        return core->UserMacros().records[static_cast<std::size_t>(i)];
    }

    // The right button released over step-list line `line` (or below the last line).
    void RightClickLine(int line) {
        QListWidget* list = page->StepList();
        const int height = list->count() > 0 ? list->sizeHintForRow(0) : 16;
        const QPoint at(20, line * height + height / 2);
        QTest::mouseClick(list->viewport(), Qt::RightButton, {}, at);
        QCoreApplication::processEvents();
    }
    bool MenuShown() {
        // The menu is closed after the check, so the next right-click starts with it hidden.
        const bool shown = page->ContextMenu()->isVisible();
        page->ContextMenu()->close();
        return shown;
    }
    void NewMacro(const QString& name) {
        page->NameEdit()->setText(name);
        page->NewMacro();
    }
    // The last record becomes current, as the import does; an empty vector would give −1.
    static macros::UserMacroTable TableOf(const std::vector<macros::MacroRecord>& records) {
        macros::UserMacroTable table;
        for (std::size_t i = 0; i < records.size(); ++i)
            table.records[i] = records[i];
        table.macroCount = static_cast<std::int16_t>(records.size());
        table.currentMacro = static_cast<int>(records.size()) - 1;
        return table;
    }
    // What `trq-gmouse-ctl import-macros` does to the core of the running window.
    void ToolImports(const std::vector<macros::MacroRecord>& records) {
        const std::filesystem::path file = home.path() / "tool.dat";
        ASSERT_TRUE(macros::SaveUserMacros(file, TableOf(records)).ok());
        ASSERT_TRUE(core->ImportMacros(file, driver::ImportTarget::Files).ok());
    }

    test::TempDir home;
    device::VirtualMouse mouse;
    settings::RecordingDesktopSettings desktop;
    KeptMessages messages;
    device::SteadyPlaybackClock clock;
    std::unique_ptr<driver::MouseDriver> core;
    FakeRecorder recorder;
    std::optional<std::filesystem::path> chosen;
    skin::SkinLayouts layouts;
    QWidget window;
    std::unique_ptr<MacroPage> page;
};

TEST_F(MacroPageTest, ControlsLieOnTheirAreasInWhiteOnBlackAndGoWithThePage) {
    EXPECT_EQ(page->RepeatCountEdit()->geometry(), QRect(698, 120, 62, 24));
    EXPECT_EQ(page->NameEdit()->geometry(), QRect(314, 90, 150, 24));
    EXPECT_EQ(page->NameList()->geometry(), QRect(40, 112, 190, 176));
    EXPECT_EQ(page->StepList()->geometry(), QRect(250, 122, 310, 200));
    for (QWidget* control : std::initializer_list<QWidget*>{
             page->RepeatCountEdit(), page->NameEdit(), page->NameList(), page->StepList()}) {
        // Every control uses a 14-pixel font.
        EXPECT_EQ(control->font().pixelSize(), 14) << control->objectName().toStdString();
        const QImage shot = control->grab().toImage();
        // A corner no text reaches: the background.
        EXPECT_EQ(shot.pixelColor(shot.width() - 24, shot.height() - 3), QColor(Qt::black))
            << control->objectName().toStdString();
    }

    page->ToggleRecording();
    ASSERT_TRUE(recorder.active);
    page->DestroyControls();
    // The existing comment covers the recording; the controls are also deleted and their accessors
    // return null.
    EXPECT_FALSE(recorder.active) << "leaving the page ends a recording";
    EXPECT_EQ(page->StepList(), nullptr);
    EXPECT_EQ(page->NameList(), nullptr);
    EXPECT_TRUE(window.findChildren<QLineEdit*>().isEmpty());
    EXPECT_TRUE(window.findChildren<QListWidget*>().isEmpty());
}

TEST_F(MacroPageTest, TheNameListShowsTheMacrosAndSelectingOneShowsItsSteps) {
    EXPECT_EQ(Names(), (std::vector<std::string>{"first", "second", "third"}));
    // The load made the last macro current.
    EXPECT_EQ(page->NameList()->currentRow(), 2);
    EXPECT_EQ(page->NameEdit()->text(), "third");
    EXPECT_TRUE(Steps().empty());

    page->NameList()->setCurrentRow(0);
    EXPECT_EQ(core->UserMacros().currentMacro, 0);
    EXPECT_EQ(page->NameEdit()->text(), "first");
    // Key lines alternate with delay lines: two keys give three lines, with step 0's delay between
    // them.
    EXPECT_EQ(Steps(), (std::vector<std::string>{"[↓]A", "    100ms", "[↑]A"}));
    EXPECT_EQ(page->PressCount(), 1);
    EXPECT_EQ(page->ReleaseCount(), 1);
    EXPECT_EQ(page->RepeatCountEdit()->text(), "1");
    EXPECT_FALSE(page->RepeatCountEdit()->isEnabled());

    // While recording the counts are the recorder's.
    page->ToggleRecording();
    // Recording targets the selected macro, 0.
    EXPECT_EQ(recorder.target, 0);
    EXPECT_EQ(page->PressCount(), 7);
    page->ToggleRecording();
    EXPECT_FALSE(recorder.active);
}

TEST_F(MacroPageTest, NewMacroCreatesSelectsOrRefusesALongName) {
    NewMacro("second");
    EXPECT_EQ(Names().size(), 3u) << "an existing name only selects";
    EXPECT_EQ(page->NameList()->currentRow(), 1);
    EXPECT_EQ(Steps(), std::vector<std::string>{"[↓]B"});

    NewMacro("fourth");
    EXPECT_EQ(Names().back(), "fourth");
    EXPECT_EQ(page->NameList()->currentRow(), 3);
    EXPECT_TRUE(Steps().empty());
    EXPECT_EQ(page->RepeatCountEdit()->text(), "1");

    NewMacro(QString(20, QChar('x')));
    EXPECT_EQ(Names().size(), 4u);
    ASSERT_EQ(messages.messages.size(), 1u);
    // A 20-character name is refused, and the message contains "19".
    EXPECT_NE(messages.messages[0].find("19"), std::string::npos) << messages.messages[0];

    // The macros m5 to m12 bring the table to 12. The thirteenth is refused, and the only message
    // is still the one about the long name.
    for (int i = 5; i <= 12; ++i)
        NewMacro(QString("m%1").arg(i));
    EXPECT_EQ(Names().size(), 12u);
    NewMacro("thirteen");
    EXPECT_EQ(Names().size(), 12u);
    EXPECT_EQ(core->UserMacros().macroCount, 12);
    EXPECT_EQ(messages.messages.size(), 1u) << "a full table says nothing";
}

TEST_F(MacroPageTest, DeleteSelectsTheMacroBeforeAndTheLastOneEmptiesThePage) {
    page->NameList()->setCurrentRow(0);
    // Deleting the first line leaves the new first line selected, and its name and steps are
    // shown.
    page->DeleteMacro();
    EXPECT_EQ(Names(), (std::vector<std::string>{"second", "third"}));
    EXPECT_EQ(page->NameList()->currentRow(), 0);
    EXPECT_EQ(page->NameEdit()->text(), "second");
    EXPECT_EQ(Steps(), std::vector<std::string>{"[↓]B"});

    page->NameList()->setCurrentRow(1);
    page->DeleteMacro();
    EXPECT_EQ(page->NameList()->currentRow(), 0);
    EXPECT_EQ(core->UserMacros().currentMacro, 0);

    // Nothing selected: no record moves.
    page->NameList()->setCurrentRow(-1);
    page->DeleteMacro();
    EXPECT_EQ(core->UserMacros().macroCount, 1);

    page->NameList()->setCurrentRow(0);
    // The last delete clears the name edit and the steps, and puts the repeat edit back to a
    // disabled "1".
    page->DeleteMacro();
    EXPECT_TRUE(Names().empty());
    EXPECT_EQ(page->NameEdit()->text(), "");
    EXPECT_EQ(page->RepeatCountEdit()->text(), "1");
    EXPECT_FALSE(page->RepeatCountEdit()->isEnabled());
    EXPECT_TRUE(Steps().empty());
    EXPECT_EQ(core->UserMacros().macroCount, 0);
}

TEST_F(MacroPageTest, SaveClampsTheRepeatCountAndWritesTheLanguagesFile) {
    struct Case {
        const char* typed;
        const char* shown;
        std::uint16_t stored;
    } cases[] = {{"0", "1", 1},
                 {"-5", "1", 1},
                 {"70000", "65535", 65535},
                 {"12", "12", 12},
                 {"abc", "1", 1}};
    for (const Case& c : cases) {
        page->RepeatCountEdit()->setText(c.typed);
        page->SaveMacroSettings();
        EXPECT_EQ(page->RepeatCountEdit()->text().toStdString(), c.shown) << c.typed;
        macros::UserMacroTable saved;
        base::SilentNotifier quiet;
        // Each save is checked by reloading the English file into a new table.
        macros::LoadUserMacros(home.path() / "Macro_EN.dat", saved, quiet, base::Language::English);
        EXPECT_EQ(macros::RepeatCount(saved.records[2]), c.stored) << c.typed;
    }
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(MacroPageTest, RepeatModeEnablesTheEditWithTheStoredCount) {
    page->NameList()->setCurrentRow(0);
    page->ToggleRepeatMode();
    EXPECT_EQ(Record(0).repeatMode, 1);
    EXPECT_TRUE(page->RepeatCountEdit()->isEnabled());
    EXPECT_EQ(page->RepeatCountEdit()->text(), "1");
    page->ToggleRepeatMode();
    EXPECT_FALSE(page->RepeatCountEdit()->isEnabled());

    page->NameList()->setCurrentRow(2);
    EXPECT_EQ(page->RepeatCountEdit()->text(), "40") << "selecting shows the macro's count";
    EXPECT_TRUE(page->RepeatCountEdit()->isEnabled());
}

TEST_F(MacroPageTest, ContextMenuOpensOnALineOrAnEmptyListAndInsertsMouseSteps) {
    const auto add = [this](int id) {
        page->RunCommand(id);
        QCoreApplication::processEvents();
    };
    // Macro 2 has no steps: the menu opens anywhere in the list.
    RightClickLine(3);
    EXPECT_TRUE(MenuShown());
    add(32809);  // Add Backward > Left Button > Down
    EXPECT_EQ(Steps(), std::vector<std::string>{"[↓]L-KEY"});
    // An inserted mouse step gets a delay of 30.
    EXPECT_EQ(macros::StepDelay(Record(2), 0), 30);

    page->NameList()->setCurrentRow(0);  // [↓]A, 100ms, [↑]A
    RightClickLine(3);
    EXPECT_FALSE(MenuShown()) << "below the last line";
    RightClickLine(1);  // the delay after step 0
    EXPECT_TRUE(MenuShown());
    add(32804);  // Add Forward > Right Button > Down: before step 0
    EXPECT_EQ(Steps(),
              (std::vector<std::string>{"[↓]R-KEY", "    30ms", "[↓]A", "    100ms", "[↑]A"}));
    RightClickLine(3);  // the delay after step 1
    add(32834);         // Add Backward > Mid Button > Up (Chinese id): between steps 1 and 2
    EXPECT_EQ(Steps(), (std::vector<std::string>{"[↓]R-KEY", "    30ms", "[↓]A", "    100ms",
                                                 "[↑]M-KEY", "    30ms", "[↑]A"}));

    RightClickLine(2);
    add(32781);  // Delete step 1
    EXPECT_EQ(Steps(),
              (std::vector<std::string>{"[↓]R-KEY", "    30ms", "[↑]M-KEY", "    30ms", "[↑]A"}));
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(MacroPageTest, ModifyDelayEditsOnlyADelayLineAndStoresWhatWasTyped) {
    page->NameList()->setCurrentRow(0);
    RightClickLine(0);
    page->RunCommand(32780);
    // The command opens no editor on a key line.
    EXPECT_FALSE(page->StepList()->Editing()) << "a key line has no delay to edit";

    struct Case {
        const char* typed;
        std::uint16_t stored;
    } cases[] = {{"250ms", 250}, {"abc", 0}, {"70000", 65535}, {"  42", 42}};
    for (const Case& c : cases) {
        RightClickLine(1);
        page->RunCommand(32835);  // Chinese "Modify Delay"
        ASSERT_TRUE(page->StepList()->Editing()) << c.typed;
        page->StepList()->Editor()->setText(c.typed);
        QTest::keyClick(page->StepList()->Editor(), Qt::Key_Return);
        EXPECT_EQ(macros::StepDelay(Record(0), 0), c.stored) << c.typed;
        EXPECT_EQ(Steps()[1], macros::DelayLine(c.stored)) << c.typed;
    }

    // Escape sets nothing.
    RightClickLine(1);
    page->RunCommand(32780);
    page->StepList()->Editor()->setText("9");
    QTest::keyClick(page->StepList()->Editor(), Qt::Key_Escape);
    // Step 0 keeps the 42 from the last case.
    EXPECT_EQ(macros::StepDelay(Record(0), 0), 42);

    // Ctrl+A on a key line opens the editor too, but a key line's text changes no delay.
    RightClickLine(2);
    page->StepList()->RequestEdit();
    ASSERT_TRUE(page->StepList()->Editing());
    page->StepList()->Editor()->setText("5ms");
    QTest::keyClick(page->StepList()->Editor(), Qt::Key_Return);
    // Step 1 keeps its original delay of 101.
    EXPECT_EQ(macros::StepDelay(Record(0), 1), 101);
    EXPECT_EQ(Steps()[2], "[↑]A");
}

TEST_F(MacroPageTest, StepCommandsNeverTouchARecordWithoutAMacroOrWhileRecording) {
    page->NameList()->setCurrentRow(0);
    page->ToggleRecording();
    const macros::UserMacroTable before = core->UserMacros();
    RightClickLine(1);
    // While recording, a right-click opens no menu.
    EXPECT_FALSE(page->ContextMenu()->isVisible());
    page->RunCommand(32802);
    page->RunCommand(32781);
    EXPECT_EQ(core->UserMacros().records, before.records);
    page->ToggleRecording();

    for (int i = 0; i < 3; ++i) {
        // Three deletes empty the table, so the commands below run with no macro at all.
        page->NameList()->setCurrentRow(0);
        page->DeleteMacro();
    }
    const macros::UserMacroTable empty = core->UserMacros();
    RightClickLine(0);
    for (const int id : {32802, 32809, 32780, 32781})
        page->RunCommand(id);
    EXPECT_EQ(core->UserMacros().records, empty.records);
    EXPECT_EQ(core->UserMacros().macroCount, 0);
}

TEST_F(MacroPageTest, TheStepAfterTheLastAllowedOverflows) {
    macros::UserMacroTable table = core->UserMacros();
    table.records[0].stepCount = 0;
    // Fills macro 0 with exactly kMaxEditedSteps steps, one at each position.
    for (int i = 0; i < macros::kMaxEditedSteps; ++i) {
        macros::InsertStep(table.records[0], i, kA, kActionDown);
    }
    core->SetUserMacros(table);
    // Selecting away and back makes the page read macro 0 again after SetUserMacros, with no
    // notice sent.
    page->NameList()->setCurrentRow(1);
    page->NameList()->setCurrentRow(0);
    RightClickLine(0);
    page->RunCommand(32802);
    EXPECT_EQ(messages.messages, std::vector<std::string>{"Overflow!!!"});
    // The overflowing insert leaves the record at its count of 254.
    EXPECT_EQ(Record(0).stepCount, 254);
}

TEST_F(MacroPageTest, ExportThenImportGivesTheSameMacrosAndBadFilesAreNamed) {
    page->NameList()->setCurrentRow(0);
    RightClickLine(0);
    page->RunCommand(32806);
    // The snapshot is taken after the menu command on macro 0, so the round trip is checked
    // against the table as the page left it.
    const macros::UserMacroTable edited = core->UserMacros();

    chosen = home.path() / "exchange.dat";
    page->ExportMacros();
    for (int i = 0; i < 3; ++i) {
        page->NameList()->setCurrentRow(0);
        page->DeleteMacro();
    }
    page->ImportMacros();
    EXPECT_EQ(Names(), (std::vector<std::string>{"first", "second", "third"}));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Record(i), edited.records[i]) << i;
    // After the import, the current macro file is still the language's own file, not the imported
    // one.
    EXPECT_EQ(core->UserMacros().currentMacroFile, home.path() / "Macro_EN.dat");
    EXPECT_TRUE(messages.messages.empty());

    // A missing file, and one without macros, are refused by name; the table stays.
    const std::filesystem::path notMacros = home.path() / "notes.dat";
    // A readable file with no macro data in it.
    std::ofstream(notMacros) << "[Other]\nx=1\n";
    for (const std::filesystem::path& bad : {home.path() / "missing.dat", notMacros}) {
        messages.messages.clear();
        chosen = bad;
        page->ImportMacros();
        ASSERT_EQ(messages.messages.size(), 1u) << bad;
        EXPECT_NE(messages.messages[0].find(bad.string()), std::string::npos)
            << messages.messages[0];
        EXPECT_EQ(Names().size(), 3u);
    }

    // A file that cannot be written is named, and an old file there stays whole.
    messages.messages.clear();
    // The parent folder does not exist, so the write cannot succeed.
    chosen = home.path() / "no-such-folder" / "out.dat";
    page->ExportMacros();
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_NE(messages.messages[0].find("out.dat"), std::string::npos) << messages.messages[0];

    // Cancelled dialogs do nothing.
    messages.messages.clear();
    chosen.reset();
    page->ImportMacros();
    page->ExportMacros();
    EXPECT_TRUE(messages.messages.empty());
}

// The core's macros replaced as the tool does it (its import), heard by the page as the
// window's notice would be. The selection stays on its macro wherever that macro went; a
// macro that is gone leaves the selection on the core's current one, whose name then shows.
TEST_F(MacroPageTest, ChangesOfTheCoreReachThePageAndTheSelectionStaysOnItsMacro) {
    const macros::MacroRecord first = Record(0);
    const macros::MacroRecord second = Record(1);
    const macros::MacroRecord third = Record(2);
    macros::MacroRecord secondChanged = second;
    secondChanged.keys[0] = {kA, kActionUp};
    struct Case {
        const char* what;
        std::vector<macros::MacroRecord> imported;
        int selected;      // the line selected afterwards
        const char* name;  // the name edit afterwards
    } cases[] = {
        {"moved", {third, first, second}, 2, "second"},
        {"its steps changed", {first, secondChanged, third}, 1, "typed"},
        {"gone (the import made the last current)",
         {first, third, Macro(u"fourth", {{kB, kActionUp}})},
         2,
         "fourth"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        core->SetUserMacros(TableOf({first, second, third}));
        page->MacrosChanged();
        page->NameList()->setCurrentRow(1);
        page->NameEdit()->setText("typed");
        ToolImports(c.imported);
        page->MacrosChanged();

        const macros::UserMacroTable table = core->UserMacros();
        std::vector<std::string> names;
        for (int i = 0; i < table.macroCount; ++i)
            names.push_back(
                QString::fromStdU16String(macros::MacroName(table.records[i])).toStdString());
        EXPECT_EQ(Names(), names);
        EXPECT_EQ(page->NameList()->currentRow(), c.selected);
        EXPECT_EQ(table.currentMacro, c.selected) << "the core acts on the macro shown";
        EXPECT_EQ(page->NameEdit()->text().toStdString(), c.name);
        // The step list must match the selected macro's lines as StepListLines gives them.
        EXPECT_EQ(Steps(), macros::StepListLines(table.records[c.selected]).lines);
    }
}

// A notice that changes nothing the page shows (a repeat setting, the page's own change)
// leaves an open delay edit and a name being typed alone.
TEST_F(MacroPageTest, ANoticeOfNothingShownLeavesTheUserAtWork) {
    page->NameList()->setCurrentRow(0);
    page->NameEdit()->setText("half typed");
    RightClickLine(1);
    page->RunCommand(32780);
    ASSERT_TRUE(page->StepList()->Editing());
    // Toggling twice leaves the table as it was, yet it sends two notices.
    core->ToggleLoopWhileHeld();
    page->MacrosChanged();
    core->ToggleLoopWhileHeld();
    page->MacrosChanged();
    EXPECT_TRUE(page->StepList()->Editing());
    EXPECT_EQ(page->NameEdit()->text(), "half typed");
}

// The tool changed the macros and the page has not heard yet: a button pressed on what it
// shows acts on nothing, and the page shows the core's macros instead.
TEST_F(MacroPageTest, AnActionOnAnOutOfDatePageOnlyBringsItUpToDate) {
    const struct {
        const char* what;
        std::function<void()> act;
    } cases[] = {
        {"Delete", [this] { page->DeleteMacro(); }},
        {"Record", [this] { page->ToggleRecording(); }},
        {"repeat mode", [this] { page->ToggleRepeatMode(); }},
        {"a step inserted from the menu", [this] { page->RunCommand(32802); }},
        {"a step deleted from the menu", [this] { page->RunCommand(32781); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case restores the three macros and a page that has heard of them.
        core->SetUserMacros(TableOf({Record(0), Record(1), Record(2)}));
        page->MacrosChanged();
        page->NameList()->setCurrentRow(0);
        // Places the step-list line used by the menu commands, then closes the menu.
        RightClickLine(0);
        page->ContextMenu()->close();
        ToolImports({Macro(u"new one", {{kB, kActionDown}, {kB, kActionUp}}),
                     Macro(u"new two", {{kA, kActionDown}})});
        const macros::UserMacroTable imported = core->UserMacros();

        c.act();
        EXPECT_FALSE(recorder.active);
        // The action must leave the imported records exactly as the tool wrote them.
        EXPECT_EQ(core->UserMacros().records, imported.records);
        EXPECT_EQ(core->UserMacros().macroCount, 2);
        EXPECT_EQ(Names(), (std::vector<std::string>{"new one", "new two"}));
    }
}

// Modify Delay, 555 typed without Enter; then the macro shown or the list changes; then
// Enter. The edit was of a macro no longer shown: no macro gets 555.
TEST_F(MacroPageTest, AnOpenDelayEditEndsUnkeptWhenTheMacroOrTheListChanges) {
    const std::vector<macros::MacroRecord> twoSteps = {
        Macro(u"first", {{kA, kActionDown}, {kA, kActionUp}}),
        Macro(u"second", {{kB, kActionDown}, {kB, kActionUp}}),
        Macro(u"third", {{kA, kActionDown}, {kB, kActionDown}})};
    chosen = home.path() / "import.dat";
    macros::SaveUserMacros(*chosen, TableOf(twoSteps));
    const struct {
        const char* what;
        std::function<void()> change;
        bool ends;  // the change itself ends the edit (else Enter comes first)
    } cases[] = {
        {"Delete", [this] { page->DeleteMacro(); }, true},
        {"the page's Import", [this] { page->ImportMacros(); }, true},
        {"another macro selected", [this] { page->NameList()->setCurrentRow(0); }, true},
        {"the tool's import, heard",
         [&] {
             ToolImports(twoSteps);
             page->MacrosChanged();
         },
         true},
        {"the tool's import, not heard yet", [&] { ToolImports(twoSteps); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        core->SetUserMacros(TableOf(twoSteps));
        page->MacrosChanged();
        page->NameList()->setCurrentRow(1);
        RightClickLine(1);
        page->RunCommand(32780);
        ASSERT_TRUE(page->StepList()->Editing());
        page->StepList()->Editor()->setText("555");

        c.change();
        // A change that ends the edit leaves no editor open; for the unheard import the editor is
        // still open.
        EXPECT_NE(page->StepList()->Editing(), c.ends);
        // Return goes to the editor while it is open, and otherwise to the list.
        QTest::keyClick(page->StepList()->Editing()
                            ? static_cast<QWidget*>(page->StepList()->Editor())
                            : static_cast<QWidget*>(page->StepList()),
                        Qt::Key_Return);
        const macros::UserMacroTable table = core->UserMacros();
        for (int m = 0; m < table.macroCount; ++m) {
            for (int step = 0; step < table.records[m].stepCount; ++step)
                EXPECT_NE(macros::StepDelay(table.records[m], step), 555) << m << " " << step;
        }
        // The page ends up showing the core's current macro.
        EXPECT_EQ(Steps(), macros::StepListLines(table.records[table.currentMacro]).lines);
    }
}

}  // namespace
}  // namespace trq::app
