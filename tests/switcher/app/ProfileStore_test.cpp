/*
 * Checks the profile store that InitProfileStore keeps under the local machine's Software\Yq\VGA
 * key. A first start, with no store key, writes the Fonts and Misc defaults in a fixed order and
 * an empty Registry key. A later start only fills in the four bold flags and the three Misc values
 * when they are missing or cannot be read as four bytes. It keeps readable values whatever their
 * number, and does not bring back font heights, font arrays or the Registry key.
 */
#include "switcher/app/ProfileStore.h"

#include <functional>

#include "tests/switcher/app/SwitcherTest.h"

namespace switcher_test {
namespace {

const std::u16string kStore = u"\\Software\\Yq\\VGA";
const std::u16string kFonts = kStore + u"\\Fonts";
const std::u16string kMisc = kStore + u"\\Misc";

// The Fonts key of a first start: two font arrays, then these, in this order.
const Dword kFirstStartFonts[] = {
    {u"SystemFontSE", 900}, {u"SystemFontYQ", 1350}, {u"MenuFontSE", 800}, {u"MenuFontYQ", 1200},
    {u"cyHScrlSE", 13},     {u"cyHScrlYQ", 19},      {u"cxVScrlSE", 13},   {u"cxVScrlYQ", 19},
    {u"MinThumbSE", 13},    {u"MinThumbYQ", 19},     {u"BarBoldYQ", 1},    {u"BarBoldSE", 1},
    {u"SysBoldYQ", 0},      {u"SysBoldSE", 0},
};

TEST_F(SwitcherTest, FirstStartCreatesTheStoreWithItsDefaults) {
    runInProcess([&] {
        // A first start needs the store absent; the ASSERT ends the run otherwise, as every check
        // below depends on it.
        ASSERT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kStore));
        InitProfileStore();

        std::vector<std::u16string> names = {u"FontArraySE", u"FontArrayYQ"};
        for (const auto& item : kFirstStartFonts)
            names.push_back(item.name);
        // Names are compared in enumeration order, so this checks order too: the two font arrays
        // first, then the table's fourteen values.
        EXPECT_EQ(ValueNames(HKEY_LOCAL_MACHINE, kFonts), names);
        EXPECT_EQ(GetString(HKEY_LOCAL_MACHINE, kFonts, u"FontArraySE"), u"500,600,650,800,1000");
        EXPECT_EQ(GetString(HKEY_LOCAL_MACHINE, kFonts, u"FontArrayYQ"), u"750,900,1000,1200,1500");
        for (const auto& item : kFirstStartFonts)
            EXPECT_EQ(GetDword(HKEY_LOCAL_MACHINE, kFonts, item.name), item.value)
                << Narrow(item.name);

        EXPECT_EQ(ValueNames(HKEY_LOCAL_MACHINE, kMisc),
                  (std::vector<std::u16string>{u"RotationSE", u"RotationYQ", u"QVGATheme"}));
        for (auto name : {u"RotationSE", u"RotationYQ", u"QVGATheme"})
            EXPECT_EQ(GetDword(HKEY_LOCAL_MACHINE, kMisc, name), 0u);

        // The Registry key is created empty and no Files key is made, so the store itself holds
        // only three subkeys and no values.
        EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, kStore + u"\\Registry"));
        EXPECT_TRUE(ValueNames(HKEY_LOCAL_MACHINE, kStore + u"\\Registry").empty());
        EXPECT_TRUE(ValueNames(HKEY_LOCAL_MACHINE, kStore).empty());
        EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kStore + u"\\Files"));
        EXPECT_EQ(SubKeyNames(HKEY_LOCAL_MACHINE, kStore),
                  (std::vector<std::u16string>{u"Fonts", u"Misc", u"Registry"}));
    });
}

// A store that lost a key or a value, or holds one that cannot be read into four bytes, is
// completed at the next start: only the bold flags and the Misc values come back.
TEST_F(SwitcherTest, EveryStartRestoresFlagsAndMiscValues) {
    struct Row {
        const char* what;
        std::function<void()> damage;
        std::function<void()> check;
    };
    // GetDword returns an optional, so a missing or non-DWORD value fails the comparisons below
    // instead of reading as zero.
    auto dword = [](const std::u16string& key, const char16_t* name) {
        return GetDword(HKEY_LOCAL_MACHINE, key, name);
    };
    const Row rows[] = {
        {"Misc key deleted",
         [] {
             // Changing a font height first shows that rebuilding Misc leaves the Fonts values
             // alone.
             SetDword(HKEY_LOCAL_MACHINE, kFonts, u"SystemFontSE", 1234);
             DeleteKey(HKEY_LOCAL_MACHINE, kMisc);
         },
         [&] {
             for (auto name : {u"RotationSE", u"RotationYQ", u"QVGATheme"})
                 EXPECT_EQ(dword(kMisc, name), 0u);
             EXPECT_EQ(dword(kFonts, u"SystemFontSE"), 1234u); // font heights untouched
         }},
        {"BarBoldYQ stored as a text",
         [] { SetString(HKEY_LOCAL_MACHINE, kFonts, u"BarBoldYQ", u"no"); },
         [&] { EXPECT_EQ(dword(kFonts, u"BarBoldYQ"), 1u); }},
        {"SysBoldSE deleted", [] { DeleteValue(HKEY_LOCAL_MACHINE, kFonts, u"SysBoldSE"); },
         [&] { EXPECT_EQ(dword(kFonts, u"SysBoldSE"), 0u); }},
        {"QVGATheme of eight bytes",
         [] {
             // Eight bytes cannot be read into four, so the value is replaced by the default 0.
             const BYTE eight[8] = {1, 1, 1, 1, 1, 1, 1, 1};
             SetValue(HKEY_LOCAL_MACHINE, kMisc, u"QVGATheme", REG_BINARY, eight, 8);
         },
         [&] { EXPECT_EQ(dword(kMisc, u"QVGATheme"), 0u); }},
        {"readable values are kept",
         [] {
             SetDword(HKEY_LOCAL_MACHINE, kFonts, u"BarBoldSE", 0);
             SetDword(HKEY_LOCAL_MACHINE, kFonts, u"SysBoldYQ", 5);
             SetDword(HKEY_LOCAL_MACHINE, kMisc, u"RotationYQ", 3);
             // 0xFFFFFFFF, like 5 for a bold flag, shows there is no range check: any readable
             // four-byte value stays.
             SetDword(HKEY_LOCAL_MACHINE, kMisc, u"RotationSE", 0xFFFFFFFF);
         },
         [&] {
             EXPECT_EQ(dword(kFonts, u"BarBoldSE"), 0u);
             EXPECT_EQ(dword(kFonts, u"SysBoldYQ"), 5u);
             EXPECT_EQ(dword(kMisc, u"RotationYQ"), 3u);
             EXPECT_EQ(dword(kMisc, u"RotationSE"), 0xFFFFFFFFu);
         }},
        {"a one-character text reads as four bytes",
         [] { SetString(HKEY_LOCAL_MACHINE, kFonts, u"BarBoldYQ", u"x"); },
         [&] { EXPECT_EQ(GetString(HKEY_LOCAL_MACHINE, kFonts, u"BarBoldYQ"), u"x"); }},
        {"font values stay missing",
         [] {
             // Only the bold flags and Misc values are completed, so these three stay deleted
             // after the second start.
             DeleteValue(HKEY_LOCAL_MACHINE, kFonts, u"SystemFontSE");
             DeleteValue(HKEY_LOCAL_MACHINE, kFonts, u"FontArrayYQ");
             DeleteValue(HKEY_LOCAL_MACHINE, kFonts, u"cxVScrlYQ");
         },
         [&] {
             EXPECT_EQ(GetValue(HKEY_LOCAL_MACHINE, kFonts, u"SystemFontSE"), std::nullopt);
             EXPECT_EQ(GetValue(HKEY_LOCAL_MACHINE, kFonts, u"FontArrayYQ"), std::nullopt);
             EXPECT_EQ(GetValue(HKEY_LOCAL_MACHINE, kFonts, u"cxVScrlYQ"), std::nullopt);
         }},
        {"Fonts key deleted", [] { DeleteKey(HKEY_LOCAL_MACHINE, kFonts); },
         [&] {
             // With Fonts gone, the second start recreates the key holding only the four bold
             // flags, in this order, with their first-start values.
             EXPECT_EQ(ValueNames(HKEY_LOCAL_MACHINE, kFonts),
                       (std::vector<std::u16string>{u"BarBoldYQ", u"BarBoldSE", u"SysBoldYQ",
                                                    u"SysBoldSE"}));
             EXPECT_EQ(dword(kFonts, u"BarBoldYQ"), 1u);
             EXPECT_EQ(dword(kFonts, u"SysBoldSE"), 0u);
         }},
        {"Registry key deleted", [] { DeleteKey(HKEY_LOCAL_MACHINE, kStore + u"\\Registry"); },
         [] { EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kStore + u"\\Registry")); }},
    };
    // Each row deletes the store, builds it fresh, damages it, then starts again, so rows don't
    // affect each other; the last row shows the Registry key is not recreated.
    runInProcess([&] {
        for (const auto& row : rows) {
            SCOPED_TRACE(row.what);
            DeleteKey(HKEY_LOCAL_MACHINE, u"\\Software\\Yq");
            InitProfileStore();
            row.damage();
            InitProfileStore();
            row.check();
        }
    });
}

} // namespace
} // namespace switcher_test
