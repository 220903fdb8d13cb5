/*
 * Tests for the text of the branch and file lists. SplitListText cuts it at semicolons.
 * ReadListText reads the string value through an open RegKeyHolder, whatever its length.
 */
#include "switcher/app/ListText.h"

#include "tests/switcher/app/SwitcherTest.h"

namespace switcher_test {
namespace {

TEST(ListTextTest, SplitsAtEverySemicolonWithoutEmptyLastEntry) {
    struct Row {
        std::u16string text;
        std::vector<std::u16string> entries;
    };
    // A trailing semicolon ends the last entry without starting an empty one, while leading and
    // doubled semicolons each give an empty entry.
    const Row rows[] = {
        {u"", {}},
        {u"a", {u"a"}},
        {u"a;b", {u"a", u"b"}},
        {u"a;b;", {u"a", u"b"}},
        {u";", {u""}},
        {u";;", {u"", u""}},
        {u"a;;b", {u"a", u"", u"b"}},
        {u";a", {u"", u"a"}},
        {u" a ; b ", {u" a ", u" b "}}, // never trimmed
        {u"HKCU\\Software\\SBSH;HKLM\\X", {u"HKCU\\Software\\SBSH", u"HKLM\\X"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(Narrow(row.text));
        EXPECT_EQ(SplitListText(row.text), row.entries);
    }
}

TEST_F(SwitcherTest, ListTextIsReadWholeUpToItsFirstNul) {
    const std::u16string key = u"\\Software\\ListTest";
    struct Row {
        const char* what;
        std::optional<std::u16string> stored; // nullopt: no value
        std::u16string read;
    };
    const std::u16string longest(2047, u'x'); // with its terminator exactly 4096 bytes
    const std::u16string longer(2048, u'y');
    std::u16string huge;
    // Each entry is 15 characters, so 3000 of them make 45000, far past the first buffer.
    for (int i = 0; i < 3000; ++i)
        huge += u"\\Windows\\file" + std::u16string(1, char16_t(u'a' + i % 26)) + u";";
    const Row rows[] = {
        {"missing", std::nullopt, u""},
        {"empty", u"", u""},
        {"short", u"a;b", u"a;b"},
        {"fills the first buffer", longest, longest},
        {"one more", longer, longer},
        {"far beyond it", huge, huge},
        {"embedded NUL", std::u16string(u"a;b\0c;d", 7), u"a;b"},
    };
    runInProcess([&] {
        CreateKey(HKEY_CURRENT_USER, key);
        RegKeyHolder holder;
        ASSERT_EQ(holder.Open(HKEY_CURRENT_USER, key.c_str()), ERROR_SUCCESS);
        for (const auto& row : rows) {
            SCOPED_TRACE(row.what);
            // The value is deleted before each row, so the missing row really reads no value.
            DeleteValue(HKEY_CURRENT_USER, key, u"List");
            if (row.stored)
                SetString(HKEY_CURRENT_USER, key, u"List", *row.stored);
            EXPECT_EQ(ReadListText(holder, u"List"), row.read);
        }
        // A string stored without its terminator still ends where the data ends.
        SetValue(HKEY_CURRENT_USER, key, u"List", REG_SZ, u"abc", 6);
        EXPECT_EQ(ReadListText(holder, u"List"), u"abc");

        // A holder that was never opened reads as empty text.
        RegKeyHolder empty;
        EXPECT_EQ(ReadListText(empty, u"List"), u"");
    });
}

} // namespace
} // namespace switcher_test
