/*
 * Exercises the device's text helpers: UTF-16 to UTF-8 and back, each in a lenient form that
 * substitutes the replacement character and a strict form that refuses bad input; single-character
 * and whole-string case folding and case-insensitive comparison; and the printable excerpt of raw
 * bytes. Each table row is run through both the lenient and the strict function, and the hex of
 * the bytes labels any failure.
 */
#include <gtest/gtest.h>

#include "device/core/Excerpt.h"
#include "device/core/Text.h"

namespace {

// Writes each byte as two lower-case hex digits and a space, so the string "a" gives "61 ".
// Reading bytes as unsigned char keeps the shift and mask in the range 0 to 15.
std::string hexOf(std::string_view bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
        out += ' ';
    }
    return out;
}

struct ToUtf8Case {
    std::u16string text;
    std::string lenient;      // toUtf8
    bool strictOk;            // tryToUtf8
    // out is preset to "stale" before the call. The expected prefix shows that tryToUtf8 replaces
    // that text and keeps what it converted before the first unpaired surrogate.
    std::string strictPrefix; // what tryToUtf8 leaves in out
};

// In the lenient form, each unpaired surrogate, high or low, becomes one encoded replacement
// character. A following well-formed pair is still converted, as in the high-high-low row.
TEST(Text, Utf16ToUtf8ReplacesOrRefusesUnpairedSurrogates) {
    const ToUtf8Case cases[] = {
        {u"", "", true, ""},
        {u"abc", "abc", true, "abc"},
        {std::u16string(u"a\0b", 3), std::string("a\0b", 3), true, std::string("a\0b", 3)},
        {u"\u00e9\u65e5", "\xC3\xA9\xE6\x97\xA5", true, "\xC3\xA9\xE6\x97\xA5"},
        {u"\xD83D\xDE00", "\xF0\x9F\x98\x80", true, "\xF0\x9F\x98\x80"},
        {u"\xDBFF\xDFFF", "\xF4\x8F\xBF\xBF", true, "\xF4\x8F\xBF\xBF"},
        {u"a\xD800", "a\xEF\xBF\xBD", false, "a"},
        {u"a\nb\xDC00z", "a\nb\xEF\xBF\xBDz", false, "a\nb"},
        {u"\xD800\xD800\xDC00", "\xEF\xBF\xBD\xF0\x90\x80\x80", false, ""},
        {u"\xDC00\xD800", "\xEF\xBF\xBD\xEF\xBF\xBD", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(hexOf(c.lenient));
        EXPECT_EQ(device::toUtf8(c.text), c.lenient);
        std::string out = "stale";
        EXPECT_EQ(device::tryToUtf8(c.text, out), c.strictOk);
        EXPECT_EQ(out, c.strictPrefix);
    }
}

struct ToUtf16Case {
    std::string text;
    std::u16string lenient; // toUtf16
    // There is no prefix field: the strict UTF-16 output is compared only when conversion
    // succeeds.
    bool strictOk;          // tryToUtf16
};

// The lenient form gives one replacement per bad byte. A three-byte sequence cut to two therefore
// gives two replacements, and the byte after it, "A", is kept.
TEST(Text, Utf8ToUtf16ReplacesEachBadByteOrRefuses) {
    const ToUtf16Case cases[] = {
        {"", u"", true},
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3), true},
        {"\xC3\xA9\xE6\x97\xA5", u"\u00e9\u65e5", true},
        {"\xF0\x9F\x98\x80", u"\xD83D\xDE00", true},
        {"\xEF\xBF\xBF", u"\xFFFF", true},
        {"\xFF", u"\xFFFD", false},
        {"a\x80z", u"a\xFFFDz", false},
        // A sequence cut short: every byte of it on its own.
        {"\xE2\x82", u"\xFFFD\xFFFD", false},
        {"\xE2\x82"
         "A",
         u"\xFFFD\xFFFD"
         "A",
         false},
        {"\xF0\x9F\x98", u"\xFFFD\xFFFD\xFFFD", false},
        // Overlong forms, encoded surrogates and code points past U+10FFFF.
        {"\xC0\xAF", u"\xFFFD\xFFFD", false},
        {"\xE0\x80\xAF", u"\xFFFD\xFFFD\xFFFD", false},
        {"\xED\xA0\x80", u"\xFFFD\xFFFD\xFFFD", false},
        {"\xF4\x90\x80\x80", u"\xFFFD\xFFFD\xFFFD\xFFFD", false},
        {"\xF8\x88\x80\x80\x80", std::u16string(5, u'\xFFFD'), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(hexOf(c.text));
        EXPECT_EQ(device::toUtf16(c.text), c.lenient);
        std::u16string out;
        EXPECT_EQ(device::tryToUtf16(c.text, out), c.strictOk);
        if (c.strictOk) {
            EXPECT_EQ(out, c.lenient);
        }
    }
}

// The fold maps a lower-case letter to its upper-case pair and leaves everything else, upper case
// included, as it is.
TEST(Text, FoldsCaseByPairsOfLetters) {
    const std::pair<char16_t, char16_t> cases[] = {
        {u'a', u'A'},
        {u'z', u'Z'},
        {u'A', u'A'},
        {u'_', u'_'},
        {u'0', u'0'},
        {0xE9, 0xC9},
        {0xFE, 0xDE},
        {0xF7, 0xF7},
        {0xFF, 0x178},
        {0x101, 0x100},
        {0x13A, 0x139},
        {0x17E, 0x17D},
        {0x3B1, 0x391},
        {0x430, 0x410},
        {0x451, 0x401},
        {0xFF41, 0xFF21},
        {0x3AC, 0x386},
        {0x561, 0x531},
        {0x1E01, 0x1E00},
        // Letters whose upper case belongs to another letter stay themselves: dotless i, long
        // s, final sigma, the micro sign, the title-case digraph; so do surrogates.
        {0x131, 0x131},
        {0x17F, 0x17F},
        {0x3C2, 0x3C2},
        {0xB5, 0xB5},
        {0x1C5, 0x1C5},
        {0x1C6, 0x1C4},
        {0xD800, 0xD800},
        {0xDFFF, 0xDFFF},
    };
    for (auto [lower, upper] : cases) {
        SCOPED_TRACE(int(lower));
        EXPECT_EQ(device::foldCase(lower), upper);
    }
    // The whole-string fold works letter by letter, so the sharp s stays as it is while é becomes
    // É.
    EXPECT_EQ(device::foldCase(u"Stra\u00dfe \u00e9t\u00e9"), u"STRA\u00dfE \u00c9T\u00c9");
    EXPECT_TRUE(device::equalsIgnoringCase(u"\u00c4pfel\\\u0434\u043e\u043c",
                                           u"\u00e4PFEL\\\u0414\u041e\u041c"));
    // The dotless i folds to itself, so it does not equal "i".
    EXPECT_FALSE(device::equalsIgnoringCase(u"\u0131", u"i"));
    // Names order by their upper-case forms: 'a' (as 'A') before '_'.
    EXPECT_LT(device::compareIgnoringCase(u"a", u"_"), 0);
    // Equal up to the shorter length, the longer name sorts after.
    EXPECT_GT(device::compareIgnoringCase(u"ab", u"A"), 0);
    EXPECT_EQ(device::compareIgnoringCase(u"\u00e9", u"\u00c9"), 0);
}

// printable passes valid UTF-8 through and writes each byte of an invalid sequence as a lower-case
// \x escape. C1 controls are escaped the same way, though they are valid UTF-8.
TEST(Text, ExcerptKeepsOnlyValidUtf8) {
    EXPECT_EQ(device::printable("caf\xC3\xA9 \xF0\x9F\x98\x80"), "caf\xC3\xA9 \xF0\x9F\x98\x80");
    EXPECT_EQ(device::printable("\xC2\x85"), "\\xc2\\x85"); // C1 control
    EXPECT_EQ(device::printable("\xE2\x82"), "\\xe2\\x82");
    EXPECT_EQ(device::printable("\xED\xA0\x80"), "\\xed\\xa0\\x80");
    EXPECT_EQ(device::printable("\xF8\x80\x80"), "\\xf8\\x80\\x80");
}

} // namespace
