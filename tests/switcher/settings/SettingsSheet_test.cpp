// The settings sheet as a whole, driven through `pocket run --script` from the main dialog:
// what each page shows on opening, Cancel writing nothing, OK writing every value back (the
// stylus font arrays included), pages never shown giving back what was loaded, and long lists
// and font arrays travelling whole.

#include <gtest/gtest.h>

#include "tests/switcher/settings/SettingsRun.h"

namespace settings_test {
namespace {

std::map<std::string, std::string> With(std::map<std::string, std::string> values,
                                        const std::map<std::string, std::string>& more) {
    for (const auto& [name, value] : more)
        values[name] = value;
    return values;
}

TEST(SettingsSheet, FirstOpeningShowsTheStoredDefaultsAndCancelWritesNothing) {
    SettingsRun device;
    ASSERT_EQ(device.runMain(""), kExited); // the first start lays the store out
    auto before = device.values();
    EXPECT_EQ(before, FirstStartValues());

    std::string steps =
        // Fonts, the first page
        "expect text 1014 \"500,600,650,800,1000\"\nexpect text 1015 \"750,900,1000,1200,1500\"\n"
        "expect text 1004 \"800\"\nexpect text 1005 \"900\"\nexpect text 1006 \"13\"\n"
        "expect text 1007 \"13\"\nexpect text 1008 \"13\"\nexpect text 1009 \"1200\"\n"
        "expect text 1010 \"1350\"\nexpect text 1011 \"19\"\nexpect text 1012 \"19\"\n"
        "expect text 1013 \"19\"\nexpect text 1002 \"1.5\"\n"
        "expect checked 1030\nexpect checked 1031\nexpect unchecked 1032\n"
        "expect unchecked 1033\n"
        // Registry: the combo box's fixed entries, an empty list, Add and Del disabled
        "tab \"Registry\"\nexpect items 1021\nexpect text 1022 \"\"\n"
        "expect items 1022 \"HKLM\\SOFTWARE\\Resco\\Explorer\\Options\" "
        "\"HKLM\\SOFTWARE\\Spb Software House\\Pocket Plus\\Today Items\" "
        "\"HKCU\\Software\\SBSH\"\n"
        "expect disabled 1023\nexpect disabled 1024\n"
        "tab \"Files\"\nexpect items 1033\nexpect items 1022 \"\\Windows\\claunch.dat\"\n"
        "expect disabled 1023\nexpect disabled 1024\n"
        "tab \"Misc\"\nexpect unchecked 1025\n"
        "expect text 1028 \"Portrait\"\nexpect text 1029 \"Portrait\"\n"
        "expect items 1028 \"Portrait\" \"Landscape (right-handed)\" "
        "\"Landscape (left-handed)\" \"Upside-down\"\n"
        "expect items 1029 \"Portrait\" \"Landscape (right)\" \"Landscape (left)\" "
        "\"Upside-down\"\n"
        // Changes on every page, then the command bar's Cancel
        "tap 1025\nselect 1028 \"Upside-down\"\n"
        "tab \"Registry\"\ntype 1022 \"HKCU\\X\"\ntap 1023\nexpect items 1021 \"HKCU\\X\"\n"
        "tab \"Fonts\"\ntype 1005 \"1\"\ntap 1017\ntype 1004 \"bad\"\n"
        "cancel\n";
    ASSERT_EQ(device.run(steps), kExited);
    EXPECT_EQ(device.values(), before);
}

TEST(SettingsSheet, OkWritesEveryValueBack) {
    struct Case {
        const char* name;
        Expected setup;
        std::string steps;
        std::map<std::string, std::string> more; // what the store holds besides its setup
    } cases[] = {
        // Lists never shown go back as loaded, empty pieces and all; missing ones are written
        // empty, and the font arrays are copied for each DPI.
        {"at once",
         {{"Registry\\BranchesArray", "b;;a;"}},
         "ok\n",
         {{"Registry\\BranchesArray", "b;;a;"},
          {"Files\\FilesArray", ""},
          {"Stylus\\192DPI\\FontArray", "500,600,650,800,1000"},
          {"Stylus\\96DPI\\FontArray", "750,900,1000,1200,1500"}}},
        // A page shown gives its list back sorted, with an entry added; the one never shown
        // gives its text back as it was.
        {"after editing a list and moving on",
         {{"Registry\\BranchesArray", "b;;a;"}, {"Files\\FilesArray", "d;;c;"}},
         "tab \"Registry\"\ntype 1022 \"C\"\ntap 1023\ntab \"Misc\"\nok\n",
         {{"Registry\\BranchesArray", ";a;b;C"},
          {"Files\\FilesArray", "d;;c;"},
          {"Stylus\\192DPI\\FontArray", "500,600,650,800,1000"},
          {"Stylus\\96DPI\\FontArray", "750,900,1000,1200,1500"}}},
        // Values outside the range a page shows them in go back untouched when it is never
        // shown; a flag stored as 5 is one of them.
        {"odd values on pages never shown",
         {{"Misc\\RotationSE", Dword(7)}, {"Misc\\QVGATheme", Dword(5)}},
         "ok\n",
         {{"Misc\\RotationSE", Dword(7)},
          {"Misc\\QVGATheme", Dword(5)},
          {"Registry\\BranchesArray", ""},
          {"Files\\FilesArray", ""},
          {"Stylus\\192DPI\\FontArray", "500,600,650,800,1000"},
          {"Stylus\\96DPI\\FontArray", "750,900,1000,1200,1500"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsRun device;
        device.store(c.setup);
        ASSERT_EQ(device.run(c.steps), kExited);
        EXPECT_EQ(device.values(), With(FirstStartValues(), c.more));
    }
}

TEST(SettingsSheet, LongListsAndFontArraysTravelWhole) {
    std::string branches, files, array;
    for (int i = 0; i < 300; ++i) {
        char entry[64];
        std::snprintf(entry, sizeof entry, "HKLM\\Software\\Branch%04d;", i);
        branches += entry;
        std::snprintf(entry, sizeof entry, "\\Windows\\file%04d.dat;", i);
        files += entry;
        array += std::to_string(1000 + i) + ",";
    }
    branches.pop_back();
    files.pop_back();
    array.pop_back();
    ASSERT_GT(branches.size(), 6000u);
    ASSERT_GT(array.size() * 2, 2048u); // well past 1024 bytes
    for (bool shown : {true, false}) {
        SCOPED_TRACE(shown ? "pages shown" : "pages never shown");
        SettingsRun device;
        device.store({{"Registry\\BranchesArray", branches},
                      {"Files\\FilesArray", files},
                      {"Fonts\\FontArraySE", array},
                      {"Fonts\\FontArrayYQ", array}});
        std::string steps = shown ? "expect text 1014 \"" + array +
                                        "\"\ntab \"Registry\"\ntab \"Files\"\ntab \"Misc\"\nok\n"
                                  : "ok\n";
        ASSERT_EQ(device.run(steps), kExited);
        ExpectValues(device.values(), {{"Registry\\BranchesArray", branches},
                                       {"Files\\FilesArray", files},
                                       {"Fonts\\FontArraySE", array},
                                       {"Fonts\\FontArrayYQ", array},
                                       {"Stylus\\192DPI\\FontArray", array},
                                       {"Stylus\\96DPI\\FontArray", array}});
    }
}

TEST(SettingsSheet, RefusedEntryHoldsTheSheetUntilCorrected) {
    SettingsRun device;
    ASSERT_EQ(
        device.run("type 1011 \"x\"\nok\nexpect message \"Please enter a positive integer.\"\n"
                   "wait \"Settings\"\ntype 1011 \"21\"\nok\n"),
        kExited);
    ExpectValues(device.values(),
                 {{"Fonts\\cyHScrlYQ", Dword(21)}, {"Fonts\\cyHScrlSE", Dword(13)}});
}

// Each opening starts again from the store, with the factor at 1.5.
TEST(SettingsSheet, ReopeningStartsFromTheStore) {
    SettingsRun device;
    ASSERT_EQ(device.run("type 1002 \"1.2\"\ntype 1004 \"801\"\nok\n"
                         "wait \"YqVGA\"\ntap 1003\nwait \"Settings\"\n"
                         "expect text 1002 \"1.5\"\nexpect text 1004 \"801\"\n"
                         "type 1004 \"802\"\ncancel\n"
                         "wait \"YqVGA\"\ntap 1003\nwait \"Settings\"\n"
                         "expect text 1004 \"801\"\ncancel\n"),
              kExited);
    ExpectValues(device.values(), {{"Fonts\\MenuFontSE", Dword(801)}});
}

} // namespace
} // namespace settings_test
