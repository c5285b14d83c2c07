/*
 * Connects the request frames to the platform's local socket. The tool sends an encoded request
 * and receives a parsed reply. The running copy listens and parses each incoming frame; a
 * malformed request is answered at once, and a well-formed one goes to the runner. Both directions
 * find frame boundaries with ScanFrame, through FrameLength.
 */
#include "session/RemoteChannel.h"

#include "platform/InstanceLock.h"
#include "session/ExitCodes.h"

namespace trq::session {
namespace {

// Turns ScanFrame into the platform's length callback. 0 means read more, a positive value is the
// byte count of one whole frame, and kNotAMessage means drop the connection.
platform::MessageLength FrameLength(std::size_t maxBytes) {
    return [maxBytes](std::string_view bytes) -> std::size_t {
        const FrameScan scan = ScanFrame(bytes, maxBytes);
        switch (scan.state) {
            case FrameState::Incomplete:
                return 0;
            case FrameState::Complete:
                return scan.length;
            case FrameState::Bad:
                // Bad leaves the switch and falls through to kNotAMessage.
                break;
        }
        return platform::kNotAMessage;
    };
}

}  // namespace

std::filesystem::path RunningCopySocket() {
    return platform::UserRuntimePath("CTRQ_GMouseApp");
}

// The reply goes to stderr, as the third field, and has exit code kExitFailed.
RemoteReply EndingReply(std::string_view who) {
    return {kExitFailed,
            {},
            "trq-gmouse-ctl: " + std::string(who) + " is ending; nothing was changed\n"};
}

RemoteAnswer SendToRunningCopy(const std::filesystem::path& socket, const RemoteRequest& request,
                               std::chrono::milliseconds timeout) {
    // Replies are read with the larger reply bound, because they can carry a profile or macro
    // text.
    const platform::AskResult asked =
        platform::Ask(socket, EncodeRequest(request), FrameLength(kMaxReplyBytes), timeout);
    RemoteAnswer answer{asked.outcome, std::nullopt};
    if (asked.outcome != platform::AskOutcome::Answered) return answer;
    answer.reply = ParseReply(asked.reply);
    // A reply that arrived but does not parse is reported as NoAnswer, so callers need only check
    // the outcome.
    if (!answer.reply) answer.outcome = platform::AskOutcome::NoAnswer;
    return answer;
}

std::unique_ptr<platform::InstanceSocket> ListenForTool(const std::filesystem::path& socket,
                                                        RequestRunner runner, std::string& error) {
    // Incoming requests are limited to kMaxRequestBytes, and each must be answered within
    // kRequestTime.
    platform::InstanceSocketLimits limits;
    limits.maxRequestBytes = kMaxRequestBytes;
    limits.replyTime = kRequestTime;
    return platform::ListenForRequests(
        socket, FrameLength(kMaxRequestBytes),
        [runner = std::move(runner)](std::string frame, platform::Reply reply) {
            RequestParse parsed = ParseRequest(frame);
            // Wraps the platform's byte-level reply so the runner only ever handles a RemoteReply.
            auto answer = [reply = std::move(reply)](const RemoteReply& r) {
                reply(EncodeReply(r));
            };
            // A malformed request gets exit code kExitUsage and the parser's one-line reason. The
            // runner never sees it.
            if (!parsed.request) {
                answer({kExitUsage, {}, "trq-gmouse-ctl: bad request: " + parsed.error + "\n"});
                return;
            }
            runner(std::move(*parsed.request), std::move(answer));
        },
        error, limits);
}

}  // namespace trq::session
