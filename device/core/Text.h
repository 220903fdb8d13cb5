#pragma once

// Text helpers shared by the device's components: UTF-16 is the device's text, UTF-8 the
// host's; names compare ignoring case the way the device does. The conversions and the case
// mapping are ICU's.

#include <string>
#include <string_view>

namespace device {

// An unpaired surrogate becomes U+FFFD.
std::string toUtf8(std::u16string_view text);
// Strict conversion: false when text holds an unpaired surrogate, which has no UTF-8 form; out
// then holds the text before it.
bool tryToUtf8(std::u16string_view text, std::string& out);

// Each byte that begins no valid UTF-8 sequence becomes U+FFFD.
std::u16string toUtf16(std::string_view text);
// Strict conversion: false when text is not valid UTF-8.
bool tryToUtf16(std::string_view text, std::u16string& out);

// The upper-case form of one UTF-16 unit, as the device compares names: Unicode's simple
// upper-case mapping where the two letters map to each other.
char16_t foldCase(char16_t c);
std::u16string foldCase(std::u16string_view text);

// Three-way comparison ignoring case: <0, 0, >0.
int compareIgnoringCase(std::u16string_view a, std::u16string_view b);
inline bool equalsIgnoringCase(std::u16string_view a, std::u16string_view b) {
    return a.size() == b.size() && compareIgnoringCase(a, b) == 0;
}

// Length of a NUL-terminated UTF-16 string.
std::size_t length(const char16_t* text);
// A view of a NUL-terminated UTF-16 string; an empty view for null.
inline std::u16string_view view(const char16_t* text) {
    return text ? std::u16string_view(text, length(text)) : std::u16string_view();
}

// A view of at most max units of text, up to its first NUL.
std::u16string_view viewUpToNul(const char16_t* text, std::size_t max);

} // namespace device
