#pragma once

// The requests the tool hands to the running copy of the program (the window, or
// `trq-gmouse-ctl run`) over the user's local socket, and the running copy's replies.
//
// On the wire a request and a reply are each one frame: a netstring "LEN:PAYLOAD," whose
// LEN is the payload's length in decimal (no sign, no leading zero), and whose payload is a
// list of netstrings, the fields. A request's fields: the protocol's name and version
// ("trq-gmouse/1"), the command's name, then pairs of key and value, each key once:
//   profile  1..5                (apply, show)
//   file     an absolute path    (import-*, export-*)
//   name     a setting's name    (set; and its "value")
//   value    the new value
//   flags    letters of j (JSON output), q (quiet), f (force)
//   home     the asking tool's program folder, absolute (any command)
// A reply's fields: the exit code in decimal (0..255), what goes to stdout, what goes to
// stderr. Both ends read with the bounds below and refuse anything else as a whole.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace trq::session {

enum class RemoteCommand : std::uint8_t {
    Status,
    Apply,
    ShowWindow,
    ImportProfile,
    ImportMacros,
    ExportProfile,
    ExportMacros,
    Show,
    Set,
    Macros,
};

// The command's name as the tool's command line spells it ("import-profile").
std::string_view RemoteCommandName(RemoteCommand command);

struct RemoteRequest {
    RemoteCommand command = RemoteCommand::Status;
    std::optional<int> profile;  // 1..5
    std::string file;            // import-* and export-*: absolute
    std::string name;            // set
    std::string value;           // set
    bool json = false;           // status and show: JSON instead of lines
    bool quiet = false;          // no confirmation line on success
    bool force = false;          // set, import-profile: leave no button with Left Click
    std::string home;            // the folder the asking tool would use; empty: any

    friend bool operator==(const RemoteRequest&, const RemoteRequest&) = default;
};

struct RemoteReply {
    int code = 0;     // the tool's exit code
    std::string out;  // for stdout, whole lines
    std::string err;  // for stderr, whole lines

    friend bool operator==(const RemoteReply&, const RemoteReply&) = default;
};

// A request is small (a path and a few words); a reply may carry a profile or the macros
// as text.
inline constexpr std::size_t kMaxRequestBytes = 16 * 1024;
inline constexpr std::size_t kMaxReplyBytes = 1024 * 1024;

// How much of a frame `bytes` holds (bytes may go on past it).
enum class FrameState : std::uint8_t {
    Incomplete,  // a prefix of a frame within the bound: read more
    Complete,    // `length` bytes from the start are one frame
    Bad,         // not a frame, or longer than `maxBytes`: give up on the connection
};
struct FrameScan {
    FrameState state = FrameState::Incomplete;
    std::size_t length = 0;
};
FrameScan ScanFrame(std::string_view bytes, std::size_t maxBytes);

std::string EncodeRequest(const RemoteRequest& request);
std::string EncodeReply(const RemoteReply& reply);

struct RequestParse {
    std::optional<RemoteRequest> request;
    std::string error;  // one line, when request is empty
};
// Reads one whole frame (ScanFrame said Complete for all of `frame`). Refuses a request of
// another protocol version, an unknown command or key, a key given twice, a value out of
// its range, a relative file, and a key the command does not take; never throws.
RequestParse ParseRequest(std::string_view frame);

std::optional<RemoteReply> ParseReply(std::string_view frame);

}  // namespace trq::session
