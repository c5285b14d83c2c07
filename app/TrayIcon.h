#pragma once

// The icon in the notification area and its two-entry menu, drawn as a CTrqMenu in the
// language's texts.
//
// Two kinds of tray host exist, and they report clicks differently. An XEmbed tray (trayer,
// tint2, the old GNOME and Xfce areas) hands the icon real mouse events: a first press comes
// as Trigger and a second one within the double-click time as DoubleClick. A
// StatusNotifierItem host (KDE, LXQt, Xfce's and GNOME's indicator areas), spoken to over
// D-Bus, sends one Activate per click and never a double click; Qt reports it as Trigger.
// The window shows on a double click in the first kind, as it always has, and on every
// activation in the second, where nothing else could bring it back.

#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>
#include <optional>

#include "base/Language.h"
#include "skin/ui/CTrqMenu.h"

namespace trq::app {

// Whether a tray activation asks for the window: a double click always; a single activation
// only from a StatusNotifierItem host, which has no double click.
constexpr bool ActivationShowsWindow(QSystemTrayIcon::ActivationReason reason,
                                     bool statusNotifierHost) {
    switch (reason) {
        case QSystemTrayIcon::DoubleClick:
            return true;
        case QSystemTrayIcon::Trigger:
            return statusNotifierHost;
        default:
            return false;
    }
}

class TrayIcon : public QObject {
    Q_OBJECT

  public:
    explicit TrayIcon(QObject* parent = nullptr);
    ~TrayIcon() override;

    // Puts the menu's entries in the language. The menu stays the same one for the
    // program's life: a D-Bus tray host fetches it once and then chooses entries by the ids
    // it was given, so only its texts and commands change.
    void LoadMenu(base::Language language);
    // Shows the icon; again after it vanished, harmless while it shows.
    void Add();
    void Remove();
    bool Shown() const;

    // Whether the desktop has a notification area to put the icon in now.
    static bool TrayAvailable();

    skinui::CTrqMenu* Menu() const { return menu_; }
    // The program's icon, shown here and by the window.
    QIcon Icon() const { return icon_.icon(); }

  signals:
    void commandChosen(int id);  // an entry of the menu
    void showRequested();        // see ActivationShowsWindow

  private:
    // True when the icon is served to a StatusNotifierItem host over D-Bus.
    bool ServedOverDBus();

    QSystemTrayIcon icon_;
    QPointer<skinui::CTrqMenu> menu_;
    std::optional<bool> servedOverDBus_;  // asked once: Qt picks the kind of tray once
};

}  // namespace trq::app
