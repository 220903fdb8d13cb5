#include "device/core/WideFormat.h"

#include <cstdio>
#include <string_view>

namespace device {

namespace {

// Widths and precisions beyond this make no difference to a text that is cut far earlier; the
// bound keeps the arithmetic and the narrow buffer small.
constexpr int kMaxField = 4096;

int saturated(int value) {
    return value > kMaxField ? kMaxField : value;
}

// Digits at p, advancing it.
int readNumber(const char16_t*& p) {
    int value = 0;
    for (; *p >= u'0' && *p <= u'9'; ++p)
        value = saturated(value * 10 + (*p - u'0'));
    return value;
}

// One number through the C library's narrow printf, widened.
template <class T> std::u16string narrowConversion(const std::string& conversion, T value) {
    const int length = std::snprintf(nullptr, 0, conversion.c_str(), value);
    if (length <= 0)
        return {};
    std::string text(std::size_t(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), conversion.c_str(), value);
    text.pop_back();
    std::u16string wide;
    for (char c : text)
        wide += char16_t(static_cast<unsigned char>(c));
    return wide;
}

} // namespace

std::u16string formatWide(const char16_t* format, va_list args, std::size_t max) {
    std::u16string out;
    for (const char16_t* p = format; p && *p && out.size() < max; ++p) {
        if (*p != u'%') {
            out += *p;
            continue;
        }
        if (p[1] == u'%') {
            out += u'%';
            ++p;
            continue;
        }
        // The conversion's flags, width and precision as a narrow printf format.
        std::string conversion = "%";
        ++p;
        while (*p && std::u16string_view(u"-+ #0").find(*p) != std::u16string_view::npos)
            conversion += char(*p++);
        int width = -1, precision = -1;
        if (*p == u'*') {
            width = saturated(va_arg(args, int)); // a negative one is dropped
            ++p;
        } else if (*p >= u'0' && *p <= u'9') {
            width = readNumber(p);
        }
        if (*p == u'.') {
            precision = 0;
            ++p;
            if (*p == u'*') {
                precision = saturated(va_arg(args, int)); // a negative one is none
                ++p;
            } else {
                precision = readNumber(p);
            }
        }
        while (*p == u'l' || *p == u'h')
            ++p; // an int is 32 bits either way
        if (width >= 0)
            conversion += std::to_string(width);
        if (precision >= 0)
            conversion += "." + std::to_string(precision);
        switch (*p) {
        case u'd':
        case u'i':
            out += narrowConversion(conversion + "d", va_arg(args, int));
            break;
        case u'u':
        case u'x':
        case u'X':
            out += narrowConversion(conversion + char(*p), va_arg(args, unsigned int));
            break;
        case u'g':
        case u'f':
        case u'e':
        case u'G':
        case u'E':
            out += narrowConversion(conversion + char(*p), va_arg(args, double));
            break;
        case u'c':
            out += char16_t(va_arg(args, int));
            break;
        case u's': {
            const char16_t* given = va_arg(args, const char16_t*);
            std::u16string_view text = given ? given : u"(null)";
            if (precision >= 0 && std::size_t(precision) < text.size())
                text = text.substr(0, std::size_t(precision));
            const std::size_t pad = width > int(text.size()) ? width - text.size() : 0;
            const bool left = conversion.find('-') != std::string::npos;
            if (!left)
                out.append(pad, u' ');
            out += text;
            if (left)
                out.append(pad, u' ');
            break;
        }
        default:
            // An unknown conversion is copied as written.
            out += u'%';
            if (!*p)
                --p;
            else
                out += *p;
            break;
        }
    }
    if (out.size() > max)
        out.resize(max);
    return out;
}

} // namespace device
