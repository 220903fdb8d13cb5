// The Misc page, driven through `pocket run --script`: the theme check box and the two
// rotation lists, -1 for no choice both ways, and values the page cannot show.

#include <gtest/gtest.h>

#include "tests/switcher/settings/SettingsRun.h"

namespace settings_test {
namespace {

// Each case seeds the three Misc values, opens the Misc page, and checks what the page shows and
// what accepting the sheet stores. Control 1025 is the theme check box, 1028 the list holding
// RotationSE and 1029 the one holding RotationYQ, as the case with 2 and 1 shows. The cases show
// that values outside what a control offers come back normalized: a rotation of 7 is stored as -1,
// a flag of 5 as 0.
TEST(MiscPage, ExchangesItsThreeValues) {
    // The DWORD form of -1, "dword:ffffffff", which the page treats as no choice.
    const std::string kNone = Dword(0xFFFFFFFFu);
    struct Case {
        const char* name;
        Expected setup;
        std::string steps;
        Expected want;
    } cases[] = {
        {"no rotation chosen shows empty lists and stays -1",
         {{"Misc\\RotationSE", kNone}, {"Misc\\RotationYQ", kNone}},
         "tab \"Misc\"\nexpect text 1028 \"\"\nexpect text 1029 \"\"\nexpect unchecked 1025\n"
         "ok\n",
         {{"Misc\\RotationSE", kNone}, {"Misc\\RotationYQ", kNone}, {"Misc\\QVGATheme", Dword(0)}}},
        {"a stored 7 shows no choice and goes back as -1",
         {{"Misc\\RotationSE", Dword(7)}},
         "tab \"Misc\"\nexpect text 1028 \"\"\nexpect text 1029 \"Portrait\"\nok\n",
         {{"Misc\\RotationSE", kNone}, {"Misc\\RotationYQ", Dword(0)}}},
        {"the same index names each list's own landscape entry",
         {{"Misc\\RotationSE", Dword(2)}, {"Misc\\RotationYQ", Dword(1)}},
         "tab \"Misc\"\nexpect text 1028 \"Landscape (left-handed)\"\n"
         "expect text 1029 \"Landscape (right)\"\nselect 1029 \"Landscape (left)\"\n"
         "select 1028 \"Upside-down\"\nok\n",
         {{"Misc\\RotationYQ", Dword(2)}, {"Misc\\RotationSE", Dword(3)}}},
        {"ticking the check box stores 1",
         {},
         "tab \"Misc\"\ntap 1025\nexpect checked 1025\nok\n",
         {{"Misc\\QVGATheme", Dword(1)}}},
        {"clearing it stores 0",
         {{"Misc\\QVGATheme", Dword(1)}},
         "tab \"Misc\"\nexpect checked 1025\ntap 1025\nexpect unchecked 1025\nok\n",
         {{"Misc\\QVGATheme", Dword(0)}}},
        {"a flag the check box cannot show is shown clear and stored 0",
         {{"Misc\\QVGATheme", Dword(5)}},
         "tab \"Misc\"\nexpect unchecked 1025\ntab \"Fonts\"\nok\n",
         {{"Misc\\QVGATheme", Dword(0)}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh device per case, so values seeded by one case never reach the next.
        SettingsRun device;
        device.store(c.setup);
        // An exit other than kExited fails here and, being an ASSERT, ends the test before the
        // remaining cases run.
        ASSERT_EQ(device.run(c.steps), kExited);
        // Values a case leaves out of want, such as QVGATheme in most cases, are not checked.
        ExpectValues(device.values(), c.want);
    }
}

} // namespace
} // namespace settings_test
