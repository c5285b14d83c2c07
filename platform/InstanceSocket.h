#pragma once

// The channel between copies of the window of one user: the first copy listens on a local
// socket in the user's runtime folder, a later copy asks it to show its window. Protocol:
// one line "show\n" from the asking copy, one line "shown\n" back, then the connection ends.
// Each end trusts the other only when it runs as the same user (checked by the kernel's
// peer credentials, not by the socket file's owner).

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace trq::platform {

enum class AskOutcome {
    Shown,        // the running copy answered that it shows its window
    NobodyThere,  // no socket, or nobody listening on it
    NoAnswer,     // connected, but no answer within the time
    Untrusted,    // the copy listening there runs as another user: never asked
};

// Asks the copy listening at `socket` to show its window, waiting at most `timeout` in all.
AskOutcome AskToShow(const std::filesystem::path& socket, std::chrono::milliseconds timeout);

// Bounds that keep one misbehaving client from stopping the listener.
struct InstanceSocketLimits {
    std::size_t maxConnections = 8;            // more wait in the kernel's queue until one ends
    std::chrono::milliseconds deadline{2000};  // a connection's whole life
    std::size_t maxRequestBytes = 64;          // a longer request ends the connection
};

// Answers later copies on a thread of its own until it goes. Connections from another user
// are closed unheard; accept failures (out of descriptors, say) never stop it.
class InstanceSocket {
  public:
    virtual ~InstanceSocket() = default;  // stops the thread; removes the socket file
};

// Listens at `socket` for "show" requests, calling `onShow` on the listener's thread for
// each (it must be quick: post the work elsewhere), and answering "shown" after it returns.
// The socket's folder must be private to the user (made when missing); whatever lies at
// `socket` is replaced: call only while holding the instance lock. Null, with the reason in
// `error`, when it cannot listen.
std::unique_ptr<InstanceSocket> ListenForShow(const std::filesystem::path& socket,
                                              std::function<void()> onShow, std::string& error,
                                              InstanceSocketLimits limits = {});

}  // namespace trq::platform
