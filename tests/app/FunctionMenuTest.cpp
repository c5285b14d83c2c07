// The function menus and the left-button warning on the real window, off-screen, driven
// through real pointer and key events: what each kind of row does, the sub-menus, the
// warning's answers, and when the menus close.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <functional>

#include "app/CTRQ_GMouseDlg.h"
#include "app/DriverEvents.h"
#include "app/FunctionMenus.h"
#include "app/WarningDlg.h"
#include "app/WindowSession.h"
#include "device/VirtualMouse.h"
#include "macros/MacroRecord.h"
#include "skin/SkinIndexMap.h"
#include "skin/ui/SkinPictures.h"
#include "tests/app/SkinnedHome.h"
#include "tests/support/TempDir.h"

namespace trq::app {
namespace {

namespace fs = std::filesystem;
namespace mi = skin::mainitem;
using Buttons = std::array<std::int32_t, settings::kButtonCount>;

// Keeps each message apart, so a test can count the messages and search each one.
class RecordingNotifier final : public base::Notifier {
  public:
    void ShowMessage(std::string_view text) override { messages.emplace_back(text); }
    std::vector<std::string> messages;
};

// Polls `done` every 5 ms through QTest::qWait, so queued events and timers keep running while it
// waits. It returns false once the deadline has passed; the default 3000 ms allows about 600
// polls.
bool WaitFor(const std::function<bool()>& done, int ms = 3000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QTest::qWait(5);
    }
    return true;
}

// The largest difference of any one colour channel, with alpha ignored; for example, (10,200,30)
// against (40,190,30) gives 30.
int Distance(QRgb a, QRgb b) {
    return std::max(
        {qAbs(qRed(a) - qRed(b)), qAbs(qGreen(a) - qGreen(b)), qAbs(qBlue(a) - qBlue(b))});
}

// A pointer movement on a pop-up. The off-screen platform hands a moved cursor to whichever
// window it finds first at that place, often the main window below: the pop-up gets its
// event directly, as the window system would deliver it.
void MoveOn(QWidget* popup, QPoint p, Qt::MouseButtons held = Qt::NoButton) {
    // A move has no causing button, so the event's button is NoButton, and `held` carries any
    // button kept down during a drag.
    QMouseEvent event(QEvent::MouseMove, p, popup->mapToGlobal(p), Qt::NoButton, held,
                      Qt::NoModifier);
    QApplication::sendEvent(popup, &event);
}

// A press or release on a pop-up, delivered the same way.
void ButtonOn(QWidget* popup, QEvent::Type type, QPoint p) {
    // After a press the left button counts as held; after a release nothing is held.
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonPress ? Qt::MouseButtons(Qt::LeftButton) : Qt::NoButton;
    QMouseEvent event(type, p, popup->mapToGlobal(p), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(popup, &event);
}

// What to do with the warning once it shows; runs inside its modal loop.
using WarningScript = std::function<void(WarningDlg&)>;

// Each test starts from a fresh home with a session over the virtual mouse and a shown main
// window. The window is given a FunctionMenus hook, and menus_ keeps a plain pointer to that
// object so the test can inspect the pop-ups it opens.
class FunctionMenuTest : public ::testing::Test {
  protected:
    void SetUp() override {
        home_ = dir_.path() / "home";
        MakeSkinnedHome(home_);
        AppOptions options;
        options.session.home = home_;
        options.session.transport.virtualMouse = true;
        std::string error;
        session_ = OpenWindowSession(options, notifier_, events_, error);
        ASSERT_TRUE(session_) << error;
        WindowHooks hooks;
        auto menus = std::make_unique<FunctionMenus>(
            session_->Driver(), notifier_, QString::fromStdString((home_ / "skins").string()));
        // The pointer is taken before the move, because the unique_ptr is empty once it has been
        // moved into the hooks.
        menus_ = menus.get();
        hooks.functionMenus = std::move(menus);
        window_ = std::make_unique<CTRQ_GMouseDlg>(*session_, events_, notifier_, std::move(hooks));
        ASSERT_TRUE(window_->OnInitDialog());
        window_->move(40, 20);
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    }

    // The window was built from *session_, so the window is reset before the session it refers to.
    void TearDown() override {
        window_.reset();
        session_.reset();
    }

    driver::MouseDriver& Driver() { return session_->Driver(); }
    // Changes the core's settings in memory only; the first test checks that this sends no feature
    // report.
    void SetButtons(const Buttons& buttons) {
        Driver().EditSettings([&](settings::DeviceSettings& s) { s.buttonFunction = buttons; });
    }
    Buttons ButtonsNow() { return Driver().Settings().buttonFunction; }

    // Integer halving; for example, an area at x=10 with width 31 has its centre x at 10+15=25.
    QPoint MainCentre(int item) const {
        const skin::SkinRect& r = window_->Layouts().main.areas[item];
        return {r.x + r.width / 2, r.y + r.height / 2};
    }

    void PressWindow(QPoint p) {
        QTest::mouseMove(window_.get(), p);
        QTest::mousePress(window_.get(), Qt::LeftButton, Qt::NoModifier, p);
    }
    void ClickWindow(QPoint p) {
        PressWindow(p);
        QTest::mouseRelease(window_.get(), Qt::LeftButton, Qt::NoModifier, p);
    }
    // Presses the slot's area; `warning` answers the warning should it show (a test fails
    // when it shows without a script, or a script was given and it did not show).
    void OpenSlot(int slot, WarningScript warning = {}) {
        bool shown = false;
        // Looks until the warning's modal loop runs (the click's own movement already lets
        // events through before the press).
        QTimer look;
        look.setInterval(5);
        QObject::connect(&look, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<WarningDlg*>(QApplication::activeModalWidget());
            if (dialog == nullptr || !dialog->isVisible()) return;
            look.stop();
            shown = true;
            if (warning) warning(*dialog);
            // Rejecting a warning the script left open ends its modal loop, so the click returns
            // and the test can go on to report the failure.
            if (dialog->isVisible()) {
                ADD_FAILURE() << "the warning is still open";
                dialog->reject();
            }
        });
        look.start();
        ClickWindow(MainCentre(mi::Slot(slot)));
        // The test expects the warning to have shown exactly when a script was given.
        EXPECT_EQ(shown, static_cast<bool>(warning)) << "slot " << slot;
    }

    // The centre of a row (from 1) of a pop-up.
    static QPoint Row(const FunctionMenuPopup& popup, int row) {
        // Rows count from 1; for example, with a rowHeight of 20, row 3's centre is at y = 40+10 =
        // 50, halfway across the width.
        const skin::PopupRows& rows = popup.Rows();
        return {rows.width / 2, rows.rowHeight * (row - 1) + rows.rowHeight / 2};
    }
    // Goes through MoveOn rather than QTest::mouseMove, so the pop-up itself receives the
    // movement.
    static void Hover(FunctionMenuPopup& popup, int row) { MoveOn(&popup, Row(popup, row)); }
    static void ClickRow(FunctionMenuPopup& popup, int row) {
        Hover(popup, row);
        QTest::mousePress(&popup, Qt::LeftButton, Qt::NoModifier, Row(popup, row));
        QTest::mouseRelease(&popup, Qt::LeftButton, Qt::NoModifier, Row(popup, row));
    }

    test::TempDir dir_;
    fs::path home_;
    // Declared before session_ and window_, so the notifier and events outlive the session and the
    // window that were given them.
    RecordingNotifier notifier_;
    DriverEvents events_;
    std::unique_ptr<session::DriverSession> session_;
    std::unique_ptr<CTRQ_GMouseDlg> window_;
    FunctionMenus* menus_ = nullptr;
};

// Code 1 sits in two slots, so changing either slot still leaves code 1 in another one; the
// warning test expects no warning in that case.
constexpr Buttons kTwoLeftButtons{1, 1, 3, 5, 4, 15, 16};

TEST_F(FunctionMenuTest, TheMenuOpensBelowTheSlotAndARowChoosesItsCodeAndCloses) {
    SetButtons(kTwoLeftButtons);
    OpenSlot(3);
    ASSERT_TRUE(menus_->IsOpen());
    FunctionMenuPopup& menu = *menus_->Menu();
    const skin::SkinRect slot = window_->Layouts().main.areas[mi::Slot(3)];
    // The menu's top-left is the slot's bottom-left corner, in global coordinates.
    EXPECT_EQ(menu.pos(), window_->mapToGlobal(QPoint(slot.x, slot.y + slot.height)));
    const QImage mask =
        skinui::LoadSkinImage(QString::fromStdString((home_ / "skins").string()), "menu_mask.jpg");
    // The height is the mask's height rounded down to a multiple of 10, plus one pixel; for
    // example, a 237-pixel mask gives 230+1 = 231.
    EXPECT_EQ(menu.size(), QSize(mask.width(), mask.height() / 10 * 10 + 1));
    EXPECT_EQ(menu.windowTitle(), QStringLiteral("MainMenuDlg"));
    EXPECT_FALSE(menu.isActiveWindow()) << "the menu takes no keyboard focus";

    // Hover and press show in the row's band.
    const QImage normal = menu.grab().toImage();
    Hover(menu, 2);
    EXPECT_EQ(menu.Pointer().hover, 2);
    const QImage hovered = menu.grab().toImage();
    // Three pixels into row 2 and three from the left edge.
    const QPoint edge(3, menu.Rows().rowHeight + 3);  // inside row 2, away from its text
    // The thresholds are per-channel differences on the 0–255 scale: the hovered band must differ
    // by more than 20, and row 1 by less than 8.
    EXPECT_GT(Distance(normal.pixel(edge), hovered.pixel(edge)), 20) << "the hover picture's band";
    EXPECT_LT(Distance(normal.pixel(3, 3), hovered.pixel(3, 3)), 8) << "row 1 stays normal";

    ClickRow(menu, 5);
    EXPECT_FALSE(menus_->IsOpen());
    EXPECT_EQ(menus_->Menu(), nullptr);
    EXPECT_EQ(ButtonsNow(), (Buttons{1, 1, 3, 5, 4, 15, 16})) << "memory only: 5 is K3's already";
    OpenSlot(1);
    // Row 3 gives slot 1 code 3, so array index 1 changes from 1 to 3.
    ClickRow(*menus_->Menu(), 3);
    EXPECT_EQ(ButtonsNow(), (Buttons{1, 3, 3, 5, 4, 15, 16}));
    EXPECT_EQ(session_->Virtual()->FeatureReports().size(), 14u) << "nothing sent before Apply";
}

TEST_F(FunctionMenuTest, GroupRowsOpenTheirSubMenuLevelWithTheRowAndStayOpen) {
    SetButtons(kTwoLeftButtons);
    OpenSlot(4);
    FunctionMenuPopup& menu = *menus_->Menu();
    const int h = menu.Rows().rowHeight;
    const int macros = Driver().TakeSnapshot().macroCount;
    ASSERT_GT(macros, 0) << "the shipped macro file has macros";
    struct Group {
        int row;
        int rows;
    };
    // Row 7 opens 6 rows, row 8 opens 10, row 9 opens one row per macro, and row 10 opens 8.
    for (const Group g : {Group{7, 6}, Group{8, 10}, Group{9, macros}, Group{10, 8}}) {
        Hover(menu, g.row);
        ASSERT_NE(menus_->SubMenu(), nullptr) << g.row;
        FunctionMenuPopup& sub = *menus_->SubMenu();
        EXPECT_EQ(sub.Rows().rows, g.rows);
        EXPECT_EQ(sub.x(), menu.x() + menu.width()) << "beside the menu";
        // The sub-menu's last row is level with the group row; for example, row 8 with h=20 and 10
        // sub-rows of 20 gives sub.y = menu.y + 140 − 180 = menu.y − 40.
        EXPECT_EQ(sub.y() + (g.rows - 1) * sub.Rows().rowHeight, menu.y() + (g.row - 1) * h)
            << "the last row level with row " << g.row;
        // A release on the group row itself leaves both open.
        QTest::mousePress(&menu, Qt::LeftButton, Qt::NoModifier, Row(menu, g.row));
        QTest::mouseRelease(&menu, Qt::LeftButton, Qt::NoModifier, Row(menu, g.row));
        EXPECT_TRUE(menus_->IsOpen());
        EXPECT_EQ(menus_->SubMenu(), &sub);
    }
    // Held from a press on the group row, the button drags beyond the menu onto the
    // sub-menu: the sub-menu stays.
    Hover(menu, 8);
    FunctionMenuPopup* held = menus_->SubMenu();
    QTest::mousePress(&menu, Qt::LeftButton, Qt::NoModifier, Row(menu, 8));
    // The same row moved right by the menu's width, which is just past the menu's right edge where
    // the sub-menu lies, with the left button still held.
    MoveOn(&menu, Row(menu, 8) + QPoint(menu.width(), 0), Qt::LeftButton);
    EXPECT_EQ(menus_->SubMenu(), held);
    QTest::mouseRelease(&menu, Qt::LeftButton, Qt::NoModifier, Row(menu, 8));

    Hover(menu, 2);
    EXPECT_EQ(menus_->SubMenu(), nullptr) << "a plain row removes the sub-menu";
    EXPECT_TRUE(menus_->IsOpen());

    // The one-pixel line below the sub-menu's last row does nothing.
    Hover(menu, 7);
    FunctionMenuPopup& sub = *menus_->SubMenu();
    // The bottom pixel row, the extra "+1" in the pop-up's height.
    const QPoint line(5, sub.height() - 1);
    MoveOn(&sub, line);
    QTest::mousePress(&sub, Qt::LeftButton, Qt::NoModifier, line);
    QTest::mouseRelease(&sub, Qt::LeftButton, Qt::NoModifier, line);
    EXPECT_EQ(menus_->SubMenu(), &sub);
    EXPECT_EQ(ButtonsNow(), kTwoLeftButtons);
}

TEST_F(FunctionMenuTest, ASubMenuChoiceClosesTheMenuAtTheWindowsNextPaintAndItselfSoonAfter) {
    SetButtons(kTwoLeftButtons);
    struct Case {
        int slot;
        int group;
        int subRow;
        std::int32_t code;
    };
    // Each case gives the slot, the group row, the row in that group's sub-menu, and the code it
    // should store. Together the cases set slots 2, 3, 5 and 6.
    for (const Case c :
         {Case{2, 7, 4, 14}, Case{3, 8, 10, 30}, Case{5, 9, 1, 41}, Case{6, 10, 8, 38}}) {
        OpenSlot(c.slot);
        Hover(*menus_->Menu(), c.group);
        QPointer<FunctionMenuPopup> menu = menus_->Menu();
        QPointer<FunctionMenuPopup> sub = menus_->SubMenu();
        ASSERT_TRUE(sub);
        ClickRow(*sub, c.subRow);
        EXPECT_EQ(ButtonsNow()[c.slot], c.code);
        EXPECT_FALSE(menus_->IsOpen());
        // The choice sets a close-on-paint flag; the test expects the window's next paint to have
        // acted on it and cleared it by now.
        EXPECT_FALSE(menus_->CloseMenuOnPaint()) << "the window's paint cleared it";
        EXPECT_EQ(menus_->Menu(), nullptr);
        // A QPointer goes null when its widget is deleted, so this waits for both pop-ups to be
        // destroyed, not just hidden.
        EXPECT_TRUE(WaitFor([&] { return !menu && !sub; })) << "both windows are gone";
    }
    EXPECT_EQ(ButtonsNow(), (Buttons{1, 1, 14, 30, 4, 41, 38}));
}

TEST_F(FunctionMenuTest, WithoutMacrosTheMacroRowShowsNoSubMenu) {
    SetButtons(kTwoLeftButtons);
    // A copy of the macro table with its count set to 0; the records stay in place.
    macros::UserMacroTable none = Driver().UserMacros();
    none.macroCount = 0;
    Driver().SetUserMacros(none);
    OpenSlot(2);
    Hover(*menus_->Menu(), 9);
    EXPECT_EQ(menus_->SubMenu(), nullptr);

    macros::UserMacroTable one = none;
    one.macroCount = 1;
    macros::SetMacroName(one.records[0], u"连发 A");
    Driver().SetUserMacros(one);
    // Hovering row 8 first and then row 9 makes row 9 a new hover, which is read with the
    // one-macro table.
    Hover(*menus_->Menu(), 8);
    Hover(*menus_->Menu(), 9);
    ASSERT_NE(menus_->SubMenu(), nullptr);
    EXPECT_EQ(menus_->SubMenu()->Rows().rows, 1);
    // With a single row there is nothing to raise it, so the sub-menu's top is level with row 9:
    // menu.y + (9−1) rows.
    EXPECT_EQ(menus_->SubMenu()->y(), menus_->Menu()->y() + 8 * menus_->Menu()->Rows().rowHeight);
}

TEST_F(FunctionMenuTest, APressOnTheWindowGoesThroughItsRulesAndClosesTheMenu) {
    SetButtons(kTwoLeftButtons);
    OpenSlot(2);
    QPointer<FunctionMenuPopup> first = menus_->Menu();
    // Another slot: this one closes, the other one's opens.
    OpenSlot(5);
    // The first menu is removed asynchronously, so the test waits on the QPointer.
    EXPECT_TRUE(WaitFor([&] { return !first; }));
    ASSERT_TRUE(menus_->IsOpen());
    const skin::SkinRect slot5 = window_->Layouts().main.areas[mi::Slot(5)];
    EXPECT_EQ(menus_->Menu()->pos(), window_->mapToGlobal(QPoint(slot5.x, slot5.y + slot5.height)));
    // A DPI selector: closed, and the press still acts.
    ClickWindow(MainCentre(mi::DpiSelector(2)));
    EXPECT_FALSE(menus_->IsOpen());
    // The DPI level may change after the click returns, so the test polls for it.
    EXPECT_TRUE(WaitFor([&] { return Driver().Settings().dpiLevel == 2; }));
}

TEST_F(FunctionMenuTest,
       TheMenuClosesOnEscapeAndWhenTheWindowHidesMinimisesChangesPageLanguageOrMacros) {
    SetButtons(kTwoLeftButtons);
    struct Case {
        const char* what;
        std::function<void()> act;
        std::function<void()> undo;
    };
    // Each case's `act` should close the menu. Its `undo` brings back a shown window on the main
    // page, because the next OpenSlot clicks a slot area on the main page.
    const Case cases[] = {
        {"Escape", [&] { QTest::keyClick(window_.get(), Qt::Key_Escape); }, [] {}},
        {"page", [&] { ClickWindow(MainCentre(mi::kTabAdvanced)); },
         [&] { ClickWindow(MainCentre(mi::kTabMain)); }},
        {"language", [&] { window_->SwitchLanguage(base::Language::Chinese); }, [] {}},
        {"hide", [&] { window_->hide(); }, [&] { window_->show(); }},
        {"minimise", [&] { window_->showMinimized(); }, [&] { window_->showNormal(); }},
        // As the tool's import-macros reaches the core.
        {"macros", [&] { Driver().NewMacro(u"Elsewhere"); }, [] {}},
    };
    for (const Case& c : cases) {
        OpenSlot(3);
        Hover(*menus_->Menu(), 8);
        QPointer<FunctionMenuPopup> sub = menus_->SubMenu();
        ASSERT_TRUE(menus_->IsOpen()) << c.what;
        c.act();
        // Lets anything queued by `act` reach the menus before the check.
        QCoreApplication::processEvents();
        EXPECT_FALSE(menus_->IsOpen()) << c.what;
        EXPECT_TRUE(WaitFor([&] { return !sub; })) << c.what << ": the sub-menu too";
        // Waiting for exposure after `undo` keeps a hidden or minimised window from swallowing the
        // next case's click.
        c.undo();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    }
    OpenSlot(3);
    // Exit is checked with the menu open, outside the cases, because it ends the driver.
    window_->ExitDriver();
    EXPECT_FALSE(menus_->IsOpen()) << "exit";
}

TEST_F(FunctionMenuTest, NearTheScreensEdgesThePopupsStayInsideAndTheSubMenuOpensLeft) {
    SetButtons(kTwoLeftButtons);
    const QRect screen = window_->screen()->availableGeometry();
    const skin::SkinRect slot = window_->Layouts().main.areas[mi::Slot(3)];
    // The slot's bottom left corner 250 pixels from the right edge and 100 from the bottom.
    window_->move(screen.right() + 1 - 250 - slot.x,
                  screen.bottom() + 1 - 100 - (slot.y + slot.height));
    QCoreApplication::processEvents();
    OpenSlot(3);
    ASSERT_TRUE(menus_->IsOpen());
    FunctionMenuPopup& menu = *menus_->Menu();
    EXPECT_TRUE(screen.contains(menu.geometry())) << "moved up into the screen";
    // Horizontally the menu keeps the slot's left edge; only its vertical position is moved.
    EXPECT_EQ(menu.x(), screen.right() + 1 - 250);
    Hover(menu, 10);
    ASSERT_NE(menus_->SubMenu(), nullptr);
    const QRect sub = menus_->SubMenu()->geometry();
    // The sub-menu's right edge touches the menu's left edge.
    EXPECT_EQ(sub.right() + 1, menu.x()) << "on the menu's left";
    EXPECT_TRUE(screen.contains(sub));
}

TEST_F(FunctionMenuTest, ARefusedOrMissingMaskStillGivesAWorkingMenuAndTheRefusalIsNamed) {
    SetButtons(kTwoLeftButtons);
    const fs::path skins = home_ / "skins";
    fs::remove(skins / "menu_mask.jpg");
    // In place of the image there is a FIFO: a file exists under that name, but it is not an image
    // file.
    ASSERT_EQ(::mkfifo((skins / "menu_mask.jpg").c_str(), 0600), 0);  // would block a reader
    // The advanced mask is simply absent; the test expects it to be handled without a message.
    fs::remove(skins / "advanced menu_mask.jpg");
    OpenSlot(4);
    ASSERT_TRUE(menus_->IsOpen());
    Hover(*menus_->Menu(), 7);
    ASSERT_NE(menus_->SubMenu(), nullptr);
    EXPECT_GT(menus_->SubMenu()->Rows().rowHeight, 0);
    ClickRow(*menus_->SubMenu(), 2);
    EXPECT_EQ(ButtonsNow()[4], 12);
    QCoreApplication::processEvents();
    ASSERT_EQ(notifier_.messages.size(), 1u) << "the missing one only looks plain";
    // The one message names the file that was refused.
    EXPECT_NE(notifier_.messages[0].find("menu_mask.jpg"), std::string::npos);
}

// --- The left-button warning ---

QPoint Centre(const skin::SkinLayout& layout, int item) {
    // Warning areas are indexed 0 for go on, 1 for cancel and 2 for the message, as the cases
    // below use them.
    const skin::SkinRect& r = layout.areas[static_cast<std::size_t>(item)];
    return {r.x + r.width / 2, r.y + r.height / 2};
}

// A drag that ends on `p`: the move has the left button held, and the answer is given by the
// release.
void MoveAndRelease(WarningDlg& dialog, QPoint p) {
    MoveOn(&dialog, p, Qt::LeftButton);
    ButtonOn(&dialog, QEvent::MouseButtonRelease, p);
}

TEST_F(FunctionMenuTest, TheWarningComesFirstForTheLastLeftButtonAndItsAnswerDecides) {
    struct Case {
        const char* what;
        std::function<void(WarningDlg&, const skin::SkinLayout&)> answer;
        bool opens;
    };
    const Case cases[] = {
        {"release on go on",
         [](WarningDlg& d, const skin::SkinLayout& w) { MoveAndRelease(d, Centre(w, 0)); }, true},
        {"release on cancel",
         [](WarningDlg& d, const skin::SkinLayout& w) { MoveAndRelease(d, Centre(w, 1)); }, false},
        {"press on go on, release on cancel",
         [](WarningDlg& d, const skin::SkinLayout& w) {
             MoveOn(&d, Centre(w, 0));
             ButtonOn(&d, QEvent::MouseButtonPress, Centre(w, 0));
             MoveAndRelease(d, Centre(w, 1));
         },
         false},
        {"release on the message, then Enter",
         [](WarningDlg& d, const skin::SkinLayout& w) {
             MoveAndRelease(d, Centre(w, 2));
             EXPECT_TRUE(d.isVisible()) << "the message is no answer";
             MoveAndRelease(d, QPoint(2, 2));
             EXPECT_TRUE(d.isVisible()) << "nor is a free spot";
             QTest::keyClick(&d, Qt::Key_Return);
         },
         true},
        {"Escape",
         [](WarningDlg& d, const skin::SkinLayout&) { QTest::keyClick(&d, Qt::Key_Escape); },
         false},
    };
    // Code 1 is held only by slot 2, so changing slot 2 would leave no slot with it.
    const Buttons onlyK2{2, 3, 1, 5, 4, 15, 16};
    for (const Case& c : cases) {
        // Reset before every case, because the cases that open the menu go on to change the
        // buttons.
        SetButtons(onlyK2);
        OpenSlot(2, [&](WarningDlg& d) {
            const skin::SkinRect slot = window_->Layouts().main.areas[mi::Slot(2)];
            EXPECT_EQ(d.pos(), window_->mapToGlobal(QPoint(slot.x, slot.y + slot.height)))
                << "at the menu's place";
            c.answer(d, window_->Layouts().warning);
        });
        EXPECT_EQ(menus_->IsOpen(), c.opens) << c.what;
        EXPECT_EQ(ButtonsNow(), onlyK2) << c.what << ": nothing changed yet";
        // The refused answers leave no menu to choose from.
        if (!c.opens) continue;
        // K2 picks code 3: K3 takes the left button, its own function is lost.
        ClickRow(*menus_->Menu(), 3);
        // Slot 2 changes from 1 to 3, and slot 3 changes from 5 to 1.
        EXPECT_EQ(ButtonsNow(), (Buttons{2, 3, 3, 1, 4, 15, 16})) << c.what;
    }

    // Any other left button: no warning. None at all: the warning again.
    SetButtons(kTwoLeftButtons);
    OpenSlot(0);
    EXPECT_TRUE(menus_->IsOpen());
    // No slot holds code 1 at all.
    SetButtons({2, 2, 2, 2, 2, 2, 2});
    OpenSlot(6, [](WarningDlg& d) { QTest::keyClick(&d, Qt::Key_Escape); });
    EXPECT_FALSE(menus_->IsOpen());
}

TEST_F(FunctionMenuTest, TheWarningShowsItsHoveredAnswerAndTexts) {
    // Slot 0 holds the only code 1, so opening it shows the warning.
    SetButtons({1, 2, 3, 5, 4, 15, 16});
    QImage normal;
    QImage hovered;
    OpenSlot(0, [&](WarningDlg& d) {
        normal = d.grab().toImage();
        MoveOn(&d, Centre(window_->Layouts().warning, 1));
        EXPECT_EQ(d.Hover(), skin::kWarningCancel);
        hovered = d.grab().toImage();
        // The script closes the warning itself; a warning left open would count as a failure in
        // OpenSlot.
        d.reject();
    });
    const skin::SkinRect cancel = window_->Layouts().warning.areas[1];
    const QImage over = skinui::LoadSkinImage(QString::fromStdString((home_ / "skins").string()),
                                              "warning_over.jpg");
    // One pixel inside the cancel area's top-left corner.
    const QPoint corner(cancel.x + 1, cancel.y + 1);  // its frame, away from the text
    // The hovered picture must lie within 12 of the skin's hover image at that pixel, and the
    // normal picture must differ from it by more than 20.
    EXPECT_LT(Distance(hovered.pixel(corner), over.pixel(corner)), 12);
    EXPECT_GT(Distance(normal.pixel(corner), over.pixel(corner)), 20);
    // The message's text: red pixels in its area.
    const skin::SkinRect message = window_->Layouts().warning.areas[2];
    int red = 0;
    for (int y = message.y; y < message.y + message.height; ++y) {
        for (int x = message.x; x < message.x + message.width; ++x) {
            const QRgb p = normal.pixel(x, y);
            // A pixel counts as red when its red channel is above 150 and both green and blue are
            // below 90; more than 30 such pixels are required.
            if (qRed(p) > 150 && qGreen(p) < 90 && qBlue(p) < 90) ++red;
        }
    }
    EXPECT_GT(red, 30);
}

}  // namespace
}  // namespace trq::app
