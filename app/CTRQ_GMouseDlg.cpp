#include "app/CTRQ_GMouseDlg.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>
#include <optional>

#include "app/AfterFirstPaint.h"
#include "app/AppIcon.h"
#include "app/CAboutDlg.h"
#include "app/DriverEvents.h"
#include "app/MessageBoxes.h"
#include "app/SkinPreload.h"
#include "app/StopRequest.h"
#include "app/TrayIcon.h"
#include "app/WindowCommands.h"
#include "app/X11WindowState.h"
#include "base/Messages.h"
#include "session/DriverSession.h"
#include "skin/SkinIndexMap.h"
#include "skin/SkinLayoutFile.h"
#include "skin/WindowPlacement.h"
#include "skin/ui/CTrqMenu.h"
#include "skin/ui/SkinPictures.h"
#include "skin/ui/WindowShape.h"

namespace trq::app {
namespace {

constexpr char kMaskPicture[] = "main_mask.jpg";

QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

skin::SkinPoint ToSkin(QPointF p) {
    const QPoint q = p.toPoint();
    return {q.x(), q.y()};
}

skin::SkinRect ToSkin(const QRect& r) {
    return {r.x(), r.y(), r.width(), r.height()};
}

}  // namespace

CTRQ_GMouseDlg::CTRQ_GMouseDlg(session::DriverSession& session, DriverEvents& events,
                               base::Notifier& notifier, WindowHooks hooks, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      session_(session),
      notifier_(notifier),
      hooks_(std::move(hooks)),
      openUrl_([](const QUrl& url) { QDesktopServices::openUrl(url); }),
      startSystemMove_([this] {
          QWindow* window = windowHandle();
          return window != nullptr && window->startSystemMove();
      }),
      preview_([this] {
          // The preview changes its own area only, and a step that shows the same colour
          // repaints nothing.
          QMetaObject::invokeMethod(
              this, [this] { Refresh(); }, Qt::QueuedConnection);
      }),
      tray_(std::make_unique<TrayIcon>()),
      coreShutdown_(session.Driver(), [&session] { session.FlushTrace(); }) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    connect(&events, &DriverEvents::changed, this, &CTRQ_GMouseDlg::OnDriverChanged);
    connect(&events, &DriverEvents::problem, this,
            [this](const QString& text) { notifier_.ShowMessage(text.toStdString()); });
    connect(tray_.get(), &TrayIcon::commandChosen, this, &CTRQ_GMouseDlg::HandleCommand);
    connect(tray_.get(), &TrayIcon::showRequested, this, &CTRQ_GMouseDlg::ShowWindowCommand);
    noteTimer_.setSingleShot(true);
    noteTimer_.setInterval(skin::kStatusNoteMs);
    connect(&noteTimer_, &QTimer::timeout, this, [this] {
        note_ = {};
        Refresh();
    });
    const DoneTeller tellDone = [this](const skin::StatusNote& note) { ShowNote(note); };
    hooks_.macroPage->SetDoneTeller(tellDone);
    hooks_.profileFiles->SetDoneTeller(tellDone);
}

CTRQ_GMouseDlg::~CTRQ_GMouseDlg() {
    preview_.Stop();
}

bool CTRQ_GMouseDlg::OnInitDialog() {
    // The skin's mask, pictures and fonts do not depend on the settings: they are made
    // beside the steps that read them.
    SkinPreload preload(QString::fromStdString(session_.Paths().SkinFolder().string()), page_,
                        session_.Driver().StoredLanguage(), skin::PictureCache());
    return OnInitDialog(preload);
}

bool CTRQ_GMouseDlg::OnInitDialog(SkinPreload& preload) {
    driver::MouseDriver& driver = session_.Driver();
    // The workers start first; they wait until the mouse is open. From here on the mouse's
    // removal is heard.
    driver.StartWorkers();
    setWindowIcon(tray_->Icon());
    driver::StartUpSteps steps;
    steps.stopRequested = [this] { return ended_ || StopRequest::Requested(); };
    steps.tellMouseAbsent = tellMouseAbsent_;
    // The reports go out now; the file's update, with its flush, waits for the first paint.
    steps.holdApplyFile = true;
    steps.afterSettings = [&] {
        setWindowTitle(FromUtf8(base::kWindowTitle));
        const base::Language language = driver.Language();
        if (!LoadLayouts(language)) return false;
        if (!ShapeMainWindow(preload.TakeMask())) return false;
        hooks_.macroPage->LoadContextMenu(language);
        tray_->LoadMenu(language);
        return true;
    };
    // While the mouse settles, the page's texts are drawn once and dropped, as the pictures
    // are still being decoded: text is slow the first time this thread draws it, and the
    // first paint, after the apply, should be quick.
    steps.whileMouseSettles = [&] {
        WarmUpTexts();
        pictures_ = preload.TakePictures();
    };
    startUp_ = session_.StartUp(steps);
    const std::string problem = startUp_.Problem();
    switch (startUp_.end) {
        case driver::StartUpEnd::Applied:
            break;
        case driver::StartUpEnd::Unreadable:
            // Nothing is sent or saved over settings that could not be read.
            notifier_.ShowMessage(problem);
            ExitDriver();
            return false;
        case driver::StartUpEnd::MouseAbsent:
            ExitDriver();
            return false;
        case driver::StartUpEnd::Stopped:
            // Ended by a failed step (told, and ExitDriver ran), or by a stop request.
            StopStartUp();
            return false;
    }
    if (StopStartUp()) return false;
    if (!problem.empty()) {
        notifier_.ShowMessage(problem);
        if (StopStartUp()) return false;
    }
    SyncPreviewInputs();
    repaint();
    tray_->Add();
    AfterFirstPaint(*this, [this] { SaveStartUpFile(); });
    return true;
}

void CTRQ_GMouseDlg::SaveStartUpFile() {
    if (!ended_) Report(session_.Driver().SaveHeldApply());
}

bool CTRQ_GMouseDlg::StopStartUp() {
    // A stop request, or an end that came meanwhile (the mouse removed while a message box
    // waited): the start-up never resumes after ExitDriver.
    if (!ended_ && !StopRequest::Requested()) return false;
    stoppedInStartUp_ = !ended_;
    ExitDriver();
    return true;
}

bool CTRQ_GMouseDlg::LoadLayouts(base::Language language) {
    const skin::SkinLoadResult result =
        skin::LoadSkinLayouts(session_.Paths().SkinFolder(), language, layouts_);
    for (std::size_t i = 0; i < result.warnings.size(); ++i) {
        notifier_.ShowMessage(base::kLayoutValueMessage);
    }
    if (!result.ok()) {
        notifier_.ShowMessage(std::string(base::kFileNotFoundMessage) + "\n" + result.file.path);
        ExitDriver();
        return false;
    }
    return true;
}

bool CTRQ_GMouseDlg::ShapeMainWindow(const skinui::MaskLoad& mask) {
    const std::optional<skinui::MaskShape>& shape = mask.shape;
    if (!shape || shape->size.isEmpty()) {
        // Without the mask the window has neither size nor shape.
        if (mask.result.error == base::FileError::ReadFailed) {
            notifier_.ShowMessage(base::Describe(mask.result));
        } else {
            const QString skinFolder =
                QString::fromStdString(session_.Paths().SkinFolder().string());
            notifier_.ShowMessage(std::string(base::kFileNotFoundMessage) + "\n" +
                                  skinui::SkinPicturePath(skinFolder, kMaskPicture).toStdString());
        }
        ExitDriver();
        return false;
    }
    windowRegion_ = shape->region;
    hoverRegion_ = skinui::BuildHoverRegion(windowRegion_, layouts_);
    setFixedSize(shape->size);
    setMask(windowRegion_);
    KeepOnScreen(true);
    return true;
}

void CTRQ_GMouseDlg::KeepOnScreen(bool centre) {
    const QScreen* screen = centre ? nullptr : QGuiApplication::screenAt(frameGeometry().center());
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    const skin::SkinRect work = ToSkin(screen->availableGeometry());
    const skin::SkinRect row = skin::TitleRow(layouts_.main);
    const QRect frame = frameGeometry();
    const skin::SkinPoint at = centre ? skin::CentreWindow(frame.width(), frame.height(), work, row)
                                      : skin::FitWindow(ToSkin(frame), work, row);
    if (QPoint(at.x, at.y) != frame.topLeft()) move(at.x, at.y);
}

// --- Painting ---

skin::PaintState CTRQ_GMouseDlg::CurrentPaintState() const {
    // One look at the core, so the paint never mixes two moments of it.
    const driver::DriverSnapshot core = session_.Driver().TakeSnapshot();
    skin::PaintState state;
    state.page = page_;
    state.mainHover = hover_.mainHover;
    state.advancedHover = hover_.advancedHover;
    state.colorHover = hover_.colorHover;
    state.leftButtonHeld = leftButtonHeld_;
    const skin::LedPreview shown = preview_.Shown();
    state.previewColor = shown.previewColor;
    state.previewGray = shown.previewGray;
    state.settings = core.settings;
    state.currentProfile = core.currentProfile;
    state.appliedProfile = core.appliedProfile;
    state.unsavedEdits = core.UnsavedEdits();
    state.note = note_;
    state.language = core.language;
    state.appliedDpiCodes = core.applied.dpiCodes;
    state.recording = hooks_.macroPage->Recording();
    state.pressCount = hooks_.macroPage->PressCount();
    state.releaseCount = hooks_.macroPage->ReleaseCount();
    skin::SetMacroState(state, core.currentMacro, core.macroCount, core.macroNames,
                        core.macroRepeatMode);
    return state;
}

skin::PaintPlan CTRQ_GMouseDlg::CurrentPlan() const {
    return skin::BuildPaintPlan(CurrentPaintState(), layouts_);
}

void CTRQ_GMouseDlg::WarmUpTexts() {
    painter_.PrepareTexts(CurrentPlan());
}

void CTRQ_GMouseDlg::paintEvent(QPaintEvent* event) {
    hooks_.functionMenus->BeforeWindowPaint();
    if (!pictures_) return;
    skin::PaintPlan plan = CurrentPlan();
    const QRegion& region = event->region();
    QPainter painter(this);
    painter_.Paint(plan, *pictures_, painter, region);
    if (plan.page != shownPlan_.page || plan.font != shownPlan_.font ||
        plan.ops != shownPlan_.ops) {
        // A change nobody refreshed for. This paint may not even reach the screen (a grab),
        // so all that it changed is repainted.
        const QRegion missed = painter_.ChangedArea(shownPlan_, plan, rect());
        shownPlan_ = std::move(plan);
        if (!missed.isEmpty()) update(missed);
    }
    ReportPictureProblems();
}

void CTRQ_GMouseDlg::ReportPictureProblems() {
    // Never a message box inside a paint: it would paint again from within.
    for (const base::FileResult& problem : pictures_->TakeProblems()) {
        QMetaObject::invokeMethod(
            this, [this, text = base::Describe(problem)] { notifier_.ShowMessage(text); },
            Qt::QueuedConnection);
    }
}

void CTRQ_GMouseDlg::Repaint(skin::HoverRepaint what) {
    switch (what) {
        case skin::HoverRepaint::None:
            break;
        case skin::HoverRepaint::HoverRegion:
            Refresh(hoverRegion_);
            break;
        case skin::HoverRepaint::Window:
            Refresh();
            break;
    }
}

void CTRQ_GMouseDlg::Refresh(const QRegion& within) {
    skin::PaintPlan plan = CurrentPlan();
    QRegion changed = painter_.ChangedArea(shownPlan_, plan, rect());
    shownPlan_ = std::move(plan);
    if (!within.isEmpty()) changed &= within;
    if (!changed.isEmpty()) update(changed);
}

void CTRQ_GMouseDlg::RefreshWhole() {
    shownPlan_ = CurrentPlan();
    update();
}

// --- Pointer ---

void CTRQ_GMouseDlg::mouseMoveEvent(QMouseEvent* event) {
    if (draggingByHand_) {
        move(event->globalPosition().toPoint() - dragOffset_);
        return;
    }
    if (dragArmed_) {
        dragArmed_ = false;
        if (event->buttons() & Qt::LeftButton) {
            StartArmedDrag(event->globalPosition());
            return;
        }
    }
    if (leftButtonHeld_ && !(event->buttons() & Qt::LeftButton)) {
        // The release went elsewhere (e.g. to the window manager after a move).
        leftButtonHeld_ = false;
        Refresh();
    }
    Repaint(skin::TrackHover(ToSkin(event->position()), page_, layouts_, hover_));
}

void CTRQ_GMouseDlg::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const skin::PressAction action = skin::OnPress(page_, hover_, hooks_.functionMenus->IsOpen(),
                                                   ToSkin(event->position()), layouts_);
    if (action.holdButton) {
        leftButtonHeld_ = true;
        Refresh();
    }
    if (action.closeFunctionMenu) hooks_.functionMenus->Close();
    Press(action, event->globalPosition());
}

void CTRQ_GMouseDlg::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    dragArmed_ = false;
    draggingByHand_ = false;
    leftButtonHeld_ = false;
    const skin::ReleaseAction action = skin::OnRelease(hover_.mainHover);
    if (action.clearMainHover) hover_.mainHover = skin::kNoItem;
    Refresh();
    Release(action);
}

void CTRQ_GMouseDlg::Press(const skin::PressAction& action, QPointF globalPos) {
    using skin::PressKind;
    switch (action.kind) {
        case PressKind::None:
            break;
        case PressKind::GoToPage:
            GoToPage(action.page);
            break;
        case PressKind::ImportProfile:
            hooks_.profileFiles->ImportProfile();
            break;
        case PressKind::ExportProfile:
            hooks_.profileFiles->ExportProfile();
            break;
        case PressKind::SaveProfile:
            SaveProfile();
            break;
        case PressKind::OpenFunctionMenu:
            hooks_.functionMenus->Open(*this, layouts_, action.value);
            // The left-button warning's modal loop took this press's release.
            if (leftButtonHeld_ && !(QGuiApplication::mouseButtons() & Qt::LeftButton)) {
                leftButtonHeld_ = false;
                Refresh();
            }
            break;
        case PressKind::DragWindow:
            ArmDrag(globalPos);
            break;
        case PressKind::SetWheelStatus:
        case PressKind::ToggleDpiLevelEnabled:
        case PressKind::SelectDpiLevel:
        case PressKind::SetDpiValue:
        case PressKind::SetDpiSpeed:
        case PressKind::SetWheelSpeed:
        case PressKind::SetFireTimeFromSlider:
        case PressKind::IncrementFireTime:
        case PressKind::DecrementFireTime:
        case PressKind::SetLedStatus:
            EditSettings(action);
            break;
        case PressKind::ImportMacros:
        case PressKind::ExportMacros:
        case PressKind::NewMacro:
        case PressKind::DeleteMacro:
        case PressKind::ToggleRecording:
        case PressKind::SaveMacroSettings:
        case PressKind::ToggleRepeatMode:
            // The recorder and the step list are the page's own; the macros' changes come
            // as notices.
            hooks_.macroPage->Act(action.kind);
            Refresh();
            break;
        case PressKind::ToggleLoopWhileHeld:
            ToggleLoopWhileHeld();
            break;
    }
}

void CTRQ_GMouseDlg::Release(const skin::ReleaseAction& action) {
    using skin::ReleaseKind;
    switch (action.kind) {
        case ReleaseKind::None:
            break;
        case ReleaseKind::HideDroppingChanges:
            HideDroppingChanges();
            break;
        case ReleaseKind::Apply:
            Apply();
            break;
        case ReleaseKind::PickProfile:
            PickProfile(action.value);
            break;
        case ReleaseKind::Minimise:
            Minimise();
            break;
        case ReleaseKind::HideToTray:
            HideToTray();
            break;
        case ReleaseKind::ResetToDefaults:
            ResetToDefaults();
            break;
        case ReleaseKind::SwitchLanguage:
            SwitchLanguage(base::LanguageFromStored(action.value));
            break;
        case ReleaseKind::OpenWebLink: {
            // The guide that came with this copy: it matches the program, and needs no network.
            const std::filesystem::path guide = session_.Paths().UserGuide();
            std::error_code ec;
            if (std::filesystem::is_regular_file(guide, ec)) {
                openUrl_(QUrl::fromLocalFile(QString::fromStdString(guide.string())));
            } else {
                notifier_.ShowMessage(
                    base::GuideNotFoundMessage(session_.Driver().Language(), guide));
            }
            break;
        }
    }
}

void CTRQ_GMouseDlg::GoToPage(skin::Page to) {
    const skin::PageChange change = skin::ChangePage(page_, to);
    hooks_.functionMenus->Close();
    if (change.destroyMacroControls) hooks_.macroPage->DestroyControls();
    page_ = change.to;
    // Only the shown page's pictures stay decoded.
    if (pictures_) pictures_->Release();
    UpdatePreviewRunning();
    if (change.createMacroControls) {
        hooks_.macroPage->CreateControls(*this, layouts_);
        hooks_.macroPage->RefreshMacroNameList();
    }
    // The whole window: until the macro page's controls cover their areas, a repaint of the
    // hover region alone would leave the old page showing there.
    RefreshWhole();
}

void CTRQ_GMouseDlg::ArmDrag(QPointF globalPos) {
    // Asking the window manager on the press itself would start a move that a quick
    // release, already on its way, can no longer end.
    dragArmed_ = true;
    dragOffset_ = globalPos.toPoint() - pos();
}

void CTRQ_GMouseDlg::StartArmedDrag(QPointF globalPos) {
    if (startSystemMove_()) return;
    draggingByHand_ = true;
    move(globalPos.toPoint() - dragOffset_);
}

// --- Settings ---

void CTRQ_GMouseDlg::EditSettings(const skin::PressAction& action) {
    session_.Driver().EditSettings(
        [&action](settings::DeviceSettings& s) { skin::ApplySettingsEdit(action, s); });
}

void CTRQ_GMouseDlg::SaveProfile() {
    driver::MouseDriver& driver = session_.Driver();
    const base::FileResult saved = driver.SaveCurrentProfile();
    // A save changes no setting, so no notice comes: the mark of unsaved edits goes here.
    if (saved.ok()) {
        ShowNote({skin::DoneAction::Saved, driver.CurrentProfile(), {}});
    } else {
        Refresh();
    }
    Report(saved);
}

void CTRQ_GMouseDlg::Apply() {
    driver::MouseDriver& driver = session_.Driver();
    const std::int32_t profile = driver.CurrentProfile();
    const driver::ApplyResult result = driver.Apply();
    // Only what fully arrived is said to be applied.
    if (result.file.ok() && result.reportsSent == driver::kApplyReportCount) {
        ShowNote({skin::DoneAction::Applied, profile, {}});
    }
    Report(result.file);
}

void CTRQ_GMouseDlg::ShowNote(const skin::StatusNote& note) {
    note_ = note;
    noteTimer_.start();
    Refresh();
}

void CTRQ_GMouseDlg::PickProfile(int profile) {
    // A profile without a section reads as zeros, as it always has; a file that cannot be
    // read keeps the profile in use.
    Report(session_.Driver().SelectProfile(profile));
}

void CTRQ_GMouseDlg::HideDroppingChanges() {
    // Told after the driver released its lock.
    Report(session_.Driver().DropUnappliedEdits());
    HideToTray();
}

void CTRQ_GMouseDlg::ResetToDefaults() {
    // One click would otherwise take every profile and recorded macro, with no undo.
    const base::Language language = session_.Driver().Language();
    StopRecording();
    if (!AskYesNo(this, FromUtf8(base::ResetQuestion(language)), language)) return;
    const driver::ResetResult result = session_.Driver().ResetToDefaults();
    Report(result.profiles);
    Report(result.macros);
    Report(result.apply.file);
}

void CTRQ_GMouseDlg::ToggleLoopWhileHeld() {
    session_.Driver().ToggleLoopWhileHeld();
}

void CTRQ_GMouseDlg::StopRecording() {
    // The keyboard comes back before anything is asked or told. (The core would end the
    // recording anyway as it replaces the macros, storing nothing.)
    if (hooks_.macroPage->Recording()) hooks_.macroPage->Act(skin::PressKind::ToggleRecording);
}

void CTRQ_GMouseDlg::SwitchLanguage(base::Language language) {
    StopRecording();
    hooks_.functionMenus->Close();  // it shows the old language's texts
    // The new language's layouts come before its macros: a missing layout file ends the
    // program before anything about the macro file is said.
    bool layoutsLoaded = false;
    const driver::LanguageResult result = session_.Driver().SwitchLanguage(
        language, [&] { return layoutsLoaded = LoadLayouts(language); });
    if (!layoutsLoaded) return;
    Report(result.written);
    hooks_.macroPage->LoadContextMenu(language);
    tray_->LoadMenu(language);
    setWindowTitle(FromUtf8(base::kWindowTitle));
    // The layouts are the window's own; the core's changes come as notices. The old
    // language's texts are not drawn again.
    painter_.DropTextLayouts();
    RefreshWhole();
}

void CTRQ_GMouseDlg::Report(const base::FileResult& result) {
    if (!result.ok()) notifier_.ShowMessage(base::Describe(result));
}

// --- Window commands ---

void CTRQ_GMouseDlg::HandleCommand(int id) {
    switch (WindowCommandOf(id)) {
        case WindowCommand::None:
            break;
        case WindowCommand::ShowWindow:
            ShowWindowCommand();
            break;
        case WindowCommand::ExitDriver:
            ExitDriver();
            break;
        case WindowCommand::Minimise:
            Minimise();
            break;
        case WindowCommand::Close:
            HideToTray();
            break;
        case WindowCommand::About:
            ShowAbout();
            break;
    }
}

void CTRQ_GMouseDlg::ShowWindowCommand() {
    if (ended_) return;
    // Hidden after a restore from the taskbar, the window would otherwise map minimised.
    ForgetMinimisedStart(*this);
    KeepOnScreen(false);
    showNormal();
    raise();
    activateWindow();
}

void CTRQ_GMouseDlg::HideToTray() {
    if (!TrayIcon::TrayAvailable()) {
        Minimise();
        return;
    }
    hide();
    // Puts the icon back should it have vanished (e.g. the tray host restarted).
    tray_->Add();
}

void CTRQ_GMouseDlg::Minimise() {
    showMinimized();
}

void CTRQ_GMouseDlg::ExitDriver() {
    if (ended_) return;
    ended_ = true;
    hooks_.functionMenus->Close();
    preview_.Stop();
    tray_->Remove();
    coreShutdown_.Run();
    // A message box or dialog open now would keep the program up until OK is clicked.
    StopRequest::CloseDialogs();
    close();
    emit ended();
}

void CTRQ_GMouseDlg::ShowWindowMenu(QPoint globalPos) {
    const auto entries = WindowMenuEntries(session_.Driver().Language());
    skinui::CTrqMenu* menu = skinui::BuildTrqMenu(std::span<const skin::MenuEntry>(entries), this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    connect(menu, &skinui::CTrqMenu::commandChosen, this, &CTRQ_GMouseDlg::HandleCommand,
            Qt::QueuedConnection);
    menu->popup(globalPos);
}

void CTRQ_GMouseDlg::ShowAbout() {
    CAboutDlg about(session_.Driver().Language(), this);
    about.exec();
}

void CTRQ_GMouseDlg::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Escape:
            // Closes an open function menu (the menu never has the focus), never the window.
            hooks_.functionMenus->Close();
            event->accept();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Never end or hide the window.
            event->accept();
            return;
        case Qt::Key_Space:
            if (event->modifiers() == Qt::AltModifier) {
                ShowWindowMenu(mapToGlobal(QPoint(0, 0)));
                return;
            }
            break;
        default:
            break;
    }
    QWidget::keyPressEvent(event);
}

void CTRQ_GMouseDlg::contextMenuEvent(QContextMenuEvent* event) {
    ShowWindowMenu(event->globalPos());
}

void CTRQ_GMouseDlg::closeEvent(QCloseEvent* event) {
    if (ended_) {
        event->accept();
        return;
    }
    event->ignore();
    HideToTray();
}

// --- The LED preview runs only while the Color page can be seen ---

void CTRQ_GMouseDlg::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    UpdatePreviewRunning();
}

void CTRQ_GMouseDlg::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    hooks_.functionMenus->Close();
    UpdatePreviewRunning();
    // A window in the tray may stay there for days: it keeps no pictures meanwhile.
    if (pictures_) pictures_->Release();
}

void CTRQ_GMouseDlg::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        if (isMinimized()) hooks_.functionMenus->Close();
        UpdatePreviewRunning();
    }
}

void CTRQ_GMouseDlg::UpdatePreviewRunning() {
    const bool wanted = !ended_ && page_ == skin::Page::Color && isVisible() && !isMinimized();
    const driver::DriverSnapshot core = session_.Driver().TakeSnapshot();
    preview_.Update(wanted, core.settings.dpiLevel, core.applied.ledMode);
}

void CTRQ_GMouseDlg::SyncPreviewInputs() {
    const driver::DriverSnapshot core = session_.Driver().TakeSnapshot();
    preview_.SetInputs(core.settings.dpiLevel, core.applied.ledMode);
}

// --- Driver events ---

void CTRQ_GMouseDlg::OnDriverChanged(const driver::DriverChange& change) {
    if (ended_) return;
    if (change.what == driver::ChangeKind::MouseRemoved) {
        ExitDriver();
        if (tellUnplugged_) tellUnplugged_();
        return;
    }
    if (change.what == driver::ChangeKind::WriteFailed) {
        for (const base::FileResult& failed : session_.Driver().TakeWriteFailures()) {
            Report(failed);
        }
    }
    if (change.what == driver::ChangeKind::Macros) {
        // An open menu lists the macros as they were when it opened (the tool may import
        // others meanwhile): it goes rather than offer names that are no longer there.
        hooks_.functionMenus->Close();
        // Every change of the macros, the page's own and the tool's, reaches the page here.
        hooks_.macroPage->MacrosChanged();
    }
    // The one place a change of the core repaints the window: every edit, apply, profile
    // pick, import and mouse switch ends here, once per change, queued.
    SyncPreviewInputs();
    Refresh();
}

}  // namespace trq::app
