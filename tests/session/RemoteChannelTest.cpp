// The tool's requests over the socket: a well-formed one reaches the runner and its reply
// comes back whole; a malformed one, or bytes that are no request at all, are answered at
// once with exit code 2 and why, and never reach the runner.

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>

#include "session/ExitCodes.h"
#include "session/RemoteChannel.h"
#include "session/RequestQueue.h"
#include "tests/support/TempDir.h"

namespace trq::session {
namespace {

using std::chrono::milliseconds;

std::string FrameOf(std::initializer_list<std::string_view> fields) {
    std::string payload;
    for (std::string_view f : fields)
        payload += std::to_string(f.size()) + ":" + std::string(f) + ",";
    return std::to_string(payload.size()) + ":" + payload + ",";
}

TEST(RemoteChannel, CarriesRequestsAndAnswersBadOnesItself) {
    test::TempDir dir;
    const std::filesystem::path socket = dir / "run" / "CTRQ_GMouseApp";
    std::atomic<int> runs{0};
    std::string error;
    const auto listener = ListenForTool(
        socket,
        [&](RemoteRequest request, ReplyTo reply) {
            ++runs;
            // A reply larger than any request, with every byte value in it.
            std::string out(200'000, 'x');
            for (int i = 0; i < 256; ++i)
                out[static_cast<std::size_t>(i)] = static_cast<char>(i);
            reply({3, out, std::string(RemoteCommandName(request.command)) + "\n"});
        },
        error);
    ASSERT_NE(listener, nullptr) << error;

    RemoteRequest show;
    show.command = RemoteCommand::Show;
    show.profile = 2;
    const RemoteAnswer answer = SendToRunningCopy(socket, show, milliseconds(10000));
    ASSERT_EQ(answer.outcome, platform::AskOutcome::Answered);
    ASSERT_TRUE(answer.reply);
    EXPECT_EQ(answer.reply->code, 3);
    EXPECT_EQ(answer.reply->out.size(), 200'000u);
    EXPECT_EQ(answer.reply->out[255], static_cast<char>(255));
    EXPECT_EQ(answer.reply->err, "show\n");
    EXPECT_EQ(runs, 1);

    const auto replyLength = [](std::string_view bytes) -> std::size_t {
        const FrameScan scan = ScanFrame(bytes, kMaxReplyBytes);
        if (scan.state == FrameState::Bad) return platform::kNotAMessage;
        return scan.length;
    };
    const std::string bad[] = {
        FrameOf({"abc", "xy"}),                  // no protocol name
        FrameOf({"trq-gmouse/1", "uninstall"}),  // no such command
        FrameOf({"trq-gmouse/1", "import-profile", "file", "relative.ini"}),
        // Bytes that are no frame at all (they used to end the connection unanswered).
        "show\n",
        "GET / HTTP/1.0\r\n\r\n",
        "99999999999:x",
        std::string(kMaxRequestBytes + 10, '1'),
    };
    for (const std::string& frame : bad) {
        SCOPED_TRACE(frame.substr(0, 40));
        const platform::AskResult asked =
            platform::Ask(socket, frame, replyLength, milliseconds(10000));
        ASSERT_EQ(asked.outcome, platform::AskOutcome::Answered);
        const std::optional<RemoteReply> reply = ParseReply(asked.reply);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->code, kExitUsage);
        EXPECT_EQ(reply->err.rfind("trq-gmouse-ctl: bad request: ", 0), 0u) << reply->err;
    }
    EXPECT_EQ(runs, 1) << "bad requests never reach the runner";
}

// `run` ending: a request that comes after the queue stopped is told so, and that nothing
// was changed, rather than left without an answer.
TEST(RequestQueue, ARequestItWillNotCarryOutIsToldNothingChanged) {
    RequestSite site;  // never reached
    RequestQueue queue(site, "trq-gmouse-ctl run");
    queue.Stop();
    std::optional<RemoteReply> told;
    queue.Post(RemoteRequest{}, [&](const RemoteReply& reply) { told = reply; });
    ASSERT_TRUE(told);
    EXPECT_EQ(told->code, kExitFailed);
    EXPECT_EQ(told->err, "trq-gmouse-ctl: trq-gmouse-ctl run is ending; nothing was changed\n");
}

}  // namespace
}  // namespace trq::session
