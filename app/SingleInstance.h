#pragma once

// One window per user, and the door through which the tool reaches it: the first copy
// answers on a local socket, a later copy of the window asks it to show its window and ends,
// and the tool's requests are carried out by the window on its own thread. Nothing is shared
// with other users: the socket lies in the user's private runtime folder, and each end
// checks that the other runs as the same user (platform/InstanceSocket.h).

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "session/RemoteChannel.h"
#include "session/RemoteRequest.h"

namespace trq::platform {
class InstanceSocket;
}

namespace trq::app {

class SingleInstance : public QObject {
    Q_OBJECT

  public:
    explicit SingleInstance(QObject* parent = nullptr);
    ~SingleInstance() override;

    // The socket of this user: "CTRQ_GMouseApp" in the user's runtime folder.
    static QString ServerName();

    // Asks the copy answering at `name` to show its window. True once it confirmed; false
    // when nobody answers within `timeoutMs`, the copy there has no window, or it runs as
    // another user.
    static bool AskRunningCopyToShow(const QString& name, int timeoutMs);

    // Carries out one request on the window thread.
    using Handler = std::function<session::RemoteReply(const session::RemoteRequest&)>;

    // Starts answering at `name`, each request by `handler` on the thread this object lives
    // on. Call only while holding the instance lock and after AskRunningCopyToShow found
    // nobody: a socket file still there was left by a copy that crashed and is removed
    // first. False (with the reason in `error`) when it cannot listen.
    bool Listen(const QString& name, Handler handler, QString& error);

    // Stops answering (the socket goes). Requests not carried out yet, and any that come
    // meanwhile, are answered that the window is ending and nothing was changed.
    void Close();

  private:
    // The replies of requests handed to the window thread and not carried out yet, so Close
    // can still answer them; shared with the listener's thread.
    struct Pending {
        std::mutex mutex;
        std::map<std::uint64_t, session::ReplyTo> replies;
        std::uint64_t next = 0;
        bool ending = false;
    };

    std::unique_ptr<platform::InstanceSocket> socket_;
    Handler handler_;
    std::shared_ptr<Pending> pending_ = std::make_shared<Pending>();
};

}  // namespace trq::app
