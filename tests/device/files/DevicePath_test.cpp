/*
 * Checks DevicePath against tables: parse turns a device path into its canonical text or returns a
 * Windows error code, key and isWithin compare parsed paths, and matches tests one name against a
 * wildcard pattern. Each row runs under a trace of its input, so a failing check names the row it
 * came from.
 */
#include <gtest/gtest.h>

#include "device/core/Text.h"
#include "device/files/DevicePath.h"
#include "platform/errors.h"

using device::DevicePath;

namespace {

// One parse case; text is compared only when error is 0.
struct ParseCase {
    std::u16string input;
    bool wildcards;
    std::uint32_t error;
    std::u16string text; // the canonical form when error is 0
};

TEST(DevicePath, ParsesResolvesAndRefusesByTable) {
    // 260 code units in all, the longest that parses; one more gives ERROR_FILENAME_EXCED_RANGE.
    const std::u16string longest = u"\\" + std::u16string(259, u'a');
    // The rows show the rules. Repeated and trailing separators are dropped and "." vanishes. ".."
    // removes the previous name and stops at the root, while "..." is a plain name. Relative paths
    // are not found. Slashes, drives, reserved and control characters, NUL and lone surrogates are
    // invalid names. Wildcards pass only with the flag and only in the last written component,
    // even where a later ".." would remove it.
    const ParseCase cases[] = {
        {u"\\", false, 0, u"\\"},
        {u"\\Windows\\gxdma.dll", false, 0, u"\\Windows\\gxdma.dll"},
        {u"\\Windows\\\\gxdma.dll\\", false, 0, u"\\Windows\\gxdma.dll"},
        {u"\\a\\.\\b\\.", false, 0, u"\\a\\b"},
        {u"\\a\\..\\b", false, 0, u"\\b"},
        {u"\\..", false, 0, u"\\"},
        {u"\\..\\..\\etc\\passwd", false, 0, u"\\etc\\passwd"},
        {u"\\a\\b\\..\\..\\..\\..\\c", false, 0, u"\\c"},
        {u"\\a\\...", false, 0, u"\\a\\..."},
        {u"\\My Documents\\b c", false, 0, u"\\My Documents\\b c"},
        {longest, false, 0, longest},
        {longest + u"a", false, ERROR_FILENAME_EXCED_RANGE, {}},
        {u"", false, ERROR_PATH_NOT_FOUND, {}},
        {u"Windows\\gxdma.dll", false, ERROR_PATH_NOT_FOUND, {}},
        {u"..\\x", false, ERROR_PATH_NOT_FOUND, {}},
        {u"/etc/passwd", false, ERROR_INVALID_NAME, {}},
        {u"\\a/..\\..\\b", false, ERROR_INVALID_NAME, {}},
        {u"C:\\Windows", false, ERROR_INVALID_NAME, {}},
        {u"\\\\?\\C:\\x", false, ERROR_INVALID_NAME, {}},
        {u"\\a<b", false, ERROR_INVALID_NAME, {}},
        {u"\\a>b", false, ERROR_INVALID_NAME, {}},
        {u"\\a\"b", false, ERROR_INVALID_NAME, {}},
        {u"\\a|b", false, ERROR_INVALID_NAME, {}},
        {u"\\a\tb", false, ERROR_INVALID_NAME, {}},
        {std::u16string(u"\\a\0b", 4), false, ERROR_INVALID_NAME, {}},
        {u"\\a\xD800z", false, ERROR_INVALID_NAME, {}},
        {u"\\a\xDC00", false, ERROR_INVALID_NAME, {}},
        {u"\\a\xD83D\xDE00", false, 0, u"\\a\xD83D\xDE00"},
        {u"\\a*", false, ERROR_INVALID_NAME, {}},
        {u"\\a?", false, ERROR_INVALID_NAME, {}},
        {u"\\Windows\\*.dll", true, 0, u"\\Windows\\*.dll"},
        {u"\\Windows\\gx??a.*\\", true, 0, u"\\Windows\\gx??a.*"},
        {u"\\W*\\gxdma.dll", true, ERROR_INVALID_NAME, {}},
        {u"\\*\\..", true, ERROR_INVALID_NAME, {}},
    };
    for (const auto& c : cases) {
        // Traced in UTF-8 so gtest can print the input, NUL and surrogates included.
        SCOPED_TRACE(device::toUtf8(c.input));
        DevicePath path;
        EXPECT_EQ(DevicePath::parse(c.input, path, c.wildcards), c.error);
        if (!c.error) {
            // Both sides are compared as UTF-8 so a mismatch prints readably.
            EXPECT_EQ(device::toUtf8(path.text()), device::toUtf8(c.text));
        }
    }
}

TEST(DevicePath, KeysFoldCaseAndContainmentFollowsNames) {
    DevicePath a, b, c;
    ASSERT_EQ(DevicePath::parse(u"\\Windows\\GxDma.dll", a), 0u);
    ASSERT_EQ(DevicePath::parse(u"\\WINDOWS\\gxdma.DLL", b), 0u);
    // Keys compare equal across case, while text keeps the spelling that was parsed.
    EXPECT_EQ(a.key(), b.key());
    EXPECT_EQ(device::toUtf8(a.text()), "\\Windows\\GxDma.dll");
    ASSERT_EQ(DevicePath::parse(u"\\windows", c), 0u);
    EXPECT_TRUE(a.isWithin(c));
    EXPECT_FALSE(c.isWithin(a));
    DevicePath d;
    // Containment goes by whole names, so a name that only shares a prefix with the folder is not
    // inside it.
    ASSERT_EQ(DevicePath::parse(u"\\Windowsx\\a", d), 0u);
    EXPECT_FALSE(d.isWithin(c));
}

TEST(DevicePath, WildcardsMatchByTable) {
    // Matching ignores case. '*' covers any run, including none; '?' covers exactly one character;
    // a trailing ".*" also matches a name with no dot.
    const struct {
        std::u16string pattern, name;
        bool matches;
    } cases[] = {
        {u"*", u"abc", true},
        {u"*.*", u"abc", true},
        {u"*.*", u"a.b.c", true},
        {u"*.dll", u"GXDMA.DLL", true},
        {u"*.dll", u"a.dll.bak", false},
        {u"gx??a.dll", u"gxdma.dll", true},
        {u"gx??a.dll", u"gxda.dll", false},
        {u"?", u"ab", false},
        {u"a*b*c", u"aXXbYYc", true},
        {u"a*b", u"ab", true},
        {u"*a", u"bbb", false},
        {u"x.*", u"x", true},
        {u"x.*", u"y", false},
        {u"prefs.dat.~??", u"PREFS.DAT.~SE", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(device::toUtf8(c.pattern) + " / " + device::toUtf8(c.name));
        EXPECT_EQ(DevicePath::matches(c.pattern, c.name), c.matches);
    }
}

} // namespace
