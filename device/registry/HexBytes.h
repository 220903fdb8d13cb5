#pragma once

// Bytes as registry text shows them: two lower-case hex digits a byte, a comma between bytes
// ("00,1f,ff"). The .reg reader and writer and `pocket reg` read and write them through here.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace device {

// The lower-case hex digit of the low four bits of value.
char hexDigit(unsigned value);
// The value of a hex digit of either case, or -1.
int hexDigitValue(char c);

// One byte as two digits, appended to out.
void appendHexByte(std::string& out, std::uint8_t byte);
// The bytes as "00,1f,ff"; no bytes as "".
std::string hexBytesText(std::span<const std::uint8_t> bytes);

enum class HexBytesForm {
    Exact,   // two digits a byte and nothing else, as hexBytesText writes them
    Lenient, // one or two digits a byte, with blanks around them: .reg text written by hand
};

// Reads a comma-separated list of hex bytes and appends them to out; an empty list (in the
// lenient form, one of blanks) is no bytes. False at the first item that is not a byte, which
// bad, when given, then shows (without its blanks).
bool parseHexBytes(std::string_view text, HexBytesForm form, std::vector<std::uint8_t>& out,
                   std::string_view* bad = nullptr);

} // namespace device
