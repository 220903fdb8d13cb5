/*
 * Decodes bytes in a Windows code page to UTF-16. The code page number becomes an iconv encoding
 * name, and a Converter opens a descriptor from it to UTF-16LE. The little-endian output bytes are
 * then joined into char16_t units. knownCodePage and decodeCodePage each open their own
 * descriptor, which the Converter closes when it goes out of scope, and both refuse code page 0.
 */
#include "device/core/CodePage.h"

#include <iconv.h>

#include <cstdint>
#include <string>
#include <vector>

namespace device {

namespace {

// The iconv name of a Windows code page number.
std::string iconvName(unsigned codePage) {
    switch (codePage) {
    case 65001:
        return "UTF-8";
    case 20127:
        return "ASCII";
    case 20866:
        return "KOI8-R";
    case 21866:
        return "KOI8-U";
    default:
        break;
    }
    // For example 28595 gives ISO-8859-5, and any number not matched, such as 1252, becomes
    // CP1252.
    if (codePage >= 28591 && codePage <= 28606)
        return "ISO-8859-" + std::to_string(codePage - 28590);
    return "CP" + std::to_string(codePage);
}

// One conversion descriptor, closed however the conversion ends.
class Converter {
public:
    explicit Converter(unsigned codePage)
        : m_cd(iconv_open("UTF-16LE", iconvName(codePage).c_str())) {}
    ~Converter() {
        if (ok())
            iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool ok() const { return m_cd != iconv_t(-1); }
    iconv_t get() const { return m_cd; }

private:
    iconv_t m_cd;
};

} // namespace

bool knownCodePage(unsigned codePage) {
    return codePage != 0 && Converter(codePage).ok();
}

std::optional<std::u16string> decodeCodePage(std::string_view bytes, unsigned codePage,
                                             std::size_t& badOffset) {
    badOffset = 0;
    Converter converter(codePage);
    if (codePage == 0 || !converter.ok())
        return std::nullopt;
    // No code page makes more than two UTF-16 units of one byte.
    std::vector<char> out(bytes.size() * 4 + 4);
    // POSIX iconv takes its input as char**, hence the cast; iconv only advances the pointer.
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char* to = out.data();
    std::size_t toLeft = out.size();
    // The second call, with no input, flushes any pending output; if either call fails, in is left
    // at the first byte that was not converted.
    if (iconv(converter.get(), &in, &inLeft, &to, &toLeft) == std::size_t(-1) ||
        iconv(converter.get(), nullptr, nullptr, &to, &toLeft) == std::size_t(-1)) {
        badOffset = std::size_t(in - bytes.data());
        return std::nullopt;
    }
    // Each unit is two bytes, low byte first: 0x41 0x00 becomes u'A'.
    const std::size_t units = (out.size() - toLeft) / 2;
    std::u16string text(units, u'\0');
    for (std::size_t i = 0; i < units; ++i)
        text[i] = char16_t(std::uint8_t(out[2 * i]) | std::uint8_t(out[2 * i + 1]) << 8);
    return text;
}

} // namespace device
