#include "app/SingleInstance.h"

#include <chrono>

#include "platform/InstanceLock.h"
#include "platform/InstanceSocket.h"

namespace trq::app {

SingleInstance::SingleInstance(QObject* parent) : QObject(parent) {}

// The listener's thread ends here, before the object its posts go to.
SingleInstance::~SingleInstance() = default;

QString SingleInstance::ServerName() {
    return QString::fromStdString(platform::UserRuntimePath("CTRQ_GMouseApp").string());
}

bool SingleInstance::AskRunningCopyToShow(const QString& name, int timeoutMs) {
    return platform::AskToShow(name.toStdString(), std::chrono::milliseconds(timeoutMs)) ==
           platform::AskOutcome::Shown;
}

bool SingleInstance::Listen(const QString& name, QString& error) {
    std::string why;
    // Requests come on the listener's thread; the window hears them on its own.
    socket_ = platform::ListenForShow(
        name.toStdString(),
        [this] {
            QMetaObject::invokeMethod(this, &SingleInstance::showRequested, Qt::QueuedConnection);
        },
        why);
    if (!socket_) error = QString::fromStdString(why);
    return socket_ != nullptr;
}

}  // namespace trq::app
