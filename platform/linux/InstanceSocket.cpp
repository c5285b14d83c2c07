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
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/RuntimeFolder.h"
#include "platform/linux/SystemError.h"
#include "platform/linux/UniqueFd.h"

namespace trq::platform {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view kShowRequest = "show\n";
constexpr std::string_view kShown = "shown\n";
// After an accept failure that leaves the connection queued (no memory, say), the listener
// rests this long rather than spin on it.
constexpr std::chrono::milliseconds kAcceptBackOff{100};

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

AskOutcome AskToShow(const std::filesystem::path& socket, std::chrono::milliseconds timeout) {
    const Clock::time_point deadline = Clock::now() + timeout;
    const std::optional<sockaddr_un> address = AddressOf(socket);
    if (!address) return AskOutcome::NobodyThere;
    const UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd) return AskOutcome::NobodyThere;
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
        return errno == EAGAIN || errno == EINPROGRESS ? AskOutcome::NoAnswer
                                                       : AskOutcome::NobodyThere;
    }
    if (!PeerIsThisUser(fd.get())) return AskOutcome::Untrusted;
    ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) | O_NONBLOCK);

    for (std::size_t sent = 0; sent < kShowRequest.size();) {
        if (!WaitFor(fd.get(), POLLOUT, deadline)) return AskOutcome::NoAnswer;
        const ssize_t n =
            ::send(fd.get(), kShowRequest.data() + sent, kShowRequest.size() - sent, MSG_NOSIGNAL);
        if (n > 0) sent += static_cast<std::size_t>(n);
        if (n < 0 && errno != EAGAIN && errno != EINTR) return AskOutcome::NoAnswer;
    }
    std::string answer;
    while (answer.find('\n') == std::string::npos && answer.size() < kShown.size()) {
        if (!WaitFor(fd.get(), POLLIN, deadline)) return AskOutcome::NoAnswer;
        char buffer[16];
        const ssize_t n = ::recv(fd.get(), buffer, sizeof buffer, 0);
        if (n == 0) return AskOutcome::NoAnswer;
        if (n < 0 && errno != EAGAIN && errno != EINTR) return AskOutcome::NoAnswer;
        if (n > 0) answer.append(buffer, static_cast<std::size_t>(n));
    }
    return answer == kShown ? AskOutcome::Shown : AskOutcome::NoAnswer;
}

// --- The listening side ---------------------------------------------------------------

namespace {

class UnixInstanceSocket final : public InstanceSocket {
  public:
    UnixInstanceSocket(std::filesystem::path path, UniqueFd listener, UniqueFd wake, ino_t inode,
                       std::function<void()> onShow, InstanceSocketLimits limits)
        : path_(std::move(path)),
          listener_(std::move(listener)),
          wake_(std::move(wake)),
          inode_(inode),
          onShow_(std::move(onShow)),
          limits_(limits),
          spare_(OpenSpare()) {}

    ~UnixInstanceSocket() override {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(wake_.get(), &one, sizeof one);
        if (thread_.joinable()) thread_.join();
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
    struct Connection {
        UniqueFd fd;
        Clock::time_point deadline;
        std::string request;
        std::string_view reply;  // what is left to send; empty while reading
    };

    // Held open so that, out of descriptors, the listener can still take a connection off
    // the queue (and close it) instead of waking for it forever.
    static UniqueFd OpenSpare() { return UniqueFd(::open("/dev/null", O_RDONLY | O_CLOEXEC)); }

    void Run() {
        std::optional<Clock::time_point> restUntil;
        for (;;) {
            const Clock::time_point now = Clock::now();
            if (restUntil && now >= *restUntil) restUntil.reset();
            std::erase_if(connections_, [&](const Connection& c) { return c.deadline <= now; });

            std::vector<pollfd> fds;
            fds.push_back({wake_.get(), POLLIN, 0});
            const bool listening = !restUntil && connections_.size() < limits_.maxConnections;
            fds.push_back({listening ? listener_.get() : -1, POLLIN, 0});
            Clock::time_point wakeAt = restUntil.value_or(Clock::time_point::max());
            for (const Connection& c : connections_) {
                fds.push_back(
                    {c.fd.get(), static_cast<short>(c.reply.empty() ? POLLIN : POLLOUT), 0});
                wakeAt = std::min(wakeAt, c.deadline);
            }
            const int timeout =
                wakeAt == Clock::time_point::max() ? -1 : MillisecondsUntil(wakeAt) + 1;
            if (::poll(fds.data(), fds.size(), timeout) < 0) {
                if (errno == EINTR || errno == ENOMEM) continue;
                return;  // EFAULT or EINVAL: a bug here, not something to wait out
            }
            if (fds[0].revents != 0) return;
            // Serve the ones there before accepting more: fds from 2 on are connections_.
            std::vector<Connection> open;
            for (std::size_t i = 0; i < connections_.size(); ++i) {
                if (fds[i + 2].revents == 0 || Serve(connections_[i])) {
                    open.push_back(std::move(connections_[i]));
                }
            }
            connections_ = std::move(open);
            if (fds[1].revents != 0 && !AcceptAll()) restUntil = Clock::now() + kAcceptBackOff;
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
            connections_.push_back({std::move(fd), Clock::now() + limits_.deadline, {}, {}});
        }
        return true;
    }

    // Reads the request or sends the reply; false when the connection is over.
    bool Serve(Connection& c) {
        if (!c.reply.empty()) return Send(c);
        char buffer[64];
        for (;;) {
            const ssize_t n = ::recv(c.fd.get(), buffer, sizeof buffer, 0);
            if (n == 0) return false;
            if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
            c.request.append(buffer, static_cast<std::size_t>(n));
            const std::size_t end = c.request.find('\n');
            if (end == std::string::npos) {
                if (c.request.size() >= limits_.maxRequestBytes) return false;
                continue;
            }
            if (end + 1 > limits_.maxRequestBytes ||
                std::string_view(c.request).substr(0, end + 1) != kShowRequest) {
                return false;
            }
            if (onShow_) onShow_();
            c.reply = kShown;
            return Send(c);
        }
    }

    // Sends what the buffer takes; a client that does not read meets its deadline.
    static bool Send(Connection& c) {
        const ssize_t n = ::send(c.fd.get(), c.reply.data(), c.reply.size(), MSG_NOSIGNAL);
        if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
        c.reply.remove_prefix(static_cast<std::size_t>(n));
        return !c.reply.empty();
    }

    const std::filesystem::path path_;
    const UniqueFd listener_;
    const UniqueFd wake_;
    const ino_t inode_;
    const std::function<void()> onShow_;
    const InstanceSocketLimits limits_;
    UniqueFd spare_;                       // listener thread only
    std::vector<Connection> connections_;  // listener thread only
    std::thread thread_;
};

}  // namespace

std::unique_ptr<InstanceSocket> ListenForShow(const std::filesystem::path& socket,
                                              std::function<void()> onShow, std::string& error,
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
    UniqueFd wake(::eventfd(0, EFD_CLOEXEC));
    if (!listener || !wake) {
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
        socket, std::move(listener), std::move(wake), info.st_ino, std::move(onShow), limits);
    try {
        instance->Start();
    } catch (const std::system_error& e) {
        error = "cannot listen at " + name + ": " + e.what();
        return nullptr;
    }
    return instance;
}

}  // namespace trq::platform
