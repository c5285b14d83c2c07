/*
 * Keeps an INI file as one text string and edits it in place, so lines, comments, blank lines and
 * line endings that a write does not touch come back byte for byte. FromBytes strips a UTF-8 or
 * UTF-16LE byte order mark and remembers it; UTF-16 text is held as UTF-8, lone surrogates as
 * WTF-8, and ToBytes encodes it back. Lookups scan line by line with LineFrom: FindSection takes
 * the first header with the name, case-insensitively, up to the next header, and FindKeyLine the
 * first matching key inside it. The file functions share one process-wide mutex, so a load, edit
 * and atomic save never interleave with another of them.
 */
#include "base/IniFile.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <mutex>
#include <system_error>

#include "base/FileIo.h"
#include "base/Utf8.h"

namespace trq::base {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kCrLf = "\r\n";
constexpr char32_t kReplacement = 0xFFFD;

// Only space and tab are blanks here; other whitespace, such as a form feed, stays part of a name
// or value.
bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view TrimLeft(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size() && IsBlank(text[begin]))
        ++begin;
    return text.substr(begin);
}

std::string_view TrimBlanks(std::string_view text) {
    text = TrimLeft(text);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Only ASCII letters fold; other bytes, UTF-8 of other scripts included, must match exactly, and
// texts of different lengths never match.
bool EqualNoCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

bool IsComment(std::string_view line) {
    const std::string_view text = TrimLeft(line);
    return !text.empty() && text.front() == ';';
}

bool IsBlankLine(std::string_view line) {
    return TrimLeft(line).empty();
}

// The name runs from after '[' to the last ']' on the line, trimmed, and anything after that ']'
// is ignored: "[ Main ] ; x" gives "Main". A '[' line with no ']' is no header, and "[]" gives an
// empty name.
std::optional<std::string_view> SectionName(std::string_view line) {
    const std::string_view text = TrimLeft(line);
    if (text.empty() || text.front() != '[') return std::nullopt;
    const std::size_t close = text.rfind(']');
    if (close == 0 || close == std::string_view::npos) return std::nullopt;
    return TrimBlanks(text.substr(1, close - 1));
}

struct Entry {
    std::string_view key;
    std::size_t equals;  // index of the first '='
};

// A key line is one that is neither a comment nor a header and holds an '='; the key is the
// trimmed text before the first '=', so "a=b=c" has key "a" and value "b=c". Lines without '=' are
// skipped by every lookup.
std::optional<Entry> EntryOf(std::string_view line) {
    if (IsComment(line) || SectionName(line)) return std::nullopt;
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    return Entry{TrimBlanks(line.substr(0, equals)), equals};
}

// --- UTF-8 / UTF-16 --------------------------------------------------------------------

struct Sequence {
    std::size_t length;  // 0: no well-formed sequence starts here
    char32_t codePoint;
};

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// Decodes one UTF-8 sequence at `pos`. Surrogate code points are accepted: UTF-16 files
// bring them in as WTF-8 and they must survive the way back.
Sequence DecodeAt(std::string_view text, std::size_t pos) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[pos + i]); };
    const unsigned char lead = byte(0);
    // ASCII decodes alone. The byte at pos must exist, so every caller keeps pos below the text's
    // size.
    if (lead < 0x80) return {1, lead};
    std::size_t length = 0;
    char32_t cp = 0;
    unsigned char low = 0x80;  // allowed range of the second byte (rules out overlong forms)
    unsigned char high = 0xBF;
    // 0xC0 and 0xC1 could only start overlong two-byte forms and leads from 0xF5 up would pass
    // U+10FFFF, so they fall to the failing branch with stray continuation bytes.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        cp = lead & 0x0F;
        // After E0 the second byte must be A0 or more, else the value is below U+0800; after F0 it
        // must be 90 or more (at least U+10000) and after F4 at most 8F (at most U+10FFFF).
        if (lead == 0xE0) low = 0xA0;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        cp = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return {0, 0};
    }
    // Too few bytes left: a cut-off sequence at the end is malformed, and callers then step over
    // its lead byte alone.
    if (text.size() - pos < length) return {0, 0};
    if (byte(1) < low || byte(1) > high) return {0, 0};
    for (std::size_t i = 1; i < length; ++i) {
        if (!IsContinuation(byte(i))) return {0, 0};
        // Example: E4 B8 AD starts with 0x04, then (0x04 << 6) | 0x38 = 0x138, then (0x138 << 6) |
        // 0x2D = 0x4E2D.
        cp = (cp << 6) | (byte(i) & 0x3F);
    }
    return {length, cp};
}

bool IsSurrogate(char32_t cp) {
    return cp >= 0xD800 && cp <= 0xDFFF;
}

// Low byte first. A unit must fit in 16 bits; EncodeUtf16Le splits larger code points into a pair
// before calling this.
void AppendUtf16Le(std::string& out, char32_t unit) {
    out += static_cast<char>(unit & 0xFF);
    out += static_cast<char>(unit >> 8);
}

// `bytes` has an even length. Pairs become their code point, lone surrogates their WTF-8
// form, so that EncodeUtf16Le gives back the same units.
std::string DecodeUtf16Le(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    const std::size_t count = bytes.size() / 2;
    const auto unit = [&](std::size_t i) {
        return static_cast<char32_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                     (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    };
    for (std::size_t i = 0; i < count; ++i) {
        const char32_t u = unit(i);
        // A high surrogate followed by a low one is one code point: D83D DE00 gives 0x10000 +
        // (0x3D << 10) + 0x200 = 0x1F600. A high surrogate at the end or before anything else
        // falls through and is kept alone.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < count) {
            const char32_t next = unit(i + 1);
            if (next >= 0xDC00 && next <= 0xDFFF) {
                AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (next - 0xDC00));
                ++i;
                continue;
            }
        }
        AppendUtf8(out, u);
    }
    return out;
}

std::string EncodeUtf16Le(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    for (std::size_t pos = 0; pos < text.size();) {
        const Sequence seq = DecodeAt(text, pos);
        // A byte that starts no well-formed sequence is written as U+FFFD and skipped alone, so
        // decoding picks up again at the next byte.
        const char32_t cp = seq.length == 0 ? kReplacement : seq.codePoint;
        pos += seq.length == 0 ? 1 : seq.length;
        // Above the 16-bit range the code point is split into a pair, 0x1F600 giving D83D then
        // DE00. Surrogates held as WTF-8 are below 0x10000 and go out as the single unit they came
        // in as.
        if (cp >= 0x10000) {
            AppendUtf16Le(out, 0xD800 + ((cp - 0x10000) >> 10));
            AppendUtf16Le(out, 0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            AppendUtf16Le(out, cp);
        }
    }
    return out;
}

// Text meant for a UTF-16 file: anything that is not a well-formed, non-surrogate UTF-8
// sequence becomes U+FFFD, so that it cannot merge with its neighbours on the way out.
std::string ValidUtf8(std::string_view text) {
    std::string out;
    for (std::size_t pos = 0; pos < text.size();) {
        const Sequence seq = DecodeAt(text, pos);
        // A stray byte such as 0xFF becomes the three bytes EF BF BD; a surrogate's three-byte
        // form is replaced whole by one U+FFFD.
        if (seq.length == 0 || IsSurrogate(seq.codePoint)) {
            AppendUtf8(out, kReplacement);
            pos += seq.length == 0 ? 1 : seq.length;
        } else {
            out.append(text.substr(pos, seq.length));
            pos += seq.length;
        }
    }
    return out;
}

// The longest start of `text` with at most `maxChars` characters; a byte that starts no
// well-formed sequence counts as one character.
std::string_view CutToChars(std::string_view text, std::size_t maxChars) {
    std::size_t pos = 0;
    // Counts characters, not bytes, so a cut never splits a well-formed sequence: with maxChars 1,
    // "中x" gives the three bytes of 中.
    for (std::size_t chars = 0; chars < maxChars && pos < text.size(); ++chars) {
        const std::size_t length = DecodeAt(text, pos).length;
        pos += length == 0 ? 1 : length;
    }
    return text.substr(0, pos);
}

bool IsQuote(char c) {
    return c == '"' || c == '\'';
}

// A trimmed value in one matching pair of quotes reads without them, as Windows reads it.
std::string_view Unquoted(std::string_view value) {
    // Both ends must be the same quote, so 'a" keeps its quotes, and a value of one quote
    // character is left as it is.
    if (value.size() >= 2 && IsQuote(value.front()) && value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

// The text to store for a value: one that would lose its quotes on reading gets another
// pair, so that it reads back as it was given (less its surrounding blanks).
std::string Stored(const std::string& value) {
    const std::string_view trimmed = TrimBlanks(value);
    // A value Unquoted leaves alone is stored exactly as given, blanks included; a value given as
    // 'a', quotes and all, is stored as "'a'", so that reading strips only the outer pair and
    // returns 'a'.
    if (Unquoted(trimmed).size() == trimmed.size()) return value;
    return '"' + std::string(trimmed) + '"';
}

bool HasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

// A line break would spread the entry over two lines. A key that is empty, holds '=' or starts
// with ';' or '[' would read back as no key, another key, a comment or a header.
bool CanStore(std::string_view section, std::string_view key, std::string_view value) {
    if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value)) return false;
    const std::string_view name = TrimBlanks(key);
    return !name.empty() && name.find('=') == std::string_view::npos && name.front() != ';' &&
           name.front() != '[';
}

}  // namespace

// --- IniDocument -----------------------------------------------------------------------

IniDocument IniDocument::FromBytes(std::string_view bytes) {
    IniDocument doc;
    std::string_view body = bytes;
    if (body.substr(0, kUtf16LeBom.size()) == kUtf16LeBom) {
        doc.encoding_ = TextEncoding::Utf16LeBom;
        body.remove_prefix(kUtf16LeBom.size());
        // An odd byte after the BOM cannot form a unit; it is kept apart and ToBytes appends it
        // again, so loading and saving without edits gives the same bytes.
        if (body.size() % 2 != 0) {
            doc.trailingOddByte_ = std::string(1, body.back());
            body.remove_suffix(1);
        }
        doc.text_ = DecodeUtf16Le(body);
        return doc;
    }
    // Without a BOM the bytes are taken as they are; they are not checked as UTF-8.
    if (body.substr(0, kUtf8Bom.size()) == kUtf8Bom) {
        doc.encoding_ = TextEncoding::Utf8Bom;
        body.remove_prefix(kUtf8Bom.size());
    }
    doc.text_ = std::string(body);
    return doc;
}

std::string IniDocument::ToBytes() const {
    switch (encoding_) {
        case TextEncoding::Utf8:
            return text_;
        case TextEncoding::Utf8Bom:
            return std::string(kUtf8Bom) + text_;
        case TextEncoding::Utf16LeBom:
            return std::string(kUtf16LeBom) + EncodeUtf16Le(text_) + trailingOddByte_;
    }
    return text_;
}

// A line ends at the first CR or LF, with CR LF counting as one ending. For "a\r\nb", LineFrom(0)
// is {0, 1, 3} and LineFrom(3) is {3, 4, 4}: a last line without an ending has textEnd equal to
// next, which NewLineEnd and EndLine test for.
IniDocument::Line IniDocument::LineFrom(std::size_t begin) const {
    const std::size_t end = text_.find_first_of("\r\n", begin);
    if (end == std::string::npos) return {begin, text_.size(), text_.size()};
    const bool crLf = text_[end] == '\r' && end + 1 < text_.size() && text_[end + 1] == '\n';
    return {begin, end, end + (crLf ? 2 : 1)};
}

std::string_view IniDocument::TextOf(const Line& line) const {
    return std::string_view(text_).substr(line.begin, line.textEnd - line.begin);
}

std::optional<IniDocument::Range> IniDocument::FindSection(std::string_view section) const {
    section = TrimBlanks(section);
    for (std::size_t pos = 0; pos < text_.size();) {
        const Line header = LineFrom(pos);
        pos = header.next;
        const std::optional<std::string_view> name = SectionName(TextOf(header));
        // Only the first header with this name counts; a later section of the same name is never
        // read or written.
        if (!name || !EqualNoCase(*name, section)) continue;
        std::size_t end = header.next;
        // The section runs to the next header or the end of the text, so its end is the start of
        // that header line.
        while (end < text_.size()) {
            const Line line = LineFrom(end);
            if (SectionName(TextOf(line))) break;
            end = line.next;
        }
        return Range{header, end};
    }
    return std::nullopt;
}

std::optional<IniDocument::Line> IniDocument::FindKeyLine(const Range& range,
                                                          std::string_view key) const {
    key = TrimBlanks(key);
    // Only lines inside the section are searched, and the first matching key wins; a later
    // duplicate is never read or changed.
    for (std::size_t pos = range.header.next; pos < range.end;) {
        const Line line = LineFrom(pos);
        pos = line.next;
        const std::optional<Entry> entry = EntryOf(TextOf(line));
        if (entry && EqualNoCase(entry->key, key)) return line;
    }
    return std::nullopt;
}

std::optional<std::string_view> IniDocument::Find(std::string_view section,
                                                  std::string_view key) const {
    const std::optional<Range> range = FindSection(section);
    if (!range) return std::nullopt;
    const std::optional<Line> line = FindKeyLine(*range, key);
    if (!line) return std::nullopt;
    const std::string_view text = TextOf(*line);
    // The value is everything after the first '=', trimmed of spaces and tabs, then stripped of
    // one matching pair of quotes: "key =  'v'  " reads as v.
    return Unquoted(TrimBlanks(text.substr(text.find('=') + 1)));
}

std::string IniDocument::Read(std::string_view section, std::string_view key,
                              std::size_t bufferChars) const {
    // bufferChars counts one slot that never holds text, so 0 and 1 both give an empty string and
    // a buffer of 4 gets at most 3 characters; a missing section or key also reads as empty.
    if (bufferChars == 0) return {};
    const std::optional<std::string_view> value = Find(section, key);
    if (!value) return {};
    return std::string(CutToChars(*value, bufferChars - 1));
}

bool IniDocument::HasSection(std::string_view section) const {
    return FindSection(section).has_value();
}

// New lines copy the ending of the first line, whether CR LF, LF or a lone CR; an empty text, or
// one whose only line has no ending, gets CR LF.
std::string IniDocument::NewLineEnd() const {
    const Line first = LineFrom(0);
    if (first.next == first.textEnd) return std::string(kCrLf);
    return text_.substr(first.textEnd, first.next - first.textEnd);
}

// Returns where a new line can start after `line`: its next offset, or, for a last line without an
// ending, the offset after an ending added now. Because text_ may grow here, offsets found before
// the call that lie past textEnd are stale afterwards.
std::size_t IniDocument::EndLine(const Line& line) {
    if (line.next != line.textEnd) return line.next;
    const std::string end = NewLineEnd();
    text_.insert(line.textEnd, end);
    return line.textEnd + end.size();
}

bool IniDocument::Write(std::string_view section, std::string_view key, std::string_view value) {
    if (!CanStore(section, key, value)) return false;
    // Only UTF-16 files pass names and value through ValidUtf8; UTF-8 files store the bytes as
    // given, malformed or not.
    const bool utf16 = encoding_ == TextEncoding::Utf16LeBom;
    const std::string sectionName =
        utf16 ? ValidUtf8(TrimBlanks(section)) : std::string(TrimBlanks(section));
    const std::string keyName = utf16 ? ValidUtf8(TrimBlanks(key)) : std::string(TrimBlanks(key));
    const std::string text = Stored(utf16 ? ValidUtf8(value) : std::string(value));
    const std::string end = NewLineEnd();

    // The lookup and any new header use the trimmed name, so " Main " finds [Main] and a new
    // section is written as [Main].
    const std::optional<Range> range = FindSection(sectionName);
    if (!range) {
        // The last line gets an ending first, so the new header does not join it; the new section
        // goes at the end of the text holding just this key.
        if (!text_.empty() && text_.back() != '\n' && text_.back() != '\r') text_ += end;
        text_ += "[" + sectionName + "]" + end + keyName + "=" + text + end;
        return true;
    }
    if (const std::optional<Line> line = FindKeyLine(*range, keyName)) {
        const std::string_view lineText = TextOf(*line);
        // The line keeps its key as spelled in the file, its '=' and the blanks after it, and only
        // the rest is replaced: "Key = old" becomes "Key = new".
        std::size_t keep = lineText.find('=') + 1;
        while (keep < lineText.size() && IsBlank(lineText[keep]))
            ++keep;
        text_.replace(line->begin + keep, lineText.size() - keep, text);
        return true;
    }
    // A new key goes after the section's last line that is neither blank nor a comment, or right
    // after the header when there is none, so blank lines and comments closing the section stay
    // below it.
    Line after = range->header;
    for (std::size_t pos = range->header.next; pos < range->end;) {
        const Line line = LineFrom(pos);
        pos = line.next;
        if (!IsBlankLine(TextOf(line)) && !IsComment(TextOf(line))) after = line;
    }
    const std::size_t insertAt = EndLine(after);
    // A lone CR right before a LF would take that LF (a blank line) as its own.
    const bool wouldJoin = end == "\r" && insertAt < text_.size() && text_[insertAt] == '\n';
    text_.insert(insertAt, keyName + "=" + text + (wouldJoin ? std::string(kCrLf) : end));
    return true;
}

// --- Files -----------------------------------------------------------------------------

namespace {

// One mutex for all the file functions below, a function-local static so it exists at first use.
// It orders calls within this process only, not against other processes.
std::mutex& FileLock() {
    static std::mutex lock;
    return lock;
}

IniLoadResult LoadUnlocked(const fs::path& path) {
    IniLoadResult loaded;
    FileBytes read = ReadFileBounded(path);
    loaded.result = std::move(read.result);
    if (loaded.result.ok()) loaded.document = IniDocument::FromBytes(read.bytes);
    return loaded;
}

// A write that cannot go ahead because the file it would edit cannot be read.
FileResult RefusedWrite(const fs::path& path, FileResult read) {
    std::error_code ec;
    read.error = FileError::WriteFailed;
    read.oldFileKept = fs::is_regular_file(path, ec);
    return read;
}

}  // namespace

IniLoadResult LoadIniFile(const fs::path& path) {
    const std::lock_guard<std::mutex> lock(FileLock());
    return LoadUnlocked(path);
}

FileResult SaveIniFile(const fs::path& path, const IniDocument& document) {
    const std::lock_guard<std::mutex> lock(FileLock());
    return WriteFileAtomically(path, document.ToBytes());
}

// A missing file loads as an empty document, so edit can build a new file; only an unreadable one
// is refused. edit runs while the non-recursive mutex is held, so it must not call back into these
// file functions.
FileResult UpdateIniFile(const fs::path& path, const std::function<void(IniDocument&)>& edit) {
    const std::lock_guard<std::mutex> lock(FileLock());
    IniLoadResult loaded = LoadUnlocked(path);
    // Saving over a file that could not be read would replace contents never seen, so the write
    // stops here and the file stays as it is.
    if (loaded.result.unreadable()) return RefusedWrite(path, loaded.result);
    edit(loaded.document);
    return WriteFileAtomically(path, loaded.document.ToBytes());
}

std::string ReadIniString(const fs::path& path, std::string_view section, std::string_view key,
                          std::size_t bufferChars) {
    const std::lock_guard<std::mutex> lock(FileLock());
    // Load errors are not reported; the document is only filled from bytes when the load
    // succeeded, so a missing or unreadable file gives what a document never filled from a file
    // holds.
    return LoadUnlocked(path).document.Read(section, key, bufferChars);
}

FileResult WriteIniString(const fs::path& path, std::string_view section, std::string_view key,
                          std::string_view value) {
    const std::lock_guard<std::mutex> lock(FileLock());
    IniLoadResult loaded = LoadUnlocked(path);
    if (loaded.result.unreadable()) return RefusedWrite(path, loaded.result);
    if (!loaded.document.Write(section, key, value)) {
        FileResult refused = loaded.result;
        refused.error = FileError::WriteFailed;
        refused.reason = "the text cannot be stored in an INI file";
        // A successful load means a file was there and is left unchanged; after NotFound there is
        // no old file to keep.
        refused.oldFileKept = loaded.result.ok();
        return refused;
    }
    return WriteFileAtomically(path, loaded.document.ToBytes());
}

// Looks only at the first maxChars bytes: leading whitespace (space, tab through CR), one optional
// sign, then digits up to the first non-digit; no digits gives 0. The magnitude is clamped at
// every step, so "99999999999" gives INT_MAX and "-99999999999" gives INT_MIN.
int ParseIniInt(std::string_view text, std::size_t maxChars) {
    text = text.substr(0, std::min(maxChars, text.size()));
    std::size_t pos = 0;
    const auto isSpace = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (pos < text.size() && isSpace(text[pos]))
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    // A negative number may reach -INT_MIN, one more than INT_MAX, so with a 32-bit int
    // "-2147483648" yields INT_MIN exactly.
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    long long magnitude = 0;
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
        magnitude = std::min(magnitude * 10 + (text[pos] - '0'), limit);
    }
    return static_cast<int>(negative ? -magnitude : magnitude);
}

}  // namespace trq::base
