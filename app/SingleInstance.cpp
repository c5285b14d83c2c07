#include "app/SingleInstance.h"

#include <chrono>

#include "platform/InstanceSocket.h"
#include "session/RemoteChannel.h"

namespace trq::app {

SingleInstance::SingleInstance(QObject* parent) : QObject(parent) {}

// The listener's thread ends here, before the object its posts go to.
SingleInstance::~SingleInstance() = default;

QString SingleInstance::ServerName() {
    return QString::fromStdString(session::RunningCopySocket().string());
}

bool SingleInstance::AskRunningCopyToShow(const QString& name, int timeoutMs) {
    session::RemoteRequest request;
    request.command = session::RemoteCommand::ShowWindow;
    request.quiet = true;
    const session::RemoteAnswer answer = session::SendToRunningCopy(
        name.toStdString(), request, std::chrono::milliseconds(timeoutMs));
    return answer.reply && answer.reply->code == 0;
}

bool SingleInstance::Listen(const QString& name, Handler handler, QString& error) {
    handler_ = std::move(handler);
    std::string why;
    // Requests come on the listener's thread (which ends before this object does); the
    // window carries them out on its own. One still queued after Close, or when this object
    // goes, is dropped: its reply never comes.
    socket_ = session::ListenForTool(
        name.toStdString(),
        [this](session::RemoteRequest request, session::ReplyTo reply) {
            QMetaObject::invokeMethod(
                this,
                [this, request = std::move(request), reply = std::move(reply)] {
                    if (socket_ && handler_) reply(handler_(request));
                },
                Qt::QueuedConnection);
        },
        why);
    if (!socket_) error = QString::fromStdString(why);
    return socket_ != nullptr;
}

void SingleInstance::Close() {
    socket_.reset();
    handler_ = nullptr;  // what it refers to may go next
}

}  // namespace trq::app
