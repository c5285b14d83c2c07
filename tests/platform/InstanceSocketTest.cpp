// The channel to the running copy, attacked as a local user could: floods beyond the
// descriptor limit, oversized requests, clients that never read or never speak, handlers
// that answer late or never, and a socket of another user. The messages here are lines.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/InstanceSocket.h"
#include "platform/linux/UniqueFd.h"
#include "tests/support/TempDir.h"

namespace trq::platform {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// A raw client, to misbehave as the real one never does. Empty when it cannot connect.
UniqueFd Connect(const fs::path& socket, int flags = 0) {
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | flags, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socket.c_str(), sizeof address.sun_path - 1);
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        return {};
    }
    return fd;
}

// Everything the server sends until it closes the connection.
std::string ReadToEnd(int fd) {
    std::string all;
    char buffer[256];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        all.append(buffer, static_cast<std::size_t>(n));
    return all;
}

// A line of at most 64 bytes is a message.
std::size_t LineLength(std::string_view bytes) {
    const std::size_t end = bytes.find('\n');
    if (end != std::string_view::npos) return end < 64 ? end + 1 : kNotAMessage;
    return bytes.size() >= 64 ? kNotAMessage : 0;
}

// "shown" when the copy there answered "show" with it.
enum class Shown { Yes, NobodyThere, NoAnswer, Untrusted, OtherReply };

Shown AskToShow(const fs::path& socket, milliseconds timeout) {
    const AskResult r = Ask(socket, "show\n", LineLength, timeout);
    switch (r.outcome) {
        case AskOutcome::Answered:
            return r.reply == "shown\n" ? Shown::Yes : Shown::OtherReply;
        case AskOutcome::NobodyThere:
            return Shown::NobodyThere;
        case AskOutcome::NoAnswer:
            return Shown::NoAnswer;
        case AskOutcome::Untrusted:
            return Shown::Untrusted;
    }
    return Shown::NoAnswer;
}

// Answers "show" at once and anything else with nothing (the connection ends).
std::unique_ptr<InstanceSocket> ListenForShow(const fs::path& socket, std::function<void()> onShow,
                                              std::string& error,
                                              InstanceSocketLimits limits = {}) {
    return ListenForRequests(
        socket, LineLength,
        [onShow = std::move(onShow)](std::string request, Reply reply) {
            if (request != "show\n") return reply({});
            onShow();
            reply("shown\n");
        },
        error, limits);
}

class InstanceSocketTest : public ::testing::Test {
  protected:
    std::unique_ptr<InstanceSocket> Listen(InstanceSocketLimits limits = {}) {
        std::string error;
        auto socket = ListenForShow(
            path, [this] { ++shows; }, error, limits);
        EXPECT_NE(socket, nullptr) << error;
        return socket;
    }

    test::TempDir dir;
    fs::path path = dir / "run" / "CTRQ_GMouseApp";
    std::atomic<int> shows{0};
};

TEST_F(InstanceSocketTest, AnswersShowAndIsGoneWithItsOwner) {
    EXPECT_EQ(AskToShow(path, milliseconds(500)), Shown::NobodyThere);
    {
        const auto socket = Listen();
        EXPECT_EQ(AskToShow(path, milliseconds(5000)), Shown::Yes);
        EXPECT_EQ(AskToShow(path, milliseconds(5000)), Shown::Yes);
        EXPECT_EQ(shows, 2);
    }
    EXPECT_FALSE(fs::exists(path)) << "the socket file is removed";
    EXPECT_EQ(AskToShow(path, milliseconds(500)), Shown::NobodyThere);
}

TEST_F(InstanceSocketTest, ReplacesALeftOverSocketButNeedsAPrivateFolder) {
    {
        const auto first = Listen();
        ::unlink(path.c_str());  // as a crash leaves it: the file gone or still there
    }
    fs::create_directories(path.parent_path());
    test::WriteBytes(path, "left over");
    const auto socket = Listen();
    EXPECT_EQ(AskToShow(path, milliseconds(5000)), Shown::Yes);

    const fs::path open = dir / "open";
    fs::create_directory(open);
    fs::permissions(open, fs::perms::all);
    std::string error;
    EXPECT_EQ(ListenForShow(
                  open / "CTRQ_GMouseApp", [] {}, error),
              nullptr);
    EXPECT_NE(error.find("may be written by other users"), std::string::npos) << error;
}

TEST_F(InstanceSocketTest, BadClientsEndAndOthersAreStillAnswered) {
    const auto socket = Listen({4, milliseconds(200), milliseconds(200), 64});
    struct Case {
        const char* what;
        std::string request;
        std::string answer;
    };
    const Case cases[] = {
        {"oversized request", std::string(10000, 'x'), ""},
        {"long line", std::string(100, 'x') + "\n", ""},
        {"another request", "hide\n", ""},
        {"a request cut short", "sho", ""},
        {"show twice in one", "show\nshow\n", "shown\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const UniqueFd client = Connect(path);
        ASSERT_TRUE(client);
        ::send(client.get(), c.request.data(), c.request.size(), MSG_NOSIGNAL);
        EXPECT_EQ(ReadToEnd(client.get()), c.answer) << "then the connection ends";
    }
    EXPECT_EQ(shows, 1);

    // Clients that never speak or never read, more than the connections allowed: each is
    // ended at its deadline, and a real request is answered meanwhile or after.
    std::vector<UniqueFd> idle;
    for (int i = 0; i < 12; ++i) {
        idle.push_back(Connect(path));
        if (i % 2 == 0) ::send(idle.back().get(), "show\n", 5, MSG_NOSIGNAL);  // never reads
    }
    EXPECT_EQ(AskToShow(path, milliseconds(10000)), Shown::Yes);
    for (const UniqueFd& client : idle) {
        const std::string seen = ReadToEnd(client.get());
        EXPECT_TRUE(seen.empty() || seen == "shown\n") << seen;
    }
}

// Bytes that are no message still reach the handler, so the asking end hears why instead of
// a closed connection: bytes the length refuses, too many bytes (cut to the limit), and bytes
// after which the asking end stopped sending. Only a request not whole in time goes unheard.
TEST_F(InstanceSocketTest, BytesThatAreNoMessageAreHandedOnToBeAnswered) {
    std::string error;
    const auto socket = ListenForRequests(
        path, LineLength,
        [](std::string request, Reply reply) { reply("got " + std::to_string(request.size())); },
        error, {4, milliseconds(300), milliseconds(2000), 64});
    ASSERT_NE(socket, nullptr) << error;
    const struct {
        const char* what;
        std::string bytes;
        bool stopSending;
        std::string answer;
    } cases[] = {
        {"a message", "hello\n", false, "got 6"},
        {"a line too long", std::string(100, 'x') + "\n", false, "got 64"},
        {"a flood", std::string(10000, 'x'), false, "got 64"},
        {"cut short, then nothing more", "hel", true, "got 3"},
        {"cut short, and left waiting", "hel", false, ""},
        {"nothing at all", "", true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const UniqueFd client = Connect(path);
        ASSERT_TRUE(client);
        ::send(client.get(), c.bytes.data(), c.bytes.size(), MSG_NOSIGNAL);
        if (c.stopSending) ::shutdown(client.get(), SHUT_WR);
        EXPECT_EQ(ReadToEnd(client.get()), c.answer);
    }
}

// A reply given just before the listener goes still reaches its asker: a copy that ends
// answers the requests it will not carry out ("nothing was changed") and then closes.
TEST_F(InstanceSocketTest, RepliesGivenBeforeTheListenerGoesAreSent) {
    std::mutex mutex;
    std::condition_variable arrived;
    std::optional<Reply> pending;
    std::string error;
    auto socket = ListenForRequests(
        path, LineLength,
        [&](std::string, Reply reply) {
            std::lock_guard lock(mutex);
            pending = std::move(reply);
            arrived.notify_all();
        },
        error);
    ASSERT_NE(socket, nullptr) << error;
    AskResult asked;
    std::thread asker([&] { asked = Ask(path, "x\n", LineLength, milliseconds(10000)); });
    {
        std::unique_lock lock(mutex);
        arrived.wait(lock, [&] { return pending.has_value(); });
        (*pending)("ending\n");
    }
    socket.reset();
    asker.join();
    EXPECT_EQ(asked.outcome, AskOutcome::Answered);
    EXPECT_EQ(asked.reply, "ending\n");
}

// The reply comes from another thread, later: in time it reaches the client; too late, the
// client was told nothing and the late reply (even after the listener went) is dropped.
TEST_F(InstanceSocketTest, RepliesFromElsewhereInTimeOrDroppedWhenLate) {
    std::mutex mutex;
    std::vector<Reply> pending;
    std::string error;
    auto socket = ListenForRequests(path, LineLength,
                                    [&](std::string, Reply reply) {
                                        std::lock_guard lock(mutex);
                                        pending.push_back(std::move(reply));
                                    },
                                    error, {4, milliseconds(2000), milliseconds(300), 64});
    ASSERT_NE(socket, nullptr) << error;
    const auto takeReply = [&]() -> std::optional<Reply> {
        for (int i = 0; i < 500; ++i) {
            {
                std::lock_guard lock(mutex);
                if (!pending.empty()) {
                    Reply r = std::move(pending.back());
                    pending.pop_back();
                    return r;
                }
            }
            std::this_thread::sleep_for(milliseconds(10));
        }
        return std::nullopt;
    };

    std::thread answerer([&] {
        if (auto reply = takeReply()) (*reply)("later\n");
    });
    const AskResult inTime = Ask(path, "x\n", LineLength, milliseconds(5000));
    answerer.join();
    EXPECT_EQ(inTime.outcome, AskOutcome::Answered);
    EXPECT_EQ(inTime.reply, "later\n");

    const AskResult late = Ask(path, "x\n", LineLength, milliseconds(5000));
    EXPECT_EQ(late.outcome, AskOutcome::NoAnswer) << "ended at the listener's reply time";
    auto lateReply = takeReply();
    ASSERT_TRUE(lateReply);
    (*lateReply)("too late\n");
    socket.reset();
    (*lateReply)("after the listener went\n");
}

// More connections than the listener has descriptors for: accept fails with EMFILE, and the
// listener goes on (it stopped for good before). Runs in a child whose descriptor table is
// full until the test lets it free some.
TEST_F(InstanceSocketTest, KeepsListeningWhenOutOfDescriptors) {
    int ready[2];
    int release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        std::string error;
        auto socket = ListenForShow(
            path, [] {}, error);
        if (!socket) ::_exit(2);
        rlimit limit{};
        ::getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = std::min<rlim_t>(limit.rlim_cur, 256);
        ::setrlimit(RLIMIT_NOFILE, &limit);
        std::vector<int> filler;
        for (int fd; (fd = ::dup(0)) >= 0;)
            filler.push_back(fd);
        char byte = 'r';
        if (::write(ready[1], &byte, 1) != 1 || ::read(release[0], &byte, 1) != 1) ::_exit(3);
        for (int i = 0; i < 10 && !filler.empty(); ++i) {
            ::close(filler.back());
            filler.pop_back();
        }
        if (::write(ready[1], &byte, 1) != 1) ::_exit(4);
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);

    // The attack: far more connections than descriptors, each with a request.
    std::vector<UniqueFd> flood;
    for (int i = 0; i < 200; ++i) {
        flood.push_back(Connect(path, SOCK_NONBLOCK));
        ::send(flood.back().get(), "show\n", 5, MSG_NOSIGNAL);
    }
    const Shown during = AskToShow(path, milliseconds(1000));
    flood.clear();
    // Once the child has descriptors again, the listener serves again.
    const bool freed = ::write(release[1], "r", 1) == 1 && ::read(ready[0], &byte, 1) == 1;
    ::close(release[1]);
    ::close(ready[0]);
    const Shown after = AskToShow(path, milliseconds(10000));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(freed);
    EXPECT_NE(during, Shown::NobodyThere) << "the socket is still there";
    EXPECT_EQ(after, Shown::Yes);
}

// A socket of another user that answers "shown" must not silence this user's window. Needs
// root to run the other side as another user.
TEST_F(InstanceSocketTest, AnotherUsersSocketIsNotTrusted) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    const fs::path shared = dir / "shared";
    fs::create_directory(shared);
    fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
    const fs::path planted = shared / "CTRQ_GMouseApp";

    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ready[0]);
        if (::setresgid(4242, 4242, 4242) != 0 || ::setresuid(4242, 4242, 4242) != 0) _exit(2);
        // The other user's own listener, in a folder of theirs, reached through a link.
        std::string error;
        const fs::path theirs = shared / "theirs";
        auto socket = ListenForShow(
            theirs / "sock", [] {}, error);
        if (!socket) ::_exit(3);
        ::symlink((theirs / "sock").c_str(), planted.c_str());
        ::chmod(theirs.c_str(), 0755);
        ::chmod((theirs / "sock").c_str(), 0777);
        [[maybe_unused]] const ssize_t n = ::write(ready[1], "r", 1);
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    char byte = 0;
    const bool started = ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    const Shown outcome = started ? AskToShow(planted, milliseconds(3000)) : Shown::NoAnswer;
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(started) << "child status " << status;
    EXPECT_EQ(outcome, Shown::Untrusted);
}

// The listener's side of the same check: a request of another user who reached the socket
// (its folder and file opened up here by hand) is closed unheard.
TEST_F(InstanceSocketTest, AnotherUsersRequestIsNotHeard) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    const auto socket = Listen();
    ASSERT_EQ(::chmod(path.parent_path().c_str(), 0711), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setresgid(4242, 4242, 4242) != 0 || ::setresuid(4242, 4242, 4242) != 0) _exit(2);
        const UniqueFd client = Connect(path);
        if (!client) ::_exit(3);
        ::send(client.get(), "show\n", 5, MSG_NOSIGNAL);
        ::_exit(ReadToEnd(client.get()).empty() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_EQ(shows, 0);
    EXPECT_EQ(AskToShow(path, milliseconds(5000)), Shown::Yes) << "this user still is";
}

}  // namespace
}  // namespace trq::platform
