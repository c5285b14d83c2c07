#pragma once

// The channel to the running copy of the program of one user: the copy that holds the mouse
// listens on a local socket in the user's runtime folder; a later copy of the window, or the
// tool, sends it one request and reads one reply, then the connection ends. What a request
// and a reply hold, and where each ends, is the caller's (a MessageLength tells); this layer
// only carries them within bounds of size and time. Each end trusts the other only when it
// runs as the same user (checked by the kernel's peer credentials, not by the socket file's
// owner).

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace trq::platform {

// How long the message at the start of `bytes` is: 0 while it needs more bytes, its length
// once whole, kNotAMessage when the bytes can never become one (or it is too long).
using MessageLength = std::function<std::size_t(std::string_view bytes)>;
inline constexpr std::size_t kNotAMessage = static_cast<std::size_t>(-1);

enum class AskOutcome {
    Answered,     // the running copy replied (in AskResult::reply)
    NobodyThere,  // no socket, or nobody listening on it
    NoAnswer,     // connected, but no whole reply within the time
    Untrusted,    // the copy listening there runs as another user: never asked
};

struct AskResult {
    AskOutcome outcome = AskOutcome::NobodyThere;
    std::string reply;  // Answered: the whole reply, as replyLength measured it
};

// Sends `request` to the copy listening at `socket` and reads its reply, waiting at most
// `timeout` in all.
AskResult Ask(const std::filesystem::path& socket, std::string_view request,
              const MessageLength& replyLength, std::chrono::milliseconds timeout);

// Bounds that keep one misbehaving client from stopping the listener.
struct InstanceSocketLimits {
    std::size_t maxConnections = 8;               // more wait in the kernel's queue
    std::chrono::milliseconds requestTime{2000};  // from connecting to a whole request
    std::chrono::milliseconds replyTime{30000};   // from the request to the reply sent
    std::size_t maxRequestBytes = 16 * 1024;      // a longer request ends the connection
};

// Hands a request's reply back to the listener: call it once, from any thread, at any time
// (a reply that comes after its connection ended, or after the listener went, is dropped).
using Reply = std::function<void(std::string reply)>;
// Called on the listener's thread with each whole request, and with bytes that are none (the
// MessageLength refused them, they were too long, or the asking end stopped sending before
// they made one: the handler answers why); it must return quickly (hand the work elsewhere)
// and see that `reply` is called; a connection whose reply does not come within the limits
// ends unanswered.
using RequestHandler = std::function<void(std::string request, Reply reply)>;

// Answers requests on a thread of its own until it goes. Connections from another user are
// closed unheard; accept failures (out of descriptors, say) never stop it.
class InstanceSocket {
  public:
    // Stops listening, sends the replies already given (for at most half a second), ends
    // the thread and removes the socket file.
    virtual ~InstanceSocket() = default;
};

// Listens at `socket`. The socket's folder must be private to the user (made when missing);
// whatever lies at `socket` is replaced: call only while holding the instance lock. A
// request that is not whole within the time limit ends its connection unanswered. Null, with the
// reason in `error`, when it cannot listen.
std::unique_ptr<InstanceSocket> ListenForRequests(const std::filesystem::path& socket,
                                                  MessageLength requestLength,
                                                  RequestHandler handler, std::string& error,
                                                  InstanceSocketLimits limits = {});

}  // namespace trq::platform
