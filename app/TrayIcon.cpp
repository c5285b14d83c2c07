#include "app/TrayIcon.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>

#include "app/AppIcon.h"
#include "app/WindowCommands.h"
#include "base/Messages.h"
#include "skin/ui/CTrqMenu.h"

namespace trq::app {
namespace {

// A desktop bus that does not answer within this is taken for no D-Bus tray.
constexpr int kDBusTimeoutMs = 1000;

}  // namespace

TrayIcon::TrayIcon(QObject* parent) : QObject(parent), menu_(new skinui::CTrqMenu) {
    icon_.setIcon(AppIcon());
    icon_.setToolTip(QString::fromUtf8(base::kWindowTitle.data(),
                                       static_cast<qsizetype>(base::kWindowTitle.size())));
    connect(menu_, &skinui::CTrqMenu::commandChosen, this, &TrayIcon::commandChosen);
    icon_.setContextMenu(menu_);
    connect(&icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        // Only a single activation needs to know the kind of tray.
        const bool statusNotifier = r == QSystemTrayIcon::Trigger && ServedOverDBus();
        if (ActivationShowsWindow(r, statusNotifier)) emit showRequested();
    });
}

TrayIcon::~TrayIcon() {
    icon_.setContextMenu(nullptr);
    delete menu_;
}

void TrayIcon::LoadMenu(base::Language language) {
    const auto entries = TrayMenuEntries(language);
    menu_->SetEntries(std::span<const skin::MenuEntry>(entries));
}

void TrayIcon::Add() {
    icon_.show();
}

void TrayIcon::Remove() {
    icon_.hide();
}

bool TrayIcon::Shown() const {
    return icon_.isVisible();
}

bool TrayIcon::TrayAvailable() {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

bool TrayIcon::ServedOverDBus() {
    if (servedOverDBus_) return *servedOverDBus_;
    // The icon is served over D-Bus when the desktop's StatusNotifierWatcher lists an item
    // of this process: Qt registers it there, under a connection of its own, only then.
    bool found = false;
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected() && bus.interface() != nullptr) {
        QDBusMessage get = QDBusMessage::createMethodCall(
            QStringLiteral("org.kde.StatusNotifierWatcher"),
            QStringLiteral("/StatusNotifierWatcher"),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        get << QStringLiteral("org.kde.StatusNotifierWatcher")
            << QStringLiteral("RegisteredStatusNotifierItems");
        // Asking must not start a watcher where none runs (D-Bus activation).
        get.setAutoStartService(false);
        const QDBusMessage reply = bus.call(get, QDBus::Block, kDBusTimeoutMs);
        QStringList items;
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
            items = qvariant_cast<QDBusVariant>(reply.arguments().first()).variant().toStringList();
        }
        const auto ourPid = static_cast<uint>(QCoreApplication::applicationPid());
        for (const QString& item : items) {
            // "service" or "service/object/path"
            const QString service = item.section(QLatin1Char('/'), 0, 0);
            if (!service.isEmpty() && bus.interface()->servicePid(service).value() == ourPid) {
                found = true;
                break;
            }
        }
    }
    servedOverDBus_ = found;
    return found;
}

}  // namespace trq::app
