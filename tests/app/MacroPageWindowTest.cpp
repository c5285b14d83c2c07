// The macro page on the real window (off-screen, virtual mouse): its controls come and go
// with the page, Record drives the recorder, a right click on the step list opens the list's
// menu and never the window's, and the menu follows the language.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "app/CTRQ_GMouseDlg.h"
#include "app/DriverEvents.h"
#include "app/MacroPageAdapter.h"
#include "app/WindowSession.h"
#include "macros/MacroFile.h"
#include "skin/SkinIndexMap.h"
#include "skin/ui/CTrqMenu.h"
#include "tests/app/SkinnedHome.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/TempDir.h"

namespace trq::app {
namespace {

namespace fs = std::filesystem;
namespace mi = skin::mainitem;
namespace ai = skin::advanceditem;

// Drives the real main window's macro page off-screen with a virtual mouse, and checks what the
// page shows against the driver's macro table. The fixture builds a skinned home in a temp dir and
// opens a window session on it. It hands a MacroPageAdapter to the window as its macro-page hook
// and keeps a raw pointer to it, then shows and activates the window so pointer and key events
// land there. Tests change pages by clicking the centre of skin layout areas, send keys by X
// keycode, and read captions from the window's current paint plan. KeptMessages stores every
// notifier message so a test can check that none arrived.
class KeptMessages final : public base::Notifier {
  public:
    // Messages are copied in arrival order; the export/import test expects none at all.
    void ShowMessage(std::string_view text) override { messages.emplace_back(text); }
    std::vector<std::string> messages;
};

// X keycodes (evdev code + 8).
constexpr quint32 kKeyA = 38;
// Held down around a tap of A, so the recorded steps nest as press shift, press A, release A,
// release shift.
constexpr quint32 kLeftShift = 50;
constexpr quint32 kEscape = 9;

class MacroPageWindowTest : public ::testing::Test {
  protected:
    // Order matters: the home must hold a skin before the session opens, and the adapter needs the
    // session's driver before it goes into the window's hooks.
    void SetUp() override {
        home_ = dir_ / "home";
        MakeSkinnedHome(home_);
        AppOptions options;
        options.session.home = home_;
        options.session.transport.virtualMouse = true;
        std::string error;
        session_ = OpenWindowSession(options, notifier_, events_, error);
        ASSERT_TRUE(session_) << error;
        // The raw pointer is taken before the unique_ptr is moved into the hooks; after that the
        // window owns the adapter, and page_ is the tests' only way to reach it.
        auto adapter = std::make_unique<MacroPageAdapter>(session_->Driver(), notifier_);
        page_ = adapter.get();
        WindowHooks hooks;
        hooks.macroPage = std::move(adapter);
        window_ = std::make_unique<CTRQ_GMouseDlg>(*session_, events_, notifier_, std::move(hooks));
        // An ASSERT failure here ends SetUp, so no test body runs against a half-built window.
        ASSERT_TRUE(window_->OnInitDialog());
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        // An active window is needed for key events to reach the focus widget; Key falls back to
        // the window itself when no widget has focus.
        QApplication::setActiveWindow(window_.get());
    }
    // Releases the window and then the session, the reverse of SetUp, before the temp dir is
    // removed with the fixture.
    void TearDown() override {
        window_.reset();
        session_.reset();
    }

    // Integer halves, e.g. x=10, width=21 gives 10+10=20.
    QPoint Centre(const skin::SkinRect& r) const { return {r.x + r.width / 2, r.y + r.height / 2}; }
    void Click(QPoint p) {
        // The hover follows pointer moves only: a pointer already there from an earlier
        // window would make no move.
        QTest::mouseMove(window_.get(), p + QPoint(1, 1));
        QTest::mouseMove(window_.get(), p);
        QTest::mousePress(window_.get(), Qt::LeftButton, Qt::NoModifier, p);
        QTest::mouseRelease(window_.get(), Qt::LeftButton, Qt::NoModifier, p);
        QCoreApplication::processEvents();
    }
    // The item indexes the main layout's areas; ClickAdvanced is only meaningful once the advanced
    // page is showing.
    void ClickMain(int item) { Click(Centre(window_->Layouts().main.areas[item])); }
    void ClickAdvanced(int item) { Click(Centre(window_->Layouts().advanced.areas[item])); }

    // A key as the X server delivers it: the keycode names the key's place.
    void Key(QEvent::Type type, quint32 keycode) {
        // The Qt key is always Key_A with text "a"; only the native keycode varies, so shift and
        // escape are recorded as LSHIFT and ESCAPE only if the recorder names keys by keycode.
        QKeyEvent event(type, Qt::Key_A, Qt::NoModifier, keycode, 0, 0, QStringLiteral("a"));
        QCoreApplication::sendEvent(
            QApplication::focusWidget() ? QApplication::focusWidget() : window_.get(), &event);
    }
    void Tap(quint32 keycode) {
        Key(QEvent::KeyPress, keycode);
        Key(QEvent::KeyRelease, keycode);
    }

    // Only whole TextOp strings count: "Stop" matches a "Stop" op but not "Stopped".
    bool PlanShows(const std::string& text) const {
        for (const skin::PaintOp& op : window_->CurrentPlan().ops) {
            const auto* t = std::get_if<skin::TextOp>(&op);
            if (t != nullptr && t->text == text) return true;
        }
        return false;
    }

    // Requires the advanced page, since StepList is null on any other page.
    std::vector<std::string> Steps() const {
        std::vector<std::string> out;
        const QListWidget* list = page_->Page().StepList();
        for (int i = 0; i < list->count(); ++i)
            out.push_back(list->item(i)->text().toStdString());
        return out;
    }
    std::vector<std::string> KeyLines() const {
        std::vector<std::string> out;
        for (const std::string& line : Steps())
            if (line.rfind("    ", 0) != 0) out.push_back(line);
        return out;
    }

    test::TempDir dir_;
    fs::path home_;
    KeptMessages notifier_;
    DriverEvents events_;
    std::unique_ptr<session::DriverSession> session_;
    std::unique_ptr<CTRQ_GMouseDlg> window_;
    // Non-owning; the window owns the adapter.
    MacroPageAdapter* page_ = nullptr;
};

TEST_F(MacroPageWindowTest, ControlsComeWithTheAdvancedPageAndGoWithIt) {
    // No list widgets exist before the advanced page is opened.
    EXPECT_TRUE(window_->findChildren<QListWidget*>().isEmpty());
    ClickMain(mi::kTabAdvanced);
    ASSERT_NE(page_->Page().StepList(), nullptr);
    // Two of each: the name and step lists, and the name and repeat-count edits.
    EXPECT_EQ(window_->findChildren<QListWidget*>().size(), 2);
    EXPECT_EQ(window_->findChildren<QLineEdit*>().size(), 2);
    const macros::UserMacroTable table = session_->Driver().UserMacros();
    EXPECT_EQ(page_->Page().NameList()->count(), table.macroCount);
    EXPECT_EQ(page_->Page().NameList()->currentRow(), table.currentMacro);

    ClickMain(mi::kTabMain);
    EXPECT_EQ(page_->Page().StepList(), nullptr);
    EXPECT_TRUE(window_->findChildren<QListWidget*>().isEmpty());
    EXPECT_TRUE(window_->findChildren<QLineEdit*>().isEmpty());
}

TEST_F(MacroPageWindowTest, RecordTurnsIntoStopAndTheStepsShowAsTheyCome) {
    ClickMain(mi::kTabAdvanced);
    // Selecting row 0 makes the first macro the one the recording stores into.
    page_->Page().NameList()->setCurrentRow(0);
    ClickAdvanced(ai::kRecord);
    ASSERT_TRUE(page_->Recording());
    EXPECT_TRUE(PlanShows("Stop"));
    EXPECT_TRUE(Steps().empty());
    // While recording, the repeat count reads 1 and cannot be edited.
    EXPECT_EQ(page_->Page().RepeatCountEdit()->text(), "1");
    EXPECT_FALSE(page_->Page().RepeatCountEdit()->isEnabled());

    Key(QEvent::KeyPress, kLeftShift);
    Tap(kKeyA);
    Key(QEvent::KeyRelease, kLeftShift);
    Tap(kEscape);  // recorded, and the window stays
    EXPECT_EQ(KeyLines(), (std::vector<std::string>{"[↓]LSHIFT", "[↓]A", "[↑]A", "[↑]LSHIFT",
                                                    "[↓]ESCAPE", "[↑]ESCAPE"}));
    // The selection follows the newest step.
    EXPECT_EQ(page_->Page().StepList()->currentRow(), page_->Page().StepList()->count() - 1);
    // Three presses: shift, A and escape; each one also has its release.
    EXPECT_EQ(page_->PressCount(), 3);
    EXPECT_EQ(page_->ReleaseCount(), 3);
    EXPECT_TRUE(window_->isVisible());

    // The plan shows the press count next to the down arrow.
    EXPECT_TRUE(PlanShows("[↓]3"));
    ClickAdvanced(ai::kRecord);
    EXPECT_FALSE(page_->Recording());
    EXPECT_TRUE(PlanShows("Record"));
    // Stopping stores all six recorded steps into record 0.
    EXPECT_EQ(session_->Driver().UserMacros().records[0].stepCount, 6);
    EXPECT_EQ(KeyLines().size(), 6u);

    // Leaving the page ends a recording too, with its steps kept.
    ClickAdvanced(ai::kRecord);
    Tap(kKeyA);
    ClickMain(mi::kTabMain);
    EXPECT_FALSE(page_->Recording());
    // The new recording's single tap gives two steps, which replace the earlier six.
    EXPECT_EQ(session_->Driver().UserMacros().records[0].stepCount, 2);
}

TEST_F(MacroPageWindowTest, ARightClickOnTheStepListOpensItsMenuInTheLanguage) {
    ClickMain(mi::kTabAdvanced);
    page_->Page().NameList()->setCurrentRow(0);
    QListWidget* list = page_->Page().StepList();
    ASSERT_GT(list->count(), 0);
    // Viewport coordinates of the first line's centre, so the click lands on an item and not on
    // empty list space.
    const QPoint onLine = list->visualItemRect(list->item(0)).center();
    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, onLine);
    QCoreApplication::processEvents();
    auto* popup = qobject_cast<skinui::CTrqMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup, page_->Page().ContextMenu()) << "the list's menu, not the window's";
    // The first entry is compared in the current language, English.
    EXPECT_EQ(skinui::CTrqMenu::EntryOf(*popup->actions().at(0)).text, "Add Forward");
    popup->close();

    // Switching rebuilds the menu text on the page's own menu, with no need to reopen it.
    window_->SwitchLanguage(base::Language::Chinese);
    ASSERT_NE(page_->Page().ContextMenu(), nullptr);
    EXPECT_EQ(skinui::CTrqMenu::EntryOf(*page_->Page().ContextMenu()->actions().at(0)).text,
              "项前插入    ");
    EXPECT_EQ(skinui::CTrqMenu::EntryOf(*page_->Page().ContextMenu()->actions().at(3)).text,
              "删除");
}

TEST_F(MacroPageWindowTest, ALanguageSwitchStopsARecordingFirst) {
    ClickMain(mi::kTabAdvanced);
    page_->Page().NameList()->setCurrentRow(0);
    // The English name is kept to show later that the English macros come back intact.
    const std::u16string name = macros::MacroName(session_->Driver().UserMacros().records[0]);
    ClickAdvanced(ai::kRecord);
    Tap(kKeyA);
    window_->SwitchLanguage(base::Language::Chinese);
    EXPECT_FALSE(page_->Recording());
    // The steps went to the English macro they were recorded for, which the switch then
    // replaced by the Chinese ones: the Chinese file's macros are untouched.
    EXPECT_NE(session_->Driver().UserMacros().records[0].stepCount, 0);
    window_->SwitchLanguage(base::Language::English);
    // An unchanged name shows that switching back restored the English macros and that the Chinese
    // ones never overwrote them.
    EXPECT_EQ(macros::MacroName(session_->Driver().UserMacros().records[0]), name);
}

using test::TypeAndAccept;
using test::WhenShown;

TEST_F(MacroPageWindowTest, ExportAndImportGoThroughTheDatFileDialogs) {
    ClickMain(mi::kTabAdvanced);
    const macros::UserMacroTable before = session_->Driver().UserMacros();
    bool seen = false;
    // The handler is registered before the click because the dialog is modal and the click does
    // not return until it closes.
    WhenShown<QFileDialog>([&](QFileDialog& dialog) {
        seen = true;
        EXPECT_EQ(dialog.nameFilters(), QStringList{QStringLiteral("All Files(*.dat)")});
        EXPECT_EQ(dialog.defaultSuffix(), QStringLiteral("dat"));
        EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(fs::path(dialog.directory().absolutePath().toStdString()), fs::canonical(home_));
        TypeAndAccept(dialog, QStringLiteral("mine"));
    });
    ClickAdvanced(ai::kExportMacros);
    ASSERT_TRUE(seen);
    ASSERT_TRUE(fs::exists(home_ / "mine.dat")) << "a bare name gets .dat";

    page_->Page().NameList()->setCurrentRow(0);
    ClickAdvanced(ai::kDeleteMacro);
    // Deleting one macro gives the import something to restore.
    ASSERT_EQ(session_->Driver().UserMacros().macroCount, before.macroCount - 1);
    WhenShown<QFileDialog>([](QFileDialog& dialog) {
        EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptOpen);
        EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFile);
        TypeAndAccept(dialog, QStringLiteral("mine.dat"));
    });
    ClickAdvanced(ai::kImportMacros);
    const macros::UserMacroTable after = session_->Driver().UserMacros();
    ASSERT_EQ(after.macroCount, before.macroCount);
    // Each record must come back exactly as it was exported, in the same order.
    for (int i = 0; i < before.macroCount; ++i)
        EXPECT_EQ(after.records[i], before.records[i]);
    EXPECT_EQ(page_->Page().NameList()->count(), before.macroCount);
    EXPECT_TRUE(notifier_.messages.empty());
}

// What the tool's import-macros does to the running window's core, and the window hears
// through its change notices: the page shows the imported macros at once, the selection on
// the macro it was on; a recording under way ends without storing into any of them.
TEST_F(MacroPageWindowTest, TheToolsImportReachesThePageAndEndsARecording) {
    ClickMain(mi::kTabAdvanced);
    const macros::UserMacroTable before = session_->Driver().UserMacros();
    // At least two macros are needed to select row 1.
    ASSERT_GE(before.macroCount, 2);
    page_->Page().NameList()->setCurrentRow(1);
    const std::u16string selected = macros::MacroName(before.records[1]);

    // The selected macro moves down a line, below one of another name.
    macros::UserMacroTable imported;
    macros::SetMacroName(imported.records[0], u"imported");
    imported.records[1] = before.records[0];
    imported.records[2] = before.records[1];
    imported.macroCount = 3;
    const fs::path file = dir_ / "tool.dat";
    // The file is written under the temp dir, outside the home, so only the driver import brings
    // it in.
    ASSERT_TRUE(macros::SaveUserMacros(file, imported).ok());
    ASSERT_TRUE(session_->Driver().ImportMacros(file, driver::ImportTarget::Files).ok());
    QCoreApplication::processEvents();
    QListWidget* names = page_->Page().NameList();
    ASSERT_EQ(names->count(), 3);
    EXPECT_EQ(names->item(0)->text(), "imported");
    // The selection follows the macro by name: it was on row 1, and with "imported" inserted
    // above, it is now row 2.
    EXPECT_EQ(names->currentRow(), 2);
    EXPECT_EQ(page_->Page().NameEdit()->text().toStdU16String(), selected);

    ClickAdvanced(ai::kRecord);
    ASSERT_TRUE(page_->Recording());
    Tap(kKeyA);
    // Importing during a recording must end it through the core's notice, not through any click.
    ASSERT_TRUE(session_->Driver().ImportMacros(file, driver::ImportTarget::Files).ok());
    QCoreApplication::processEvents();
    EXPECT_FALSE(page_->Recording()) << "the core ended it";
    EXPECT_TRUE(PlanShows("Record"));
    // Record 2 equals the imported one, so the tapped A was stored nowhere.
    EXPECT_EQ(session_->Driver().UserMacros().records[2], imported.records[2]);
    ClickAdvanced(ai::kRecord);
    EXPECT_TRUE(page_->Recording()) << "and a new one starts";
    // The second click ends the new recording before the test returns.
    ClickAdvanced(ai::kRecord);
}

// A language switch brings the other language's macros onto the page through the notice.
TEST_F(MacroPageWindowTest, ALanguageSwitchShowsTheOtherLanguagesMacros) {
    ClickMain(mi::kTabAdvanced);
    // The page is left open, so the new macros must arrive through the change notice.
    window_->SwitchLanguage(base::Language::Chinese);
    QCoreApplication::processEvents();
    const macros::UserMacroTable table = session_->Driver().UserMacros();
    QListWidget* names = page_->Page().NameList();
    ASSERT_EQ(names->count(), table.macroCount);
    for (int i = 0; i < table.macroCount; ++i)
        EXPECT_EQ(names->item(i)->text().toStdU16String(), macros::MacroName(table.records[i]));
    // The name edit shows whichever macro is selected after the switch.
    EXPECT_EQ(page_->Page().NameEdit()->text().toStdU16String(),
              macros::MacroName(table.records[names->currentRow()]));
}

}  // namespace
}  // namespace trq::app
