#include "app/SingleInstance.h"

#include <chrono>
#include <cstdlib>
#include <utility>

#include "platform/InstanceSocket.h"
#include "session/RemoteChannel.h"

namespace trq::app {

namespace {

constexpr std::string_view kWindowName = "the TRQ_GMouse window";

// Qt ends the process with exit() when the display goes: no object of the stack is
// destroyed then, so the one listening is closed here, or its socket file would stay.
std::mutex listeningMutex;
SingleInstance* listening = nullptr;  // under listeningMutex

void CloseAtExit() {
    SingleInstance* instance = nullptr;
    {
        std::lock_guard lock(listeningMutex);
        instance = std::exchange(listening, nullptr);
    }
    if (instance != nullptr) instance->Close();
}

void Forget(SingleInstance* instance) {
    std::lock_guard lock(listeningMutex);
    if (listening == instance) listening = nullptr;
}

}  // namespace

SingleInstance::SingleInstance(QObject* parent) : QObject(parent) {}

// The listener's thread ends here, before the object its posts go to.
SingleInstance::~SingleInstance() {
    Forget(this);
}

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
    // window carries them out on its own. One still queued at Close is answered there.
    socket_ = session::ListenForTool(
        name.toStdString(),
        [this, pending = pending_](session::RemoteRequest request, session::ReplyTo reply) {
            std::uint64_t id = 0;
            {
                std::lock_guard lock(pending->mutex);
                if (!pending->ending) {
                    id = ++pending->next;
                    pending->replies.emplace(id, std::move(reply));
                }
            }
            if (id == 0) return reply(session::EndingReply(kWindowName));
            QMetaObject::invokeMethod(
                this,
                [this, pending, id, request = std::move(request)] {
                    session::ReplyTo taken;
                    {
                        std::lock_guard lock(pending->mutex);
                        const auto found = pending->replies.find(id);
                        if (found == pending->replies.end()) return;  // answered by Close
                        taken = std::move(found->second);
                        pending->replies.erase(found);
                    }
                    if (handler_) taken(handler_(request));
                },
                Qt::QueuedConnection);
        },
        why);
    if (!socket_) {
        error = QString::fromStdString(why);
        return false;
    }
    static const bool registered = std::atexit(&CloseAtExit) == 0;
    (void)registered;
    std::lock_guard lock(listeningMutex);
    listening = this;
    return true;
}

void SingleInstance::Close() {
    Forget(this);
    std::map<std::uint64_t, session::ReplyTo> left;
    {
        std::lock_guard lock(pending_->mutex);
        pending_->ending = true;
        left.swap(pending_->replies);
    }
    for (auto& [id, reply] : left)
        reply(session::EndingReply(kWindowName));
    socket_.reset();     // sends those answers first
    handler_ = nullptr;  // what it refers to may go next
}

}  // namespace trq::app
