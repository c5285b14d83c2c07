#include "app/StopRequest.h"

#include <QApplication>
#include <QDialog>
#include <atomic>

namespace trq::app {
namespace {

std::atomic<bool> requested{false};
std::atomic<bool> applicationExists{false};

}  // namespace

void StopRequest::Request(void (*onWindowThread)()) {
    if (requested.exchange(true)) return;
    if (!applicationExists.load()) return;
    QCoreApplication* app = QCoreApplication::instance();
    // Queued: a dialog's own loop runs it too, so an open message box no longer holds it.
    QMetaObject::invokeMethod(app, onWindowThread, Qt::QueuedConnection);
}

bool StopRequest::Requested() {
    return requested.load();
}

void StopRequest::CloseDialogs() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(widget);
        if (dialog != nullptr && dialog->isVisible()) dialog->reject();
    }
}

void StopRequest::SetApplicationExists(bool exists) {
    applicationExists.store(exists);
}

void StopRequest::ResetForTest() {
    requested.store(false);
}

}  // namespace trq::app
