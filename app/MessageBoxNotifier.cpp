/*
 * Shows a notifier's text as an OK box, directly on the window thread or queued to it from any
 * other thread.
 */
#include "app/MessageBoxNotifier.h"

#include <QCoreApplication>
#include <QThread>

#include "app/MessageBoxes.h"

namespace trq::app {

void MessageBoxNotifier::ShowMessage(std::string_view text) {
    const QString message = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    const base::Language language = language_ ? language_() : base::Language::English;
    QCoreApplication* app = QCoreApplication::instance();
    if (app != nullptr && QThread::currentThread() != app->thread()) {
        // A QPointer copy: if the window is destroyed before the queued box runs, it reads null
        // and the box stands alone.
        QPointer<QWidget> window = window_;
        QMetaObject::invokeMethod(
            app, [window, message, language] { ShowMessageBox(window, message, language); },
            Qt::QueuedConnection);
        return;
    }
    ShowMessageBox(window_, message, language);
}

}  // namespace trq::app
