/*
 * Checks that CString::Format and wvsprintfW render flags, widths, precisions, star arguments,
 * floats and null strings, and cut output at 1023 characters. The format helper starts from
 * "stale", so each expected text also shows that Format replaces earlier content.
 */
#include <gtest/gtest.h>

#include "platform/afx/CString.h"
#include "platform/window.h"

namespace {

template <class... Args> std::u16string format(LPCWSTR text, Args... args) {
    CString s = u"stale";
    s.Format(text, args...);
    return s.str();
}

// A variadic wrapper so wvsprintfW gets a real va_list.
int wide(LPWSTR out, LPCWSTR text, ...) {
    va_list args;
    va_start(args, text);
    int n = wvsprintfW(out, text, args);
    va_end(args);
    return n;
}

TEST(CString, FormatsThroughThePlatformsConversions) {
    const DWORD big = 4000000000u;
    // Worked cut: %-1020s gives "a" plus 1019 spaces, 1020 characters, so 12345 fits only as "123"
    // to reach 1023 and the final %d is never read.
    const struct {
        std::u16string got, want;
    } cases[] = {
        {format(u"plain"), u"plain"},
        {format(u"%d %i %u", -5, 7, 4294967295u), u"-5 7 4294967295"},
        {format(u"%x %X %08x %#x", 255, 255, 255, 255), u"ff FF 000000ff 0xff"},
        {format(u"%+d|% d|%5d|%-5d|%05d", 42, 42, 42, 42, 42), u"+42| 42|   42|42   |00042"},
        {format(u"%lu %hd", big, 3), u"4000000000 3"},
        {format(u"%c%c", int(u'A'), int(u'\u20ac')), u"A\u20ac"},
        {format(u"%s|%5s|%-5s|%.2s", u"abc", u"abc", u"abc", u"abc"), u"abc|  abc|abc  |ab"},
        {format(u"%s", static_cast<LPCWSTR>(nullptr)), u"(null)"},
        {format(u"%*d|%.*f|%*d", 4, 7, 2, 3.14159, -3, 1), u"   7|3.14|1"},
        {format(u"%g %e %f %.0f", 0.5, 1e10, 2.0, 2.5), u"0.5 1.000000e+10 2.000000 2"},
        {format(u"100%% %q and %"), u"100% %q and %"},
        {format(static_cast<LPCWSTR>(nullptr)), u""},
        // The platform's buffer holds 1023 characters and a terminator; what does not fit is
        // cut, the arguments past it unread.
        {format(u"%s!", std::u16string(2000, u'x').c_str()), std::u16string(1023, u'x')},
        {format(u"%5000d", 1), std::u16string(1023, u' ')},
        {format(u"%-1020s%d%d", u"a", 12345, 6), u"a" + std::u16string(1019, u' ') + u"123"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.want);
}

TEST(CString, WvsprintfWReturnsTheLengthWritten) {
    WCHAR out[1024];
    EXPECT_EQ(wide(out, u"%d-%s", 12, u"ab"), 5);
    EXPECT_EQ(std::u16string(out), u"12-ab");
    // 5000 characters come back as 1023, with the terminator in out[1023].
    EXPECT_EQ(wide(out, u"%s", std::u16string(5000, u'y').c_str()), 1023);
    EXPECT_EQ(out[1023], 0);
    // A null output buffer writes nothing, returns 0 and sets ERROR_INVALID_PARAMETER; clearing
    // the error first makes that check meaningful.
    SetLastError(0);
    EXPECT_EQ(wide(nullptr, u"x"), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

} // namespace
