#pragma once

// The tool's requests on the user's local socket (platform/InstanceSocket.h), in the frames
// of RemoteRequest.h: the running copy listens, the tool asks.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/InstanceSocket.h"
#include "session/RemoteRequest.h"

namespace trq::session {

// The socket of this user's running copy: "CTRQ_GMouseApp" in the runtime folder, beside the
// instance lock.
std::filesystem::path RunningCopySocket();

struct RemoteAnswer {
    platform::AskOutcome outcome = platform::AskOutcome::NobodyThere;
    std::optional<RemoteReply> reply;  // Answered with a well-formed reply
};

// Sends `request` to the copy listening at `socket` and waits at most `timeout` for its
// reply. An answer that is no well-formed reply counts as NoAnswer.
RemoteAnswer SendToRunningCopy(const std::filesystem::path& socket, const RemoteRequest& request,
                               std::chrono::milliseconds timeout);

// Hands a request's reply back; call once, from any thread.
using ReplyTo = std::function<void(const RemoteReply& reply)>;
// Carries out a request somewhere and replies (RequestDispatch.h), from any thread.
using RequestRunner = std::function<void(RemoteRequest request, ReplyTo reply)>;

// The reply to a request that reached the running copy as it ends (`who` ends: "the
// TRQ_GMouse window", "trq-gmouse-ctl run"): exit code 1, and nothing was changed.
RemoteReply EndingReply(std::string_view who);

// How long a request may take in the running copy before the tool gives up on it (an apply
// waits for the mouse; the window may be busy with a message box of its own).
inline constexpr std::chrono::seconds kRequestTime{30};

// Listens at `socket` (see platform::ListenForRequests: call while holding the instance
// lock). A request that is not well-formed is answered at once with exit code 2 and why,
// without reaching `runner`. Null, with the reason in `error`, when it cannot listen.
std::unique_ptr<platform::InstanceSocket> ListenForTool(const std::filesystem::path& socket,
                                                        RequestRunner runner, std::string& error);

}  // namespace trq::session
