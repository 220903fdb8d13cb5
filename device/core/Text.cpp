#include "device/core/Text.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

namespace device {

namespace {

// text in UTF-8. An unpaired surrogate has no UTF-8 form: with strict the conversion stops
// there (false, out holding the text before it), else it becomes U+FFFD.
bool utf16ToUtf8(std::u16string_view text, std::string& out, bool strict) {
    out.clear();
    out.reserve(text.size());
    const std::size_t length = text.size();
    std::size_t i = 0;
    while (i < length) {
        if (text[i] < 0x80) { // most text is ASCII
            out += char(text[i++]);
            continue;
        }
        UChar32 c;
        U16_NEXT(text.data(), i, length, c);
        if (U_IS_SURROGATE(c)) {
            if (strict)
                return false;
            c = 0xFFFD;
        }
        char bytes[U8_MAX_LENGTH];
        std::size_t n = 0;
        U8_APPEND_UNSAFE(bytes, n, c);
        out.append(bytes, n);
    }
    return true;
}

// text in UTF-16. With strict an invalid sequence fails the conversion; else each byte that
// begins no valid sequence becomes one U+FFFD and the next byte is read afresh.
bool utf8ToUtf16(std::string_view text, std::u16string& out, bool strict) {
    out.clear();
    out.reserve(text.size());
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const std::size_t length = text.size();
    std::size_t i = 0;
    while (i < length) {
        if (bytes[i] < 0x80) {
            out += char16_t(bytes[i++]);
            continue;
        }
        const std::size_t start = i;
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        if (c < 0) {
            if (strict)
                return false;
            c = 0xFFFD;
            i = start + 1;
        }
        char16_t units[U16_MAX_LENGTH];
        std::size_t n = 0;
        U16_APPEND_UNSAFE(units, n, c);
        out.append(units, n);
    }
    return true;
}

} // namespace

std::string toUtf8(std::u16string_view text) {
    std::string out;
    utf16ToUtf8(text, out, false);
    return out;
}

bool tryToUtf8(std::u16string_view text, std::string& out) {
    return utf16ToUtf8(text, out, true);
}

std::u16string toUtf16(std::string_view text) {
    std::u16string out;
    utf8ToUtf16(text, out, false);
    return out;
}

bool tryToUtf16(std::string_view text, std::u16string& out) {
    return utf8ToUtf16(text, out, true);
}

char16_t foldCase(char16_t c) {
    if (c < 0x80) // names are mostly ASCII
        return (c >= u'a' && c <= u'z') ? char16_t(c - 0x20) : c;
    // The simple upper-case mapping where it is a pair: the upper-case letter maps back to c.
    // A letter without a partner of its own (dotless i, long s, final sigma, the micro sign, a
    // title-case digraph) stays itself, so that no name meets one it was told apart from.
    const UChar32 upper = u_toupper(c);
    if (upper == c || upper > 0xFFFF || u_tolower(upper) != c)
        return c;
    return char16_t(upper);
}

std::u16string foldCase(std::u16string_view text) {
    std::u16string out(text);
    for (auto& c : out)
        c = foldCase(c);
    return out;
}

int compareIgnoringCase(std::u16string_view a, std::u16string_view b) {
    std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        char16_t x = foldCase(a[i]), y = foldCase(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

std::size_t length(const char16_t* text) {
    std::size_t n = 0;
    while (text[n])
        ++n;
    return n;
}

std::u16string_view viewUpToNul(const char16_t* text, std::size_t max) {
    std::size_t n = 0;
    while (n < max && text[n])
        ++n;
    return {text, n};
}

} // namespace device
