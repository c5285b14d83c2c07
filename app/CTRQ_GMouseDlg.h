#pragma once

// The main window: a frameless window in the shape of the skin's mask, painted from the
// skin's pictures by the paint plan, with the tray icon beside it. It forwards pointer
// events to the skin's rules (hover, press, release) and carries out the actions they
// return on the resident core; driver events reach it queued on its own thread.

#include <QImage>
#include <QPoint>
#include <QRegion>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "app/CoreShutdown.h"
#include "app/LedPreviewController.h"
#include "app/WindowHooks.h"
#include "base/FileResult.h"
#include "driver/DriverChange.h"
#include "driver/StartUp.h"
#include "skin/ClickDispatch.h"
#include "skin/HoverTracker.h"
#include "skin/Page.h"
#include "skin/PaintPlan.h"
#include "skin/SkinLayout.h"
#include "skin/ui/PlanPainter.h"
#include "skin/ui/WindowShape.h"

namespace trq::base {
class Notifier;
}
namespace trq::skinui {
class SkinPictures;
}

namespace trq::session {
class DriverSession;
}

namespace trq::app {

class DriverEvents;
class SkinPreload;
class TrayIcon;

class CTRQ_GMouseDlg : public QWidget {
    Q_OBJECT

  public:
    // `session`, `events` and `notifier` must outlive the window.
    CTRQ_GMouseDlg(session::DriverSession& session, DriverEvents& events, base::Notifier& notifier,
                   WindowHooks hooks = {}, QWidget* parent = nullptr);
    ~CTRQ_GMouseDlg() override;

    // The start-up sequence: workers, settings, title, skin layouts, fonts, shape, menus,
    // the mouse, apply, tray icon; the apply's settings file update is written after the
    // window's first paint (SaveStartUpFile). True when the window is to be shown; false when the
    // program is to end (a missing layout file or mask, or no mouse: the user was told and
    // ExitDriver has run). A stop request (StopRequest) or ExitDriver during the start-up
    // ends it at its next step, with ExitDriver run once; see StoppedInStartUp.
    bool OnInitDialog();
    // The same with the skin's preparation already under way (started by the caller as
    // early as it can, for the page shown first: Main).
    bool OnInitDialog(SkinPreload& preload);
    // Writes the start-up apply's settings file update now if it still waits (a start
    // without a window has no first paint to wait for); a failure is told.
    void SaveStartUpFile();

    // Shows the window normal, on top and focused, on the screen's work area, whatever
    // state it was in: hidden to the tray, minimised, or hidden after a restore from the
    // taskbar (tray menu, tray click, a second copy of the program).
    void ShowWindowCommand();
    // Hides the window to the tray; where the desktop has no tray it only minimises, since
    // a hidden window could not be brought back.
    void HideToTray();
    // Removes the tray icon, runs the core's exit sequence (CoreShutdown: what the mouse
    // holds released, the close command last, the pointer speed), closes any open dialog
    // and the window; then ended() is emitted. Runs once.
    void ExitDriver();
    void SwitchLanguage(base::Language language);
    // A command of the tray or window menu.
    void HandleCommand(int id);
    // Says on the status line that an action was done, for skin::kStatusNoteMs; a later
    // note replaces it.
    void ShowNote(const skin::StatusNote& note);

    // Run after the exit sequence when the unplugged mouse ended the program (the program
    // sends its desktop notification there; nothing by default).
    void SetUnplugNotice(std::function<void()> tell) { tellUnplugged_ = std::move(tell); }
    // Tells the plug-in message of a start-up without the mouse instead of the notifier
    // (a start nobody asked for, such as autostart, pops up no message box).
    void SetMouseAbsentTeller(std::function<void(const std::string&)> tell) {
        tellMouseAbsent_ = std::move(tell);
    }

    // Where the web link goes (QDesktopServices by default; tests record instead).
    void SetUrlOpener(std::function<void(const QUrl&)> open) { openUrl_ = std::move(open); }
    // How a drag asks the window manager to move the window (QWindow::startSystemMove by
    // default; tests record instead). False: the window follows the pointer itself.
    void SetSystemMove(std::function<bool()> start) { startSystemMove_ = std::move(start); }

    // --- What tests and the benchmark look at ---
    skin::Page CurrentPage() const { return page_; }
    const skin::HoverState& Hover() const { return hover_; }
    const skin::SkinLayouts& Layouts() const { return layouts_; }
    bool LeftButtonHeld() const { return leftButtonHeld_; }
    bool Ended() const { return ended_; }
    // The start-up ended because a stop was requested, not because it failed.
    bool StoppedInStartUp() const { return stoppedInStartUp_; }
    // How the start-up ended (what OnInitDialog acted on).
    const driver::StartUpOutcome& StartUpResult() const { return startUp_; }
    bool PreviewRunning() const { return preview_.Running(); }
    const QRegion& WindowRegion() const { return windowRegion_; }
    TrayIcon& Tray() { return *tray_; }
    // The plan the next paint executes.
    skin::PaintPlan CurrentPlan() const;
    const skin::StatusNote& Note() const { return note_; }
    // How long a note stays (skin::kStatusNoteMs by default); a note shown now restarts.
    void SetNoteTime(std::chrono::milliseconds time) {
        noteTimer_.setInterval(static_cast<int>(time.count()));
    }

  signals:
    void ended();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    skin::PaintState CurrentPaintState() const;
    // Lays out and draws the shown page's texts once, so the first paint finds them ready.
    void WarmUpTexts();
    void Repaint(skin::HoverRepaint what);
    // The one way a change reaches the screen: the areas where the plan now differs from
    // the one last asked for are repainted (within `within`, when given), nothing else.
    void Refresh(const QRegion& within = QRegion());
    // The whole window, for what the plan does not show: another page's pictures, layouts.
    void RefreshWhole();

    // Between start-up steps: true (with ExitDriver run) when the start-up must end here.
    bool StopStartUp();
    bool LoadLayouts(base::Language language);
    // Shapes the window from its mask's region; a missing or refused mask ends the program.
    bool ShapeMainWindow(const skinui::MaskLoad& mask);
    // Tells the user of the page pictures refused while painting, after the paint: the
    // window keeps running, their parts drawn grey.
    void ReportPictureProblems();

    void Press(const skin::PressAction& action, QPointF globalPos);
    void Release(const skin::ReleaseAction& action);
    void GoToPage(skin::Page to);
    // A press on no item arms a drag; the first motion with the left button still held
    // starts it. A click without motion moves nothing.
    void ArmDrag(QPointF globalPos);
    void StartArmedDrag(QPointF globalPos);
    // Keeps the window, or where it does not fit its title row, inside the work area of its
    // screen; `centre` places it in the middle of the primary screen first (start-up).
    void KeepOnScreen(bool centre);
    void EditSettings(const skin::PressAction& action);
    void SaveProfile();
    void Apply();
    void PickProfile(int profile);
    void HideDroppingChanges();
    void ResetToDefaults();
    void StopRecording();
    void ToggleLoopWhileHeld();
    void Minimise();
    void ShowWindowMenu(QPoint globalPos);
    void ShowAbout();

    void OnDriverChanged(const driver::DriverChange& change);
    // The LED preview's inputs from the core (a DPI switch, an apply).
    void SyncPreviewInputs();
    void UpdatePreviewRunning();
    void Report(const base::FileResult& result);

    session::DriverSession& session_;
    base::Notifier& notifier_;
    WindowHooks hooks_;
    std::function<void(const QUrl&)> openUrl_;
    std::function<bool()> startSystemMove_;
    std::function<void()> tellUnplugged_;
    std::function<void(const std::string&)> tellMouseAbsent_;

    skin::SkinLayouts layouts_;
    std::unique_ptr<skinui::SkinPictures> pictures_;
    QRegion windowRegion_;
    QRegion hoverRegion_;
    skinui::PlanPainter painter_;
    // The plan the screen shows once the pending paints are done.
    skin::PaintPlan shownPlan_;

    skin::Page page_ = skin::Page::Main;
    skin::HoverState hover_;
    bool leftButtonHeld_ = false;

    // A press on no item waiting for the first motion; moving the window by hand where the
    // window manager cannot move it.
    bool dragArmed_ = false;
    bool draggingByHand_ = false;
    QPoint dragOffset_;

    LedPreviewController preview_;

    skin::StatusNote note_;
    QTimer noteTimer_;  // ends the note

    std::unique_ptr<TrayIcon> tray_;
    CoreShutdown coreShutdown_;
    driver::StartUpOutcome startUp_;
    bool ended_ = false;
    bool stoppedInStartUp_ = false;
};

}  // namespace trq::app
