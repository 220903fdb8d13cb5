#include "device/core/Excerpt.h"

#include <cstdint>

#include <unicode/utf8.h>

namespace device {

namespace {

// Length of the valid UTF-8 sequence at the start of text, or 0.
std::size_t sequenceLength(std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    std::size_t length = 0;
    UChar32 code;
    U8_NEXT(bytes, length, text.size(), code);
    // The C1 controls are controls too.
    if (code < 0 || (code >= 0x80 && code <= 0x9F))
        return 0;
    return length;
}

void appendByte(std::string& out, std::uint8_t byte) {
    static const char digits[] = "0123456789abcdef";
    out += "\\x";
    out += digits[byte >> 4];
    out += digits[byte & 15];
}

// text with its control characters and invalid bytes escaped, cut after max characters;
// quoting: also escape quote characters and backslashes.
std::string escaped(std::string_view text, std::size_t max, bool quoting) {
    std::string out;
    std::size_t shown = 0;
    while (!text.empty()) {
        if (shown == max) {
            out += "...";
            break;
        }
        const auto c = std::uint8_t(text[0]);
        std::size_t used = 1;
        if (quoting && (c == '\'' || c == '\\')) {
            out += '\\';
            out += char(c);
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c >= 0x20 && c < 0x7F) {
            out += char(c);
        } else if (std::size_t length = c >= 0x80 ? sequenceLength(text) : 0) {
            out.append(text.substr(0, length));
            used = length;
        } else {
            appendByte(out, c);
        }
        text.remove_prefix(used);
        ++shown;
    }
    return out;
}

} // namespace

std::string excerpt(std::string_view text, std::size_t max) {
    return "'" + escaped(text, max, true) + "'";
}

std::string printable(std::string_view text, std::size_t max) {
    return escaped(text, max, false);
}

} // namespace device
