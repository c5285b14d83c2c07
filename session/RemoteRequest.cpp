/*
 * Encodes requests and replies as nested netstrings and reads them back, refusing any frame that
 * does not match exactly. Encoding turns fields into netstrings, wraps them in a single outer
 * netstring, and takes command properties from kCommands. Reading starts with ScanFrame, which
 * finds the frame's length within a byte bound. Fields then splits the frame's payload into
 * fields. ParseRequest checks those fields against the command's entry in kCommands, and
 * ParseReply accepts exactly three fields.
 */
#include "session/RemoteRequest.h"

#include <array>
#include <charconv>
#include <vector>

namespace trq::session {
namespace {

constexpr std::string_view kProtocol = "trq-gmouse/1";
// Enough for any length below kMaxReplyBytes.
constexpr std::size_t kMaxLengthDigits = 8;

struct CommandInfo {
    RemoteCommand command;
    std::string_view name;
    bool takesProfile;
    bool takesFile;  // and needs one
    bool takesSetting;
    std::string_view flags;  // the flags it takes besides q
};

// Parsing finds commands by name and encoding finds them by enum value, so each name and each
// value must appear once.
constexpr std::array<CommandInfo, 10> kCommands{{
    {RemoteCommand::Status, "status", false, false, false, "j"},
    {RemoteCommand::Apply, "apply", true, false, false, ""},
    {RemoteCommand::ShowWindow, "show-window", false, false, false, ""},
    {RemoteCommand::ImportProfile, "import-profile", false, true, false, "f"},
    {RemoteCommand::ImportMacros, "import-macros", false, true, false, ""},
    {RemoteCommand::ExportProfile, "export-profile", false, true, false, ""},
    {RemoteCommand::ExportMacros, "export-macros", false, true, false, ""},
    {RemoteCommand::Show, "show", true, false, false, "j"},
    {RemoteCommand::Set, "set", false, false, true, "f"},
    {RemoteCommand::Macros, "macros", false, false, false, ""},
}};

const CommandInfo& InfoOf(RemoteCommand command) {
    for (const CommandInfo& info : kCommands) {
        if (info.command == command) return info;
    }
    // An enum value that is not in the table falls back to the first entry, status.
    return kCommands.front();
}

// For example, "abc" is written as "3:abc,".
void AppendField(std::string& out, std::string_view field) {
    out += std::to_string(field.size());
    out += ':';
    out += field;
    out += ',';
}

// For example, fields "a" and "bc" give the payload "1:a,2:bc," of 9 bytes, and so the frame
// "9:1:a,2:bc,,".
std::string Frame(const std::vector<std::string_view>& fields) {
    std::string payload;
    for (std::string_view field : fields)
        AppendField(payload, field);
    std::string frame;
    AppendField(frame, payload);
    return frame;
}

// One netstring at the start of `bytes`: its length prefix, or why it is no netstring.
struct Netstring {
    FrameState state = FrameState::Incomplete;
    std::size_t headerLength = 0;  // digits and ':'
    std::size_t length = 0;        // of the contents
};

// The length prefix is checked first, then the comma after the contents. Anything still cut short
// is Incomplete, so a reader can wait for more bytes.
Netstring ScanNetstring(std::string_view bytes, std::size_t maxLength) {
    Netstring n;
    std::size_t digits = 0;
    while (digits < bytes.size() && bytes[digits] >= '0' && bytes[digits] <= '9')
        ++digits;
    // The digit count is checked before the colon is seen. This lets a stream of many digits be
    // refused early. A single "0" is allowed, but "01" is not.
    if (digits > kMaxLengthDigits || (digits > 1 && bytes[0] == '0')) {
        n.state = FrameState::Bad;
        return n;
    }
    // This also covers empty input: 0 digits equal a size of 0.
    if (digits == bytes.size()) return n;  // the length may go on
    if (digits == 0 || bytes[digits] != ':') {
        n.state = FrameState::Bad;
        return n;
    }
    // At most eight digits always fit in size_t, so this parse cannot overflow.
    std::from_chars(bytes.data(), bytes.data() + digits, n.length);
    if (n.length > maxLength) {
        n.state = FrameState::Bad;
        return n;
    }
    n.headerLength = digits + 1;
    const std::size_t end = n.headerLength + n.length;
    // The contents, or their trailing comma, have not all arrived yet.
    if (bytes.size() <= end) return n;
    n.state = bytes[end] == ',' ? FrameState::Complete : FrameState::Bad;
    return n;
}

// The fields of a whole frame; nothing when it is not one.
std::optional<std::vector<std::string_view>> Fields(std::string_view frame, std::size_t maxBytes) {
    // The frame must be exactly one frame, with no bytes after it.
    const FrameScan scan = ScanFrame(frame, maxBytes);
    if (scan.state != FrameState::Complete || scan.length != frame.size()) return std::nullopt;
    // The first ':' is the one that ends the header, because the header is only digits.
    std::string_view payload = frame.substr(frame.find(':') + 1);
    payload.remove_suffix(1);
    std::vector<std::string_view> fields;
    while (!payload.empty()) {
        // Inner lengths are limited only by the remaining payload. An inner netstring that runs
        // past the payload scans as Incomplete and is refused.
        const Netstring n = ScanNetstring(payload, payload.size());
        if (n.state != FrameState::Complete) return std::nullopt;
        fields.push_back(payload.substr(n.headerLength, n.length));
        // The extra 1 skips the comma after the field.
        payload.remove_prefix(n.headerLength + n.length + 1);
    }
    return fields;
}

// Parses a whole decimal integer in [low, high]. For example, "3" in 1..5 gives 3, "3x" fails the
// end check, and "-1" parses but is below low.
std::optional<int> SmallNumber(std::string_view text, int low, int high) {
    int n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc{} || end != text.data() + text.size() || text.empty() || text[0] == '+' ||
        n < low || n > high) {
        return std::nullopt;
    }
    return n;
}

RequestParse Refuse(std::string error) {
    return {std::nullopt, std::move(error)};
}

}  // namespace

std::string_view RemoteCommandName(RemoteCommand command) {
    return InfoOf(command).name;
}

// The frame is scanned as one netstring whose contents are limited by maxBytes.
FrameScan ScanFrame(std::string_view bytes, std::size_t maxBytes) {
    const Netstring n = ScanNetstring(bytes, maxBytes);
    FrameScan scan;
    scan.state = n.state;
    // A frame is its header, its contents and the comma, all within the bound.
    if (n.state != FrameState::Bad && n.headerLength + n.length + 1 > maxBytes) {
        scan.state = FrameState::Bad;
    }
    if (scan.state == FrameState::Complete) scan.length = n.headerLength + n.length + 1;
    return scan;
}

std::string EncodeRequest(const RemoteRequest& request) {
    const CommandInfo& info = InfoOf(request.command);
    std::vector<std::string_view> fields{kProtocol, info.name};
    // The text is kept in a local variable because fields holds string_views into it.
    const std::string profile = request.profile ? std::to_string(*request.profile) : "";
    if (request.profile) {
        fields.push_back("profile");
        fields.push_back(profile);
    }
    if (info.takesFile) {
        fields.push_back("file");
        fields.push_back(request.file);
    }
    if (info.takesSetting) {
        // The setting's name and value are always sent as a pair, because parsing requires both.
        fields.insert(fields.end(), {"name", request.name, "value", request.value});
    }
    if (!request.home.empty()) {
        fields.push_back("home");
        fields.push_back(request.home);
    }
    // Flag letters are written in the order j, q, f. Parsing accepts them in any order.
    std::string flags;
    if (request.json) flags += 'j';
    if (request.quiet) flags += 'q';
    if (request.force) flags += 'f';
    if (!flags.empty()) {
        fields.push_back("flags");
        fields.push_back(flags);
    }
    return Frame(fields);
}

// For example, code 0 with out "ok\n" and empty err gives the fields "0", "ok\n" and "".
std::string EncodeReply(const RemoteReply& reply) {
    const std::string code = std::to_string(reply.code);
    return Frame({code, reply.out, reply.err});
}

RequestParse ParseRequest(std::string_view frame) {
    const auto fields = Fields(frame, kMaxRequestBytes);
    if (!fields) return Refuse("the request is not one well-formed frame");
    // The protocol field is checked before anything else.
    if (fields->empty() || fields->front() != kProtocol) {
        return Refuse("the request is not of this program's version");
    }
    if (fields->size() < 2) return Refuse("the request names no command");
    const CommandInfo* info = nullptr;
    for (const CommandInfo& c : kCommands) {
        if (c.name == (*fields)[1]) info = &c;
    }
    if (info == nullptr) return Refuse("unknown command '" + std::string((*fields)[1]) + "'");
    // After the protocol and the command, the fields must form key and value pairs, so the total
    // count is even.
    if (fields->size() % 2 != 0) return Refuse("a key of the request has no value");

    RemoteRequest request;
    request.command = info->command;
    bool hasFile = false, hasName = false, hasValue = false, hasFlags = false, hasHome = false;
    // Returns true the first time a key is seen and false after that.
    const auto once = [](bool& seen) {
        const bool first = !seen;
        seen = true;
        return first;
    };
    for (std::size_t i = 2; i < fields->size(); i += 2) {
        const std::string_view key = (*fields)[i];
        const std::string_view value = (*fields)[i + 1];
        const std::string keyText(key);
        bool fresh = false;
        if (key == "profile" && info->takesProfile) {
            // profile needs no flag of its own, because the optional stays empty until the first
            // time it is set.
            fresh = !request.profile;
            request.profile = SmallNumber(value, 1, 5);
            if (!request.profile) return Refuse("profile is a number from 1 to 5");
        } else if (key == "file" && info->takesFile) {
            fresh = once(hasFile);
            // A path counts as absolute if it starts with '/' and contains no NUL byte.
            if (value.empty() || value.front() != '/' || value.find('\0') != std::string::npos) {
                return Refuse("file must be an absolute path");
            }
            request.file = value;
        } else if (key == "home") {
            fresh = once(hasHome);
            if (value.empty() || value.front() != '/' || value.find('\0') != std::string::npos) {
                return Refuse("home must be an absolute path");
            }
            request.home = value;
        } else if (key == "name" && info->takesSetting) {
            fresh = once(hasName);
            request.name = value;
        } else if (key == "value" && info->takesSetting) {
            fresh = once(hasValue);
            request.value = value;
        } else if (key == "flags") {
            fresh = once(hasFlags);
            // Every command takes q. j and f are accepted only where the command's flag list has
            // them. A repeated letter such as "qq" is accepted.
            for (const char flag : value) {
                if (flag == 'q') {
                    request.quiet = true;
                } else if (flag == 'j' && info->flags.find('j') != std::string_view::npos) {
                    request.json = true;
                } else if (flag == 'f' && info->flags.find('f') != std::string_view::npos) {
                    request.force = true;
                } else {
                    return Refuse(std::string(info->name) + " takes no such flag");
                }
            }
        } else {
            return Refuse(std::string(info->name) + " takes no '" + keyText + "'");
        }
        // Each key branch sets fresh, so any repeated key lands here.
        if (!fresh) return Refuse("'" + keyText + "' is given twice");
    }
    // Checks for required keys are made only after all the pairs have been read, so keys may come
    // in any order.
    if (info->takesFile && !hasFile) return Refuse(std::string(info->name) + " needs a file");
    if (info->takesSetting && !(hasName && hasValue)) {
        return Refuse("set needs a name and a value");
    }
    return {std::move(request), {}};
}

// A reply must have exactly three fields, and the exit code must be 0 to 255. Anything else gives
// nothing.
std::optional<RemoteReply> ParseReply(std::string_view frame) {
    const auto fields = Fields(frame, kMaxReplyBytes);
    if (!fields || fields->size() != 3) return std::nullopt;
    const std::optional<int> code = SmallNumber((*fields)[0], 0, 255);
    if (!code) return std::nullopt;
    return RemoteReply{*code, std::string((*fields)[1]), std::string((*fields)[2])};
}

}  // namespace trq::session
