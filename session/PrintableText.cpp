/*
 * Escapes control characters in text so it can be shown on a terminal. It walks the input byte by
 * byte and writes each byte either unchanged or as a short escape.
 */
#include "session/PrintableText.h"

#include <cstdio>

namespace trq::session {

std::string Printable(std::string_view text) {
    std::string out;
    // Most input has no control bytes, so the output is usually the same size as the input.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        char escaped[8];
        if (byte == '\n') {
            out += "\\n";
        } else if (byte == '\r') {
            out += "\\r";
        } else if (byte == '\t') {
            out += "\\t";
        } else if (byte == 0x1B) {
            out += "\\e";
        } else if (byte < 0x20 || byte == 0x7F) {
            // C0 bytes without a short name, and DEL, become four characters. For example, byte
            // 0x07 becomes "\x07". The 8-byte buffer holds those four characters plus the
            // terminator.
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            out += escaped;
        } else if (byte == 0xC2 && i + 1 < text.size() &&
                   static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            std::snprintf(escaped, sizeof escaped, "\\u%04x",
                          static_cast<unsigned>(static_cast<unsigned char>(text[i + 1])));
            out += escaped;
            // The second byte of the pair has now been written, so it is skipped.
            ++i;
        } else {
            // All other bytes are copied as they are. This includes a lone C2 at the end and the
            // bytes of other multibyte characters.
            out += text[i];
        }
    }
    return out;
}

}  // namespace trq::session
