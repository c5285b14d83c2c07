#pragma once

// The button slots' function menus on the main window: the left-button warning first when
// the slot is the last one with the left-button function, then the function menu below the
// slot, the sub-menu of the group row under the pointer beside it, and the chosen code
// stored in the slot (memory only; Save and Apply keep it). The rules are skin/FunctionMenu.h
// and skin/LeftButtonWarning.h; this class makes, places and closes the pop-ups.
//
// The pop-ups' pictures are decoded at their first use and kept while the window shows
// (about 2 MB for the default skin's eight); a window hidden to the tray keeps none, as it
// keeps none of its own. Window thread only.

#include <QFont>
#include <QObject>
#include <QPointer>
#include <QRegion>
#include <QString>
#include <memory>
#include <optional>

#include "app/FunctionMenuPopup.h"
#include "app/WindowHooks.h"
#include "base/FileResult.h"
#include "skin/FunctionMenu.h"
#include "skin/ui/PopupPainter.h"
#include "skin/ui/SkinPictures.h"

namespace trq::base {
class Notifier;
}
namespace trq::driver {
class MouseDriver;
}

namespace trq::app {

class WarningDlg;

class FunctionMenus final : public QObject, public FunctionMenuHooks {
    Q_OBJECT

  public:
    // `driver` and `notifier` must outlive this object; pictures are read from `skinFolder`.
    FunctionMenus(driver::MouseDriver& driver, base::Notifier& notifier, QString skinFolder);
    ~FunctionMenus() override;

    bool IsOpen() const override;
    void Close() override;
    void Open(QWidget& window, const skin::SkinLayouts& layouts, int slot) override;
    void BeforeWindowPaint() override;

    // --- What tests look at ---
    FunctionMenuPopup* Menu() const { return menu_; }
    FunctionMenuPopup* SubMenu() const { return subMenu_; }
    int SubMenuGroup() const { return subMenuGroup_; }
    // Set by a sub-menu choice until the main window's next paint closes the function menu.
    bool CloseMenuOnPaint() const { return closeMenuOnPaint_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct PopupSkin {
        std::unique_ptr<skinui::SkinPictures> pictures;
        QSize maskSize;
    };

    // Runs the warning at `at`: true to go on.
    bool ConfirmLeftButton(QWidget& window, const skin::SkinLayouts& layouts, QPoint at);
    void OnMenuHover(int row);
    void OnMenuRelease(int row);
    void OnSubMenuRelease(int row);
    void CloseSubMenu();
    void Choose(std::int32_t code);

    // Loads a pop-up's mask size and keeps its pictures; a missing mask falls back to
    // `fallback` (the pictures then show grey unless they have that size).
    PopupSkin& Skin(std::optional<PopupSkin>& skin, const char* mask, QSize fallback);
    skinui::PopupPictures Pictures(PopupSkin& skin, const char* normal, const char* over,
                                   const char* down);
    // Tells of refused pictures once the event being handled is over.
    void ReportProblems(skinui::SkinPictures& pictures);
    void TellLater(const base::FileResult& problem);
    QFont Font() const;
    QRect WorkArea(QPoint at) const;

    driver::MouseDriver& driver_;
    base::Notifier& notifier_;
    QString skinFolder_;

    std::optional<PopupSkin> menuSkin_;
    std::optional<PopupSkin> subMenuSkin_;
    std::optional<PopupSkin> warningSkin_;
    QRegion warningShape_;

    QPointer<QWidget> window_;
    const skin::SkinLayouts* layouts_ = nullptr;  // the window's; valid while a menu is open
    int slot_ = 0;                                // menuButtonArea - 25
    QPointer<FunctionMenuPopup> menu_;
    QPointer<FunctionMenuPopup> subMenu_;
    int subMenuGroup_ = 0;  // the function menu row that opened the sub-menu
    bool closeMenuOnPaint_ = false;
};

}  // namespace trq::app
