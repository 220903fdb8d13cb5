// The Fonts page, driven through `pocket run --script`: "yq = SE*" with its products truncated
// and its partial take-over after a failed check, the factor's spin, the checks of the number
// and factor edits, and "Default daDEV".

#include <gtest/gtest.h>

#include "tests/switcher/settings/SettingsRun.h"

namespace settings_test {
namespace {

// One run on a fresh device: setup is written into the store, steps is the script, and only the
// values named in want are compared afterwards.
struct Case {
    const char* name;
    Expected setup; // changes to the store as the first start leaves it
    std::string steps;
    Expected want; // the store afterwards
};

void RunCases(const std::vector<Case>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own SettingsRun, so nothing one case writes reaches the next. A
        // script that does not end with the program exited stops the case before its values are
        // checked.
        SettingsRun device;
        device.store(c.setup);
        ASSERT_EQ(device.run(c.steps), kExited);
        ExpectValues(device.values(), c.want);
    }
}

TEST(FontsPage, YqColumnIsTheSeColumnScaled) {
    // At the factor 1.5 the SE defaults 900, 800 and 13 become 1350, 1200 and 19, since 13 × 1.5 =
    // 19.5 loses its half. Further on, 7 × 1.4 = 9.8 gives 9, 4000000000 × 1.4 is held to
    // 4294967295, -9999999999 is held to -2147483648 before scaling, and 7 × 1.5 = 10.5 gives 10.
    // The YQ array is also written to Stylus\96DPI and the SE array to Stylus\192DPI.
    RunCases({
        {"first-start values at 1.5: only the array's third element changes",
         {},
         "tap 1017\n"
         "expect text 1015 \"750,900,975,1200,1500\"\n"
         "expect text 1010 \"1350\"\nexpect text 1009 \"1200\"\nexpect text 1011 \"19\"\n"
         "expect text 1012 \"19\"\nexpect text 1013 \"19\"\nexpect text 1002 \"1.5\"\n"
         "ok\n",
         {{"Fonts\\FontArrayYQ", "750,900,975,1200,1500"},
          {"Stylus\\96DPI\\FontArray", "750,900,975,1200,1500"},
          {"Stylus\\192DPI\\FontArray", "500,600,650,800,1000"},
          {"Fonts\\SystemFontYQ", Dword(1350)},
          {"Fonts\\MenuFontYQ", Dword(1200)},
          {"Fonts\\cyHScrlYQ", Dword(19)},
          {"Fonts\\cxVScrlYQ", Dword(19)},
          {"Fonts\\MinThumbYQ", Dword(19)}}},
        {"every product truncated toward zero, bold checks not copied",
         {{"Fonts\\BarBoldSE", Dword(0)}, {"Fonts\\SysBoldSE", Dword(1)}},
         "type 1014 \"650\"\ntype 1002 \"1.4\"\ntype 1005 \"1000\"\ntype 1004 \"7\"\n"
         "type 1006 \"3\"\ntype 1007 \"4000000000\"\ntype 1008 \"0\"\n"
         "tap 1017\n"
         "expect text 1015 \"909\"\nexpect text 1010 \"1400\"\nexpect text 1009 \"9\"\n"
         "expect text 1011 \"4\"\nexpect text 1012 \"4294967295\"\nexpect text 1013 \"0\"\n"
         "expect checked 1031\nexpect unchecked 1033\n"
         "ok\n",
         {{"Fonts\\FontArraySE", "650"},
          {"Fonts\\FontArrayYQ", "909"},
          {"Fonts\\SystemFontYQ", Dword(1400)},
          {"Fonts\\MenuFontYQ", Dword(9)},
          {"Fonts\\cyHScrlYQ", Dword(4)},
          {"Fonts\\cxVScrlSE", Dword(4000000000u)},
          {"Fonts\\cxVScrlYQ", Dword(0xFFFFFFFFu)},
          {"Fonts\\MinThumbYQ", Dword(0)},
          {"Fonts\\BarBoldYQ", Dword(1)},
          {"Fonts\\SysBoldYQ", Dword(0)}}},
        {"array pieces that are no numbers give 0",
         {},
         "type 1014 \" 500,abc,,1000\"\ntap 1017\nexpect text 1015 \"750,0,0,1500\"\n"
         "type 1014 \"500,\"\ntap 1017\nexpect text 1015 \"750,0\"\n"
         "type 1014 \"-9999999999,7\"\ntap 1017\nexpect text 1015 \"-2147483648,10\"\n"
         "ok\n",
         {{"Fonts\\FontArraySE", "-9999999999,7"}, {"Fonts\\FontArrayYQ", "-2147483648,10"}}},
        {"an empty SE array gives 0",
         {{"Fonts\\FontArraySE", ""}},
         "expect text 1014 \"\"\ntap 1017\nexpect text 1015 \"0\"\nok\n",
         {{"Fonts\\FontArraySE", ""},
          {"Fonts\\FontArrayYQ", "0"},
          {"Stylus\\192DPI\\FontArray", ""},
          {"Stylus\\96DPI\\FontArray", "0"}}},
    });
}

TEST(FontsPage, SpinStepsTheFactorFromTheTextShown) {
    std::string steps;
    // Each up adds 0.1 to the shown factor and stops at 2, so the sixth press leaves 2. Down
    // mirrors this and stops at 1.
    for (const char* shown : {"1.6", "1.7", "1.8", "1.9", "2", "2"})
        steps += "spin 1019 up\nexpect text 1002 \"" + std::string(shown) + "\"\n";
    // Typing 1.5 puts the factor back to its start between the two runs.
    steps += "type 1002 \"1.5\"\n";
    for (const char* shown : {"1.4", "1.3", "1.2", "1.1", "1", "1"})
        steps += "spin 1019 down\nexpect text 1002 \"" + std::string(shown) + "\"\n";
    // Past the top from a typed value: the next take refuses it, but has taken it over.
    steps += "type 1002 \"1.95\"\nspin 1019 up\nexpect text 1002 \"2.05\"\n"
             "tap 1017\nexpect message \"Please enter a number between 1 and 2.\"\n"
             "expect focus 1002\n"
             "expect text 1010 \"1844\"\nexpect text 1009 \"1639\"\nexpect text 1011 \"26\"\n"
             "ok\nexpect message \"Please enter a number between 1 and 2.\"\n"
             "type 1002 \"1\"\nok\n";
    // The YQ values come from 2.05, the double just under 2.05: 900 × 2.05 gives 1844, 800 × 2.05
    // gives 1639, and 13 × 2.05 = 26.65 gives 26. They stay stored after 1 is typed and OK goes
    // through.
    RunCases({{"up and down six times, then 1.95 and up",
               {},
               steps,
               {{"Fonts\\SystemFontYQ", Dword(1844)},
                {"Fonts\\MenuFontYQ", Dword(1639)},
                {"Fonts\\cyHScrlYQ", Dword(26)}}}});
}

TEST(FontsPage, RejectedEntriesKeepThePageOpen) {
    struct Entry {
        int id;
        const char* text;
        const char* message;
    } rejected[] = {
        {1004, "-5", "Please enter a positive integer."},
        {1004, "12a", "Please enter a positive integer."},
        {1004, "  ", "Please enter a positive integer."},
        {1004, "\b", "Please enter a positive integer."}, // a backspace empties the edit
        {1004, "", "Please enter a positive integer."},   // an empty text empties it too
        {1013, "+", "Please enter a positive integer."},
        {1002, "abc", "Please enter a number."},
        {1002, "1.5x", "Please enter a number."},
        {1002, ".5", "Please enter a number between 1 and 2."},
        {1002, "2.0000001", "Please enter a number between 1 and 2."},
        {1002, "1e309", "Please enter a number between 1 and 2."}, // overflows to the largest
        {1002, "-1e400", "Please enter a number between 1 and 2."},
    };
    // Each is refused by OK and by leaving the page, with the focus put back on the entry; the
    // entries after it in exchange order are not taken, so the sheet saves nothing meanwhile.
    std::string steps;
    // Each entry is typed, refused once by OK and once by switching to the Misc tab, with the
    // focus back on it both times. It is then replaced with a valid value: 1 for the factor, 5 for
    // a number.
    for (const auto& e : rejected) {
        std::string id = std::to_string(e.id), message = std::string("\"") + e.message + "\"\n";
        steps += "type " + id + " \"" + e.text + "\"\nok\nexpect message " + message +
                 "expect focus " + id + "\ntab \"Misc\"\nexpect message " + message +
                 "expect focus " + id + "\ntype " + id + " \"" + (e.id == 1002 ? "1" : "5") +
                 "\"\n";
    }
    // Spaces around a value are accepted, 0 passes the positive-integer check, and +4294967296 is
    // held to 0xFFFFFFFF. MinThumbYQ's 5 comes from the last retype of 1013.
    steps += "type 1004 \" 0 \"\ntype 1002 \" 2 \"\ntype 1005 \"+4294967296\"\nok\n";
    RunCases({{"numbers and factors refused, then accepted",
               {},
               steps,
               {{"Fonts\\MenuFontSE", Dword(0)},
                {"Fonts\\MinThumbYQ", Dword(5)},
                {"Fonts\\SystemFontSE", Dword(0xFFFFFFFFu)}}}});
}

TEST(FontsPage, FailedCheckLeavesTheLaterEntriesUntaken) {
    // Traced: in the first case 20 × 1.5 = 30 fills 1011, while 1009 and 1010 keep 1200 and 1350
    // from the page's 800 and 900. In the second case 10 × 3 = 30 and 900 × 3 = 2700, and these
    // stay stored after the factor is retyped as 2 and OK goes through.
    RunCases({
        // 1006 comes before the refused 1004 in exchange order and is taken; 1005 comes after
        // it and is not: the derivation uses the page's 900, and the show puts 900 back.
        {"a refused number",
         {},
         "type 1006 \"20\"\ntype 1004 \"x\"\ntype 1005 \"1000\"\n"
         "tap 1017\nexpect message \"Please enter a positive integer.\"\n"
         "expect text 1011 \"30\"\nexpect text 1009 \"1200\"\nexpect text 1010 \"1350\"\n"
         "expect text 1004 \"800\"\nexpect text 1005 \"900\"\nexpect text 1006 \"20\"\n"
         "ok\n",
         {{"Fonts\\cyHScrlSE", Dword(20)},
          {"Fonts\\cyHScrlYQ", Dword(30)},
          {"Fonts\\MenuFontSE", Dword(800)},
          {"Fonts\\SystemFontSE", Dword(900)},
          {"Fonts\\SystemFontYQ", Dword(1350)}}},
        // A factor outside its range is taken over all the same, and used.
        {"a factor out of range",
         {},
         "type 1008 \"10\"\ntype 1002 \"3\"\ntype 1005 \"100\"\n"
         "tap 1017\nexpect message \"Please enter a number between 1 and 2.\"\n"
         "expect text 1002 \"3\"\nexpect text 1013 \"30\"\nexpect text 1010 \"2700\"\n"
         "expect text 1005 \"900\"\n"
         "type 1002 \"2\"\nok\n",
         {{"Fonts\\MinThumbSE", Dword(10)},
          {"Fonts\\MinThumbYQ", Dword(30)},
          {"Fonts\\SystemFontSE", Dword(900)},
          {"Fonts\\SystemFontYQ", Dword(2700)}}},
    });
}

TEST(FontsPage, DefaultDadevResetsTheSeColumnOnly) {
    // Tapping 1016 puts back the SE defaults, shows 1350 and 1.5 in place of the typed 777 and
    // 1.25, and leaves the YQ array 9 from setup alone. The SE checks keep setup's 0 and 1. The YQ
    // checks start at 1 and 0, as 1031 checked and 1033 unchecked show, and the two taps flip them
    // to 0 and 1.
    RunCases({{"SE values and array back to their defaults; checks, YQ column and factor kept",
               {{"Fonts\\FontArraySE", "1,2"},
                {"Fonts\\SystemFontSE", Dword(1)},
                {"Fonts\\MenuFontSE", Dword(2)},
                {"Fonts\\cyHScrlSE", Dword(3)},
                {"Fonts\\cxVScrlSE", Dword(4)},
                {"Fonts\\MinThumbSE", Dword(5)},
                {"Fonts\\BarBoldSE", Dword(0)},
                {"Fonts\\SysBoldSE", Dword(1)},
                {"Fonts\\FontArrayYQ", "9"}},
               // A YQ value typed just before is replaced by the page's value.
               "type 1010 \"777\"\ntype 1002 \"1.25\"\ntap 1016\n"
               "expect text 1014 \"500,600,650,800,1000\"\nexpect text 1005 \"900\"\n"
               "expect text 1004 \"800\"\nexpect text 1006 \"13\"\nexpect text 1007 \"13\"\n"
               "expect text 1008 \"13\"\nexpect text 1010 \"1350\"\nexpect text 1015 \"9\"\n"
               "expect text 1002 \"1.5\"\n"
               "expect unchecked 1030\nexpect checked 1032\nexpect checked 1031\n"
               "tap 1031\ntap 1033\n"
               "ok\n",
               {{"Fonts\\FontArraySE", "500,600,650,800,1000"},
                {"Fonts\\SystemFontSE", Dword(900)},
                {"Fonts\\MenuFontSE", Dword(800)},
                {"Fonts\\cyHScrlSE", Dword(13)},
                {"Fonts\\cxVScrlSE", Dword(13)},
                {"Fonts\\MinThumbSE", Dword(13)},
                {"Fonts\\SystemFontYQ", Dword(1350)},
                {"Fonts\\FontArrayYQ", "9"},
                {"Fonts\\BarBoldSE", Dword(0)},
                {"Fonts\\SysBoldSE", Dword(1)},
                {"Fonts\\BarBoldYQ", Dword(0)},
                {"Fonts\\SysBoldYQ", Dword(1)}}}});
}

} // namespace
} // namespace settings_test
