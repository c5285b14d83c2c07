// Fuzzes the running copy's reading of the tool's requests: any bytes must be measured and
// parsed without a crash or an out-of-bounds read; a frame must never be said to be longer
// than the bytes or the bound; what parses must come back the same once encoded again; and
// the reply reader must hold up the same way.
//
// Input: the bytes a client sends.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "session/RemoteRequest.h"

namespace {

using namespace trq::session;

void Check(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "check failed: %s\n", what);
    std::abort();
}
#define CHECK(condition) Check((condition), #condition)

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const FrameScan scan = ScanFrame(bytes, kMaxRequestBytes);
    if (scan.state == FrameState::Complete) {
        CHECK(scan.length <= bytes.size());
        CHECK(scan.length <= kMaxRequestBytes);
        const RequestParse parsed = ParseRequest(bytes.substr(0, scan.length));
        CHECK(parsed.request.has_value() != !parsed.error.empty());
        if (parsed.request) {
            const RemoteRequest& r = *parsed.request;
            CHECK(!r.profile || (*r.profile >= 1 && *r.profile <= 5));
            CHECK(r.file.empty() || r.file.front() == '/');
            const RequestParse again = ParseRequest(EncodeRequest(r));
            CHECK(again.request && *again.request == r);
        }
    } else {
        CHECK(scan.length == 0);
    }
    // A reply read by the tool: the same bytes, under the reply's bound.
    const FrameScan replyScan = ScanFrame(bytes, kMaxReplyBytes);
    if (replyScan.state == FrameState::Complete) {
        if (const auto reply = ParseReply(bytes.substr(0, replyScan.length))) {
            CHECK(reply->code >= 0 && reply->code <= 255);
            CHECK(ParseReply(EncodeReply(*reply)) == reply);
        }
    }
    return 0;
}
