/*
 * Creates, places and tears down the function menu, its sub-menu and the left-button warning for a
 * main window slot. Open closes anything already shown, may run the modal warning, then builds the
 * menu; hovering a group row builds the sub-menu beside it, and a release turns the row into a
 * code through the skin rules and stores it with Choose. Decoded pictures are cached per pop-up
 * kind in optional PopupSkin members and dropped when the watched window hides. Problems reading
 * pictures are queued to the notifier, never shown inside the click that opened a pop-up.
 */
#include "app/FunctionMenus.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <chrono>

#include "app/FunctionMenuPopup.h"
#include "app/WarningDlg.h"
#include "base/Notifier.h"
#include "base/Utf8.h"
#include "driver/MouseDriver.h"
#include "skin/ui/SkinFonts.h"
#include "skin/ui/WindowShape.h"

namespace trq::app {
namespace {

// Sizes used when a mask picture is missing: the default skin's.
constexpr QSize kFallbackMenuMask{180, 281};
constexpr QSize kFallbackSubMenuMask{200, 337};
constexpr QSize kFallbackWarningMask{440, 180};

// The sub-menu stays this long after a choice, so its release shows.
constexpr std::chrono::milliseconds kSubMenuLinger{10};

// Given to the function menu as its window title.
constexpr char kMenuTitle[] = "MainMenuDlg";

skin::SkinRect ToSkin(const QRect& r) {
    return {r.x(), r.y(), r.width(), r.height()};
}

// Hidden at once, deleted once the event being handled (maybe its own) is over.
void Dispose(QWidget* popup) {
    // A null pop-up is ignored, so every Close path may call this unconditionally.
    if (popup == nullptr) return;
    popup->hide();
    popup->deleteLater();
}

}  // namespace

FunctionMenus::FunctionMenus(driver::MouseDriver& driver, base::Notifier& notifier,
                             QString skinFolder)
    : driver_(driver), notifier_(notifier), skinFolder_(std::move(skinFolder)) {}

// A QPointer is null once its pop-up has been destroyed by deleteLater, so only pop-ups still
// alive are deleted here.
FunctionMenus::~FunctionMenus() {
    delete subMenu_.data();
    delete menu_.data();
}

// A menu hidden by a sub-menu choice but not yet disposed counts as closed.
bool FunctionMenus::IsOpen() const {
    return menu_ != nullptr && menu_->isVisible();
}

void FunctionMenus::Close() {
    CloseSubMenu();
    Dispose(menu_);
    menu_ = nullptr;
    // The menu a pending paint would close is already gone, so the flag is cleared with it.
    closeMenuOnPaint_ = false;
}

void FunctionMenus::CloseSubMenu() {
    Dispose(subMenu_);
    subMenu_ = nullptr;
    subMenuGroup_ = 0;
}

// Called before the main window paints; it disposes the menu that OnSubMenuRelease hid, and does
// nothing otherwise.
void FunctionMenus::BeforeWindowPaint() {
    if (!closeMenuOnPaint_) return;
    closeMenuOnPaint_ = false;
    Dispose(menu_);
    menu_ = nullptr;
}

QFont FunctionMenus::Font() const {
    return skinui::MakeSkinFontForLanguage(driver_.Language());
}

// The screen under `at`, else the window's, else the primary one; with no screen at all a 1x1
// rectangle at `at` still gives KeepOnScreen an area.
QRect FunctionMenus::WorkArea(QPoint at) const {
    QScreen* screen = QGuiApplication::screenAt(at);
    if (screen == nullptr && window_ != nullptr) screen = window_->screen();
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : QRect(at, QSize(1, 1));
}

FunctionMenus::PopupSkin& FunctionMenus::Skin(std::optional<PopupSkin>& skin, const char* mask,
                                              QSize fallback) {
    // Only the first call for each pop-up kind reads the mask; later calls return the cached
    // pictures until the window hides.
    if (skin) return *skin;
    const skinui::SkinImageSize size = skinui::ReadSkinImageSize(skinFolder_, mask);
    if (size.result.unreadable()) TellLater(size.result);
    // A mask that is not ok but not reported as unreadable also falls back, without a message.
    const QSize maskSize = size.result.ok() ? size.size : fallback;
    skin.emplace(
        PopupSkin{std::make_unique<skinui::SkinPictures>(skinFolder_, maskSize), maskSize});
    return *skin;
}

skinui::PopupPictures FunctionMenus::Pictures(PopupSkin& skin, const char* normal, const char* over,
                                              const char* down) {
    // The warning passes no pressed picture, which leaves that slot a null image.
    skinui::PopupPictures pictures{skin.pictures->Picture(normal), skin.pictures->Picture(over),
                                   down != nullptr ? skin.pictures->Picture(down) : QImage()};
    ReportProblems(*skin.pictures);
    return pictures;
}

void FunctionMenus::ReportProblems(skinui::SkinPictures& pictures) {
    for (const base::FileResult& problem : pictures.TakeProblems())
        TellLater(problem);
}

void FunctionMenus::TellLater(const base::FileResult& problem) {
    // Never a message box inside the click that opens the pop-up: it would stand between
    // the press and its release.
    QMetaObject::invokeMethod(
        this, [this, text = base::Describe(problem)] { notifier_.ShowMessage(text); },
        Qt::QueuedConnection);
}

// Always returns false so the window still receives every event; on Hide all cached pictures and
// the warning's shape go, and the next Open reads them again.
bool FunctionMenus::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::Hide) {
        Close();
        menuSkin_.reset();
        subMenuSkin_.reset();
        warningSkin_.reset();
        warningShape_ = QRegion();
    }
    return false;
}

void FunctionMenus::Open(QWidget& window, const skin::SkinLayouts& layouts, int slot) {
    Close();
    // Any menu already open is closed first, so an out-of-range slot leaves nothing open.
    if (slot < 0 || slot >= settings::kButtonCount) return;
    // The filter is installed only when the window changes, so the same window is not filtered
    // twice.
    if (window_ != &window) window.installEventFilter(this);
    window_ = &window;
    layouts_ = &layouts;
    slot_ = slot;
    // Placement uses global coordinates, because the pop-ups are separate top-level windows.
    const QPoint origin = window.mapToGlobal(QPoint(0, 0));
    const skin::SkinPoint at = skin::MenuPosition({origin.x(), origin.y()}, layouts.main, slot);

    if (skin::NeedsLeftButtonWarning(driver_.Settings(), slot)) {
        if (!ConfirmLeftButton(window, layouts, QPoint(at.x, at.y))) return;
        // The warning's own event loop may have seen the window hidden or the program end.
        if (window_ == nullptr || !window.isVisible()) return;
    }

    // The menu's row layout and widget size follow the mask's size, or the fallback size when the
    // mask is missing.
    PopupSkin& skin = Skin(menuSkin_, "menu_mask.jpg", kFallbackMenuMask);
    const skin::PopupRows rows =
        skin::FunctionMenuRows(skin.maskSize.width(), skin.maskSize.height());
    auto* menu = new FunctionMenuPopup(
        &window, rows, skin::kFunctionMenuHoverRows, skin::FunctionMenuTexts(layouts),
        Pictures(skin, "menu_normal.jpg", "menu_over.jpg", "menu_down.jpg"), Font());
    menu->setWindowTitle(QString::fromLatin1(kMenuTitle));
    connect(menu, &FunctionMenuPopup::hoverChanged, this, &FunctionMenus::OnMenuHover);
    connect(menu, &FunctionMenuPopup::released, this, &FunctionMenus::OnMenuRelease);
    const skin::SkinRect area = rows.Area();
    // KeepOnScreen moves the menu's rectangle so it stays inside the work area of the screen under
    // the slot.
    const skin::SkinPoint placed = skin::KeepOnScreen({at.x, at.y, area.width, area.height},
                                                      ToSkin(WorkArea(QPoint(at.x, at.y))));
    menu->move(placed.x, placed.y);
    menu_ = menu;
    menu->show();
}

bool FunctionMenus::ConfirmLeftButton(QWidget& window, const skin::SkinLayouts& layouts,
                                      QPoint at) {
    // The warning's size and shape are read once; a shape without a size falls back to
    // kFallbackWarningMask.
    if (!warningSkin_) {
        const skinui::MaskLoad mask = skinui::BuildMaskRegion(skinFolder_, "warning_mask.jpg");
        if (mask.result.unreadable()) TellLater(mask.result);
        // Without its mask the dialog is the whole rectangle of the fallback size.
        const QSize size =
            mask.shape && !mask.shape->size.isEmpty() ? mask.shape->size : kFallbackWarningMask;
        if (mask.shape) warningShape_ = mask.shape->region;
        warningSkin_.emplace(
            PopupSkin{std::make_unique<skinui::SkinPictures>(skinFolder_, size), size});
    }
    skinui::PopupPictures pictures =
        Pictures(*warningSkin_, "warning_normal.jpg", "warning_over.jpg", nullptr);
    WarningDlg warning(&window, layouts.warning, std::move(pictures), warningShape_, Font());
    const QSize size = warningSkin_->maskSize;
    const skin::SkinPoint placed =
        skin::KeepOnScreen({at.x(), at.y(), size.width(), size.height()}, ToSkin(WorkArea(at)));
    warning.move(placed.x, placed.y);
    // Runs its own modal loop; only the go-on result lets Open build the menu.
    return warning.exec() == skin::kWarningGoOn;
}

void FunctionMenus::OnMenuHover(int row) {
    // Every hover change closes the previous sub-menu first, so at most one exists, and a row that
    // opens none leaves it closed.
    CloseSubMenu();
    if (!skin::OpensSubMenu(row) || menu_ == nullptr || layouts_ == nullptr) return;
    // Macro names and count come from one driver snapshot, converted to UTF-8 for the skin's text
    // builder.
    const driver::DriverSnapshot core = driver_.TakeSnapshot();
    std::array<std::string, macros::kUserMacroCapacity> names;
    for (std::size_t i = 0; i < names.size(); ++i)
        names[i] = base::Utf16ToUtf8(core.macroNames[i]);
    PopupSkin& skin = Skin(subMenuSkin_, "advanced menu_mask.jpg", kFallbackSubMenuMask);
    const skin::PopupRows rows =
        skin::SubMenuRows(skin.maskSize.width(), skin.maskSize.height(), row, core.macroCount);
    // No macros: nothing to show, nothing to click.
    if (rows.rows == 0) return;
    // Parented to the window rather than the menu, and its hover test covers all of its rows.
    auto* subMenu = new FunctionMenuPopup(
        window_, rows, rows.rows, skin::SubMenuTexts(row, *layouts_, names, core.macroCount),
        Pictures(skin, "advanced menu_normal.jpg", "advanced menu_over.jpg",
                 "advanced menu_down.jpg"),
        Font());
    connect(subMenu, &FunctionMenuPopup::released, this, &FunctionMenus::OnSubMenuRelease);
    // The sub-menu is placed beside the menu's current screen rectangle, shifted down by the group
    // row's offset.
    const QRect menu = menu_->geometry();
    const skin::SkinRect area = rows.Area();
    const skin::SkinPoint placed =
        skin::PlaceSubMenu(ToSkin(menu), area.width, area.height,
                           skin::SubMenuOffset(row, menu_->Rows().rowHeight, core.macroCount),
                           ToSkin(WorkArea(menu.topLeft())));
    subMenu->move(placed.x, placed.y);
    subMenu_ = subMenu;
    subMenuGroup_ = row;
    subMenu->show();
}

void FunctionMenus::OnMenuRelease(int row) {
    // The release is mapped to a code by the skin rules; a row that is no choice leaves the menu
    // open.
    const skin::MenuChoice choice = skin::OnFunctionMenuRelease(static_cast<std::uint8_t>(row));
    if (!choice.chosen) return;
    Choose(choice.code);
    Close();
}

void FunctionMenus::OnSubMenuRelease(int row) {
    const skin::MenuChoice choice =
        skin::OnSubMenuRelease(subMenuGroup_, static_cast<std::uint8_t>(row));
    if (!choice.chosen) return;
    Choose(choice.code);
    // Order matters: the sub-menu repaints to show its release, the menu hides, the window's
    // synchronous repaint disposes the menu through BeforeWindowPaint, and the sub-menu goes
    // kSubMenuLinger later.
    closeMenuOnPaint_ = true;
    if (subMenu_ != nullptr) subMenu_->repaint();
    if (menu_ != nullptr) menu_->hide();
    // The main window's paint closes the function menu (BeforeWindowPaint).
    if (window_ != nullptr) window_->repaint();
    // The timer holds its own QPointer, so a sub-menu deleted earlier, as by the destructor,
    // reaches Dispose as null.
    QPointer<FunctionMenuPopup> subMenu = subMenu_;
    subMenu_ = nullptr;
    subMenuGroup_ = 0;
    QTimer::singleShot(kSubMenuLinger, this, [subMenu] { Dispose(subMenu); });
}

void FunctionMenus::Choose(std::int32_t code) {
    // The slot is copied, so the edit does not read this object's state when it runs.
    const int slot = slot_;
    driver_.EditSettings(
        [slot, code](settings::DeviceSettings& s) { settings::SetButtonFunction(s, slot, code); });
}

}  // namespace trq::app
