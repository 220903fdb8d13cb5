// Key paths and the root names of KEY arguments.

#include <gtest/gtest.h>

#include "device/registry/KeyPath.h"

namespace {

// Roots match case-insensitively by long name or short name, where the users short name is HKUS
// and HKU is refused. One trailing backslash is dropped, so "HkCu\\A\\" gives subPath "A". An
// empty text, a leading or doubled backslash, extra letters after a root name and a 256-character
// component all fail.
TEST(KeyPath, ParsesRootNamesInAnyCaseAndTheirPaths) {
    const struct {
        std::u16string text;
        bool ok;
        HKEY root;
        std::u16string subPath;
    } cases[] = {
        {u"HKLM", true, HKEY_LOCAL_MACHINE, u""},
        {u"hklm\\", true, HKEY_LOCAL_MACHINE, u""},
        {u"HKEY_LOCAL_MACHINE\\Software\\Yq", true, HKEY_LOCAL_MACHINE, u"Software\\Yq"},
        {u"HkCu\\A\\", true, HKEY_CURRENT_USER, u"A"},
        {u"hkey_current_user\\A", true, HKEY_CURRENT_USER, u"A"},
        {u"HKCR\\.txt", true, HKEY_CLASSES_ROOT, u".txt"},
        {u"HKEY_CLASSES_ROOT", true, HKEY_CLASSES_ROOT, u""},
        {u"HKUS\\Default", true, HKEY_USERS, u"Default"},
        {u"HKEY_USERS\\Default", true, HKEY_USERS, u"Default"},
        {u"HKU\\Default", false, {}, u""},
        {u"HKEY_LOCAL_MACHINEX", false, {}, u""},
        {u"\\HKLM\\A", false, {}, u""},
        {u"", false, {}, u""},
        {u"HKLM\\A\\\\B", false, {}, u""},
        {u"HKLM\\\\A", false, {}, u""},
        {u"HKLM\\" + std::u16string(256, u'x'), false, {}, u""},
    };
    for (const auto& c : cases) {
        // Narrows each UTF-16 unit to a char only to label the trace; the texts here are all
        // ASCII.
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        auto parsed = device::parseKeyPath(c.text);
        ASSERT_EQ(parsed.has_value(), c.ok);
        if (parsed) {
            EXPECT_EQ(parsed->root, c.root);
            EXPECT_EQ(parsed->subPath, c.subPath);
        }
    }
    EXPECT_EQ(device::rootKeyName(HKEY_USERS), u"HKEY_USERS");
    // A handle without a root name gives an empty string rather than an error.
    EXPECT_EQ(device::rootKeyName(HKEY(0x80000004u)), u"");
}

} // namespace
