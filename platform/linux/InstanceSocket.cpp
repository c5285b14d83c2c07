#include "platform/InstanceSocket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/RuntimeFolder.h"
#include "platform/linux/SystemError.h"
#include "platform/linux/UniqueFd.h"

namespace trq::platform {
namespace {

using Clock = std::chrono::steady_clock;

// After an accept failure that leaves the connection queued (no memory, say), the listener
// rests this long rather than spin on it.
constexpr std::chrono::milliseconds kAcceptBackOff{100};
// How long the listener, told to stop, still sends the replies given before.
constexpr std::chrono::milliseconds kFlushTime{500};

std::optional<sockaddr_un> AddressOf(const std::filesystem::path& socket) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string& name = socket.native();
    if (name.empty() || name.size() >= sizeof address.sun_path) return std::nullopt;
    std::memcpy(address.sun_path, name.c_str(), name.size() + 1);
    return address;
}

// The peer runs as this user (its credentials as the kernel took them at connect or listen).
bool PeerIsThisUser(int fd) {
    ucred peer{};
    socklen_t length = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 &&
           length == sizeof peer && peer.uid == ::geteuid();
}

int MillisecondsUntil(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<std::int64_t>(left, 0, 60'000));
}

// Waits for `events` on `fd` until `deadline`; false when the time is up or poll fails.
bool WaitFor(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        pollfd entry{fd, events, 0};
        const int ready = ::poll(&entry, 1, MillisecondsUntil(deadline));
        if (ready > 0) return true;
        if (ready == 0 || errno != EINTR) return false;
    }
}

// --- The asking side ------------------------------------------------------------------

}  // namespace

AskResult Ask(const std::filesystem::path& socket, std::string_view request,
              const MessageLength& replyLength, std::chrono::milliseconds timeout) {
    const Clock::time_point deadline = Clock::now() + timeout;
    const std::optional<sockaddr_un> address = AddressOf(socket);
    if (!address) return {AskOutcome::NobodyThere, {}};
    const UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd) return {AskOutcome::NobodyThere, {}};
    // A blocking connect with a send timeout: a listener whose queue is full makes it wait
    // (a non-blocking one would fail at once), but never beyond the deadline.
    const auto ms = std::max<std::int64_t>(timeout.count(), 1);
    const timeval limit{static_cast<time_t>(ms / 1000), static_cast<suseconds_t>(ms % 1000 * 1000)};
    ::setsockopt(fd.get(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    int connected;
    do {
        connected =
            ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address);
    } while (connected != 0 && errno == EINTR && Clock::now() < deadline);
    if (connected != 0) {
        return {errno == EAGAIN || errno == EINPROGRESS ? AskOutcome::NoAnswer
                                                        : AskOutcome::NobodyThere,
                {}};
    }
    if (!PeerIsThisUser(fd.get())) return {AskOutcome::Untrusted, {}};
    ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) | O_NONBLOCK);

    const AskResult noAnswer{AskOutcome::NoAnswer, {}};
    for (std::size_t sent = 0; sent < request.size();) {
        if (!WaitFor(fd.get(), POLLOUT, deadline)) return noAnswer;
        const ssize_t n =
            ::send(fd.get(), request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n > 0) sent += static_cast<std::size_t>(n);
        if (n < 0 && errno != EAGAIN && errno != EINTR) return noAnswer;
    }
    std::string answer;
    for (;;) {
        const std::size_t length = replyLength(answer);
        if (length == kNotAMessage || length > answer.size()) return noAnswer;
        if (length > 0) {
            answer.resize(length);
            return {AskOutcome::Answered, std::move(answer)};
        }
        if (!WaitFor(fd.get(), POLLIN, deadline)) return noAnswer;
        char buffer[4096];
        const ssize_t n = ::recv(fd.get(), buffer, sizeof buffer, 0);
        if (n == 0) return noAnswer;
        if (n < 0 && errno != EAGAIN && errno != EINTR) return noAnswer;
        if (n > 0) answer.append(buffer, static_cast<std::size_t>(n));
    }
}

// --- The listening side ---------------------------------------------------------------

namespace {

// Where replies wait for the listener, from whatever thread gave them. Shared with every
// Reply handed out, so a late one finds it even after the listener went.
struct Mailbox {
    std::mutex mutex;
    std::map<std::uint64_t, std::string> replies;  // by connection
    bool open = true;
    UniqueFd wake{::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)};

    void Post(std::uint64_t id, std::string reply) {
        std::lock_guard lock(mutex);
        if (!open) return;
        replies[id] = std::move(reply);
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(wake.get(), &one, sizeof one);
    }
};

class UnixInstanceSocket final : public InstanceSocket {
  public:
    UnixInstanceSocket(std::filesystem::path path, UniqueFd listener, UniqueFd stop, ino_t inode,
                       MessageLength requestLength, RequestHandler handler,
                       InstanceSocketLimits limits, std::shared_ptr<Mailbox> mailbox)
        : path_(std::move(path)),
          listener_(std::move(listener)),
          stop_(std::move(stop)),
          inode_(inode),
          requestLength_(std::move(requestLength)),
          handler_(std::move(handler)),
          limits_(limits),
          mailbox_(std::move(mailbox)),
          spare_(OpenSpare()) {}

    ~UnixInstanceSocket() override {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(stop_.get(), &one, sizeof one);
        if (thread_.joinable()) thread_.join();
        {
            std::lock_guard lock(mailbox_->mutex);
            mailbox_->open = false;
            mailbox_->replies.clear();
        }
        // Only the socket this copy made: never one that replaced it.
        struct stat info {};
        if (::lstat(path_.c_str(), &info) == 0 && S_ISSOCK(info.st_mode) && info.st_ino == inode_) {
            ::unlink(path_.c_str());
        }
    }

    UnixInstanceSocket(const UnixInstanceSocket&) = delete;
    UnixInstanceSocket& operator=(const UnixInstanceSocket&) = delete;

    void Start() {
        thread_ = std::thread([this] { Run(); });
    }

  private:
    enum class Stage { Reading, Waiting, Sending };

    struct Connection {
        std::uint64_t id;
        UniqueFd fd;
        Clock::time_point deadline;
        Stage stage = Stage::Reading;
        std::string request;
        std::string reply;
        std::size_t sent = 0;
    };

    // Held open so that, out of descriptors, the listener can still take a connection off
    // the queue (and close it) instead of waking for it forever.
    static UniqueFd OpenSpare() { return UniqueFd(::open("/dev/null", O_RDONLY | O_CLOEXEC)); }

    static short EventsOf(const Connection& c) {
        switch (c.stage) {
            case Stage::Reading:
                return POLLIN;
            case Stage::Sending:
                return POLLOUT;
            case Stage::Waiting:
                break;
        }
        return 0;  // only its deadline, or the mailbox, moves it on
    }

    void Run() {
        // Out of descriptors, accepting rests until then (the past: not resting).
        Clock::time_point restUntil{};
        for (;;) {
            const Clock::time_point now = Clock::now();
            const bool resting = now < restUntil;
            std::erase_if(connections_, [&](const Connection& c) { return c.deadline <= now; });

            std::vector<pollfd> fds;
            fds.push_back({stop_.get(), POLLIN, 0});
            fds.push_back({mailbox_->wake.get(), POLLIN, 0});
            const bool listening = !resting && connections_.size() < limits_.maxConnections;
            fds.push_back({listening ? listener_.get() : -1, POLLIN, 0});
            Clock::time_point wakeAt = resting ? restUntil : Clock::time_point::max();
            for (const Connection& c : connections_) {
                const short events = EventsOf(c);
                fds.push_back({events != 0 ? c.fd.get() : -1, events, 0});
                wakeAt = std::min(wakeAt, c.deadline);
            }
            const int timeout =
                wakeAt == Clock::time_point::max() ? -1 : MillisecondsUntil(wakeAt) + 1;
            if (::poll(fds.data(), fds.size(), timeout) < 0) {
                if (errno == EINTR || errno == ENOMEM) continue;
                return;  // EFAULT or EINVAL: a bug here, not something to wait out
            }
            if (fds[0].revents != 0) return Flush();
            if (fds[1].revents != 0) TakeReplies();
            // Serve the ones there before accepting more: fds from 3 on are connections_.
            std::vector<Connection> open;
            for (std::size_t i = 0; i < connections_.size(); ++i) {
                const bool ready = i + 3 < fds.size() && fds[i + 3].revents != 0;
                if (!ready || Serve(connections_[i])) open.push_back(std::move(connections_[i]));
            }
            connections_ = std::move(open);
            if (fds[2].revents != 0 && !AcceptAll()) restUntil = Clock::now() + kAcceptBackOff;
        }
    }

    // On the way out: replies already given (a "nothing was changed" the owner gave the
    // requests it will no longer carry out) still reach their askers, for a short while.
    void Flush() {
        TakeReplies();
        const Clock::time_point giveUp = Clock::now() + kFlushTime;
        for (;;) {
            std::erase_if(connections_,
                          [](const Connection& c) { return c.stage != Stage::Sending; });
            if (connections_.empty() || Clock::now() >= giveUp) return;
            std::vector<pollfd> fds;
            for (const Connection& c : connections_)
                fds.push_back({c.fd.get(), POLLOUT, 0});
            if (::poll(fds.data(), fds.size(), MillisecondsUntil(giveUp) + 1) < 0 &&
                errno != EINTR) {
                return;
            }
            std::vector<Connection> open;
            for (std::size_t i = 0; i < connections_.size(); ++i) {
                if (fds[i].revents == 0 || Send(connections_[i])) {
                    open.push_back(std::move(connections_[i]));
                }
            }
            connections_ = std::move(open);
        }
    }

    // Moves the replies given since the last look to their connections and starts sending.
    void TakeReplies() {
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t n = ::read(mailbox_->wake.get(), &count, sizeof count);
        std::map<std::uint64_t, std::string> replies;
        {
            std::lock_guard lock(mailbox_->mutex);
            replies.swap(mailbox_->replies);
        }
        for (Connection& c : connections_) {
            const auto found = replies.find(c.id);
            if (found == replies.end() || c.stage != Stage::Waiting) continue;
            c.reply = std::move(found->second);
            c.stage = Stage::Sending;
        }
    }

    // Takes queued connections up to the limit; false when a failure asks for a rest.
    bool AcceptAll() {
        while (connections_.size() < limits_.maxConnections) {
            UniqueFd fd(::accept4(listener_.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
            if (!fd) {
                const int error = errno;
                if (error == EAGAIN || error == EWOULDBLOCK) return true;
                if (error == EINTR || error == ECONNABORTED || error == EPROTO) continue;
                // Out of descriptors while serving others: they free theirs soon.
                if ((error == EMFILE || error == ENFILE) && !connections_.empty()) return false;
                if ((error == EMFILE || error == ENFILE) && spare_) {
                    // Give the connection the spare descriptor's place, only to close it:
                    // the asking copy sees its request end unanswered.
                    spare_.Reset();
                    UniqueFd(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
                    spare_ = OpenSpare();
                    continue;
                }
                return false;
            }
            if (!PeerIsThisUser(fd.get())) continue;  // closed unheard
            Connection c;
            c.id = nextId_++;
            c.fd = std::move(fd);
            c.deadline = Clock::now() + limits_.requestTime;
            connections_.push_back(std::move(c));
        }
        return true;
    }

    // Reads the request or sends the reply; false when the connection is over.
    bool Serve(Connection& c) {
        if (c.stage == Stage::Sending) return Send(c);
        if (c.stage == Stage::Waiting) return true;
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::recv(c.fd.get(), buffer, sizeof buffer, 0);
            // Bytes that end before they make a request are handed on as they are too.
            if (n == 0) return !c.request.empty() && HandOn(c, c.request.size());
            if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
            c.request.append(buffer, static_cast<std::size_t>(n));
            const std::size_t length = requestLength_(c.request);
            if (length == kNotAMessage) return HandOn(c, c.request.size());
            if (length == 0) {
                if (c.request.size() >= limits_.maxRequestBytes) return HandOn(c, c.request.size());
                continue;
            }
            if (length > limits_.maxRequestBytes || length > c.request.size()) {
                return HandOn(c, c.request.size());
            }
            // Anything after the request is not read: one request per connection.
            return HandOn(c, length);
        }
    }

    // Hands the first `length` bytes read (at most the limit) to the handler and waits for
    // its reply: a request, or bytes that are none, which the handler answers with why.
    bool HandOn(Connection& c, std::size_t length) {
        c.request.resize(std::min(length, limits_.maxRequestBytes));
        c.stage = Stage::Waiting;
        c.deadline = Clock::now() + limits_.replyTime;
        const std::uint64_t id = c.id;
        std::shared_ptr<Mailbox> mailbox = mailbox_;
        handler_(std::move(c.request), [mailbox = std::move(mailbox), id](std::string reply) {
            mailbox->Post(id, std::move(reply));
        });
        c.request.clear();
        return true;
    }

    // Sends what the buffer takes; a client that does not read meets its deadline.
    static bool Send(Connection& c) {
        const ssize_t n =
            ::send(c.fd.get(), c.reply.data() + c.sent, c.reply.size() - c.sent, MSG_NOSIGNAL);
        if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
        c.sent += static_cast<std::size_t>(n);
        return c.sent < c.reply.size();
    }

    const std::filesystem::path path_;
    const UniqueFd listener_;
    const UniqueFd stop_;
    const ino_t inode_;
    const MessageLength requestLength_;
    const RequestHandler handler_;
    const InstanceSocketLimits limits_;
    const std::shared_ptr<Mailbox> mailbox_;
    UniqueFd spare_;                       // listener thread only
    std::vector<Connection> connections_;  // listener thread only
    std::uint64_t nextId_ = 1;             // listener thread only
    std::thread thread_;
};

}  // namespace

std::unique_ptr<InstanceSocket> ListenForRequests(const std::filesystem::path& socket,
                                                  MessageLength requestLength,
                                                  RequestHandler handler, std::string& error,
                                                  InstanceSocketLimits limits) {
    const std::string name = socket.string();
    if (std::string why = PreparePrivateFolder(socket.parent_path()); !why.empty()) {
        error = "cannot listen at " + name + ": " + why;
        return nullptr;
    }
    const std::optional<sockaddr_un> address = AddressOf(socket);
    if (!address) {
        error = "cannot listen at " + name + ": the path is too long for a local socket";
        return nullptr;
    }
    // Left by a copy that ended without removing it (the caller holds the instance lock).
    if (::unlink(socket.c_str()) != 0 && errno != ENOENT) {
        error = SystemErrorText("cannot remove the old socket " + name, errno);
        return nullptr;
    }
    UniqueFd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    UniqueFd stop(::eventfd(0, EFD_CLOEXEC));
    auto mailbox = std::make_shared<Mailbox>();
    if (!listener || !stop || !mailbox->wake) {
        error = SystemErrorText("cannot listen at " + name, errno);
        return nullptr;
    }
    struct stat info {};
    if (::bind(listener.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) !=
            0 ||
        ::chmod(socket.c_str(), 0600) != 0 || ::listen(listener.get(), 16) != 0 ||
        ::lstat(socket.c_str(), &info) != 0) {
        error = SystemErrorText("cannot listen at " + name, errno);
        ::unlink(socket.c_str());
        return nullptr;
    }
    auto instance = std::make_unique<UnixInstanceSocket>(
        socket, std::move(listener), std::move(stop), info.st_ino, std::move(requestLength),
        std::move(handler), limits, std::move(mailbox));
    try {
        instance->Start();
    } catch (const std::system_error& e) {
        error = "cannot listen at " + name + ": " + e.what();
        return nullptr;
    }
    return instance;
}

}  // namespace trq::platform
