// The Registry and Files pages, driven through `pocket run --script`: the list text split into a
// sorted list, Add (empty and repeated texts ignored, letter case included), Del, choosing a
// fixed entry, and the list joined again when the sheet is accepted.

#include <gtest/gtest.h>

#include "tests/switcher/settings/SettingsRun.h"

namespace settings_test {
namespace {

// Each case starts a fresh SettingsRun, seeds the store through store, drives one list page with a
// pocket script, and compares the exported values with what the case wants. Control 1021 is the
// Registry list, 1033 the Files list, 1022 the entry box, 1023 Add and 1024 Del, as ListPageItems
// in SettingsResources_test lays them out. The two branch texts sort with kSbsh first because HKCU
// comes before HKLM.
const std::string kSbsh = "HKCU\\Software\\SBSH";
const std::string kResco = "HKLM\\SOFTWARE\\Resco\\Explorer\\Options";

// The expected stores also fix what a page never opened writes: a case on the Files page alone
// gets Registry\BranchesArray back as seeded ("z;;y", unsorted and with its empty entry), and a
// case on the Registry page alone gets an empty Files\FilesArray even though none was seeded. A
// page that is opened rewrites its text, so "b;;a;" comes back as ";a;b".
TEST(ListPages, EditAndSaveTheirLists) {
    struct Case {
        const char* name;
        // Values written over the first-start values before the run; an empty list seeds only
        // those.
        Expected setup;
        // Script lines run once the sheet is open; the closing ok accepts the sheet, and
        // SettingsRun adds the return to the main dialog and its exit.
        std::string steps;
        // Only the names listed here are checked, so other values in the store may differ; a
        // nullopt here would require the value to be absent.
        Expected want;
    } cases[] = {
        {"two entries in sorted order come back as they were",
         {{"Registry\\BranchesArray", kSbsh + ";" + kResco}},
         "tab \"Registry\"\nexpect items 1021 \"" + kSbsh + "\" \"" + kResco + "\"\nok\n",
         {{"Registry\\BranchesArray", kSbsh + ";" + kResco}}},
        {"a trailing ; gives no entry, two adjacent ones an empty entry listed first",
         {{"Registry\\BranchesArray", "b;;a;"}},
         "tab \"Registry\"\nexpect items 1021 \"\" \"a\" \"b\"\nok\n",
         {{"Registry\\BranchesArray", ";a;b"}}},
        {"duplicates that came with the list stay",
         {{"Files\\FilesArray", "x;X;x"}},
         "tab \"Files\"\nexpect items 1033 \"x\" \"X\" \"x\"\nok\n",
         {{"Files\\FilesArray", "x;X;x"}}},
        {"an entry listed in other letter case is not added",
         {{"Registry\\BranchesArray", kSbsh}},
         "tab \"Registry\"\ntype 1022 \"hkcu\\software\\sbsh\"\nexpect enabled 1023\n"
         "tap 1023\nexpect items 1021 \"" +
             kSbsh + "\"\nexpect enabled 1023\nok\n",
         {{"Registry\\BranchesArray", kSbsh}}},
        {"B then A is saved A;B",
         {},
         "tab \"Registry\"\nexpect disabled 1023\ntype 1022 \"B\"\nexpect enabled 1023\n"
         "tap 1023\ntype 1022 \"A\"\ntap 1023\nexpect items 1021 \"A\" \"B\"\n"
         "expect text 1022 \"A\"\nexpect disabled 1024\nok\n",
         {{"Registry\\BranchesArray", "A;B"}, {"Files\\FilesArray", ""}}},
        {"an emptied field disables Add, by type and by the user's keys alike",
         {},
         "tab \"Registry\"\ntype 1022 \"B\"\nexpect enabled 1023\ntype 1022 \"\"\n"
         "expect text 1022 \"\"\nexpect disabled 1023\ntype 1022 \"AB\"\nkey LEFT\n"
         "key DELETE\nkey BACKSPACE\nexpect text 1022 \"\"\nexpect disabled 1023\nok\n",
         {{"Registry\\BranchesArray", ""}}},
        {"deleting the only entry saves the empty text",
         {{"Files\\FilesArray", "\\Windows\\a.dat"}},
         "tab \"Files\"\nexpect disabled 1024\nselect 1033 \"\\Windows\\a.dat\"\n"
         "expect enabled 1024\ntap 1024\nexpect items 1033\nexpect disabled 1024\nok\n",
         {{"Files\\FilesArray", ""}}},
        {"Del takes the selected entry only and disables itself",
         {{"Registry\\BranchesArray", "c;a;b"}},
         "tab \"Registry\"\nselect 1021 \"b\"\ntap 1024\nexpect items 1021 \"a\" \"c\"\n"
         "expect disabled 1024\nselect 1021 \"c\"\nexpect enabled 1024\nok\n",
         {{"Registry\\BranchesArray", "a;c"}}},
        // The show after Add selects the fixed entry the typed text begins with.
        {"a typed prefix is added, then the whole entry",
         {},
         "tab \"Registry\"\ntype 1022 \"hkcu\"\ntap 1023\nexpect items 1021 \"hkcu\"\n"
         "expect text 1022 \"" +
             kSbsh + "\"\ntap 1023\nexpect items 1021 \"hkcu\" \"" + kSbsh + "\"\nok\n",
         {{"Registry\\BranchesArray", "hkcu;" + kSbsh}}},
        {"a fixed entry chosen and added",
         {{"Registry\\BranchesArray", "z;;y"}},
         "tab \"Files\"\nexpect disabled 1023\nselect 1022 \"\\Windows\\claunch.dat\"\n"
         "expect text 1022 \"\\Windows\\claunch.dat\"\nexpect enabled 1023\ntap 1023\n"
         "expect items 1033 \"\\Windows\\claunch.dat\"\nok\n",
         {{"Files\\FilesArray", "\\Windows\\claunch.dat"}, {"Registry\\BranchesArray", "z;;y"}}},
        // An entry holding ; is saved as typed and comes back split at the next opening.
        {"an entry with a ; in it",
         {},
         "tab \"Files\"\ntype 1022 \"q;p\"\ntap 1023\nexpect items 1033 \"q;p\"\nok\n"
         "wait \"YqVGA\"\ntap 1003\nwait \"Settings\"\ntab \"Files\"\n"
         "expect items 1033 \"p\" \"q\"\nok\n",
         {{"Files\\FilesArray", "p;q"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new SettingsRun per case, so no case sees the registry another case left behind.
        SettingsRun device;
        device.store(c.setup);
        // ASSERT returns from the whole test body, so the first run that does not end with the
        // exit line alone also skips every later case.
        ASSERT_EQ(device.run(c.steps), kExited);
        ExpectValues(device.values(), c.want);
    }
}

} // namespace
} // namespace settings_test
