/*
 * Converts bytes to and from registry hex text. Writing emits two lower-case digits per byte,
 * joined by commas. Reading splits on commas and reads each item with readByte. In the lenient
 * form, blanks are trimmed around the whole text and around each item first, so " 1f , 0 " reads
 * as 0x1f, 0x00.
 */
#include "device/registry/HexBytes.h"

namespace device {

namespace {

// Blanks before an item, and after it blanks or the carriage return of a CRLF line end.
std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    // A carriage return is trimmed only at the end, where a CRLF line end leaves it.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// Two hex digits, or in the lenient form also one.
bool readByte(std::string_view item, bool lenient, std::uint8_t& out) {
    // An empty item fails here, so "1f,,2" and a trailing comma are refused in both forms.
    if (item.size() != 2 && !(lenient && item.size() == 1))
        return false;
    unsigned value = 0;
    for (char c : item) {
        const int digit = hexDigitValue(c);
        if (digit < 0)
            return false;
        // At most two digits fill at most eight bits, so the value always fits the byte: 'f','f'
        // gives 0xff.
        value = value << 4 | unsigned(digit);
    }
    out = std::uint8_t(value);
    return true;
}

} // namespace

char hexDigit(unsigned value) {
    // The mask keeps any value inside the sixteen-character table, so hexDigit(0x1f) is 'f'.
    return "0123456789abcdef"[value & 15];
}

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

void appendHexByte(std::string& out, std::uint8_t byte) {
    out += hexDigit(byte >> 4);
    out += hexDigit(byte);
}

std::string hexBytesText(std::span<const std::uint8_t> bytes) {
    std::string out;
    // Reserves three characters per byte, one more than needed because the last byte has no comma.
    out.reserve(bytes.size() * 3);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i)
            out += ',';
        appendHexByte(out, bytes[i]);
    }
    return out;
}

bool parseHexBytes(std::string_view text, HexBytesForm form, std::vector<std::uint8_t>& out,
                   std::string_view* bad) {
    const bool lenient = form == HexBytesForm::Lenient;
    if (lenient)
        text = trimBlanks(text);
    // Empty text is no bytes, not one empty item, and out is left untouched.
    if (text.empty())
        return true;
    for (;;) {
        const std::size_t comma = text.find(',');
        std::string_view item = text.substr(0, comma);
        if (lenient)
            item = trimBlanks(item);
        std::uint8_t byte = 0;
        if (!readByte(item, lenient, byte)) {
            if (bad)
                *bad = item;
            return false;
        }
        // Bytes already appended stay in out when a later item fails.
        out.push_back(byte);
        if (comma == std::string_view::npos)
            return true;
        text.remove_prefix(comma + 1);
    }
}

} // namespace device
