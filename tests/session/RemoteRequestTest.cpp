/*
 * Tests the request and reply encoding shared by the tool and its running copy. A frame is a
 * decimal length, a colon, that many bytes and a comma, and its payload is a list of fields framed
 * the same way. Requests are a version field, a command and key/value pairs, and replies are an
 * exit code, output and error text. ScanFrame decides whether buffered bytes hold a whole frame
 * within a bound. ParseRequest and ParseReply turn one frame back into values or refuse it with a
 * one-line error.
 */
#include <gtest/gtest.h>

#include "session/RemoteRequest.h"

namespace trq::session {
namespace {

// A frame around the given fields, as a client of another make could send it.
std::string FrameOf(std::initializer_list<std::string_view> fields) {
    // Builds frames by hand so malformed ones can be made. For example, {"trq-gmouse/1", "status"}
    // gives the 25-byte payload "12:trq-gmouse/1,6:status," and the 29-byte frame
    // "25:12:trq-gmouse/1,6:status,,".
    std::string payload;
    for (std::string_view f : fields)
        payload += std::to_string(f.size()) + ":" + std::string(f) + ",";
    return std::to_string(payload.size()) + ":" + payload + ",";
}

TEST(RemoteRequest, EveryCommandComesBackAsSent) {
    RemoteRequest apply;
    apply.command = RemoteCommand::Apply;
    apply.profile = 5;
    apply.quiet = true;
    apply.home = "/home/u/.config/trq-gmouse";
    RemoteRequest import;
    import.command = RemoteCommand::ImportProfile;
    import.file = "/tmp/a file, with: commas\nand a newline.ini";
    RemoteRequest set;
    set.command = RemoteCommand::Set;
    set.name = "K3";
    set.value = "";  // empty values travel too (and are refused later, by the rules)
    set.force = true;
    RemoteRequest show;
    show.command = RemoteCommand::Show;
    show.profile = 2;
    show.json = true;
    RemoteRequest status;
    status.command = RemoteCommand::Status;
    // Each request is encoded, found by ScanFrame, parsed and compared whole with what was sent.
    for (const RemoteRequest& sent : {apply, import, set, show, status}) {
        SCOPED_TRACE(RemoteCommandName(sent.command));
        const std::string frame = EncodeRequest(sent);
        // Bytes after the frame are left alone: the scan reports just the frame's own length as
        // complete.
        const FrameScan scan = ScanFrame(frame + "trailing", kMaxRequestBytes);
        EXPECT_EQ(scan.state, FrameState::Complete);
        EXPECT_EQ(scan.length, frame.size());
        const RequestParse parsed = ParseRequest(frame);
        ASSERT_TRUE(parsed.request) << parsed.error;
        EXPECT_EQ(*parsed.request, sent);
    }

    const RemoteReply reply{2, "line 1\nline 2\n", "trq-gmouse-ctl: no\n"};
    EXPECT_EQ(ParseReply(EncodeReply(reply)), reply);
}

TEST(RemoteRequest, FramesAreFoundOnlyWhenWholeAndWithinTheBound) {
    const std::string frame = FrameOf({"trq-gmouse/1", "status"});
    // Every proper prefix of the frame, including the empty one, is still waiting for more bytes
    // rather than bad.
    for (std::size_t cut = 0; cut < frame.size(); ++cut) {
        EXPECT_EQ(ScanFrame(frame.substr(0, cut), 64).state, FrameState::Incomplete) << cut;
    }
    struct Case {
        std::string bytes;
        std::size_t max;
        FrameState state;
    };
    const Case cases[] = {
        {frame, frame.size(), FrameState::Complete},
        {frame, frame.size() - 1, FrameState::Bad},  // the bound counts the whole frame
        {"5:hello;", 64, FrameState::Bad},           // no comma after the contents
        {"05:hello,", 64, FrameState::Bad},          // leading zero
        {":x,", 64, FrameState::Bad},
        {"-1:x,", 64, FrameState::Bad},
        {"show\n", 64, FrameState::Bad},           // the old request of the window
        {"999999999:", 1 << 30, FrameState::Bad},  // more digits than any bound needs
        {"100:", 64, FrameState::Bad},             // says more than the bound at once
        {"12345678", 1 << 30, FrameState::Incomplete},
        {"0:,", 64, FrameState::Complete},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScanFrame(c.bytes, c.max).state, c.state) << c.bytes;
    }
}

TEST(RemoteRequest, RefusesWhatIsNotOneWellFormedRequest) {
    struct Case {
        std::string frame;
        std::string error;
    };
    // The version is checked before the command, so an empty field list fails as the wrong
    // version. Profile accepts only 1 to 5 written plainly, so "+2" is refused. A key repeated, or
    // one the command does not take, is named in the error. Paths must be absolute, and a NUL byte
    // makes one not absolute.
    const Case cases[] = {
        {"", "not one well-formed frame"},
        {FrameOf({"trq-gmouse/1", "status"}) + "x", "not one well-formed frame"},
        {"11:4:abc,x,", "not one well-formed frame"},  // the payload is no list of fields
        {FrameOf({"trq-gmouse/2", "status"}), "not of this program's version"},
        {FrameOf({}), "not of this program's version"},
        {FrameOf({"trq-gmouse/1"}), "names no command"},
        {FrameOf({"trq-gmouse/1", "run"}), "unknown command 'run'"},
        {FrameOf({"trq-gmouse/1", "apply", "profile"}), "has no value"},
        {FrameOf({"trq-gmouse/1", "apply", "profile", "6"}), "profile is a number from 1 to 5"},
        {FrameOf({"trq-gmouse/1", "apply", "profile", "+2"}), "profile is a number from 1 to 5"},
        {FrameOf({"trq-gmouse/1", "apply", "profile", "2", "profile", "3"}), "given twice"},
        {FrameOf({"trq-gmouse/1", "status", "profile", "2"}), "status takes no 'profile'"},
        {FrameOf({"trq-gmouse/1", "status", "file", "/x"}), "status takes no 'file'"},
        {FrameOf({"trq-gmouse/1", "import-profile"}), "import-profile needs a file"},
        {FrameOf({"trq-gmouse/1", "import-profile", "file", "p.ini"}), "must be an absolute path"},
        {FrameOf({"trq-gmouse/1", "export-macros", "file", std::string_view("/a\0b", 4)}),
         "must be an absolute path"},
        {FrameOf({"trq-gmouse/1", "set", "name", "led"}), "set needs a name and a value"},
        {FrameOf({"trq-gmouse/1", "apply", "flags", "j"}), "apply takes no such flag"},
        {FrameOf({"trq-gmouse/1", "status", "flags", "f"}), "status takes no such flag"},
        {FrameOf({"trq-gmouse/1", "status", "home", "rel"}), "home must be an absolute path"},
        {FrameOf({"trq-gmouse/1", "status", "colour", "red"}), "status takes no 'colour'"},
    };
    for (const Case& c : cases) {
        const RequestParse parsed = ParseRequest(c.frame);
        EXPECT_FALSE(parsed.request) << c.frame;
        EXPECT_NE(parsed.error.find(c.error), std::string::npos) << c.frame << ": " << parsed.error;
        // Errors stay on one line, so they can be reported as a single line.
        EXPECT_EQ(parsed.error.find('\n'), std::string::npos);
    }
    // A file value as large as kMaxRequestBytes makes the frame exceed the request bound, so the
    // request is refused.
    const std::string big(kMaxRequestBytes, 'x');
    EXPECT_FALSE(
        ParseRequest(FrameOf({"trq-gmouse/1", "import-profile", "file", "/" + big})).request);
}

TEST(RemoteRequest, RefusesRepliesThatAreNotOne) {
    // A reply must have exactly three fields, beginning with an exit code written as a number. The
    // test expects 256, -1 and a non-number to be refused, along with bytes that are no frame.
    const std::string cases[] = {
        FrameOf({"0", "out"}),  // no stderr field
        FrameOf({"0", "out", "err", "more"}),
        FrameOf({"256", "", ""}),  // no exit code
        FrameOf({"-1", "", ""}),
        FrameOf({"x", "", ""}),
        "garbage",
    };
    for (const std::string& frame : cases)
        EXPECT_FALSE(ParseReply(frame)) << frame;
}

}  // namespace
}  // namespace trq::session
