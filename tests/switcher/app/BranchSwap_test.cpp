/*
 * Tests for the registry branch swap and the tree copy it relies on. SwapBranches takes a
 * semicolon-separated list of branches. With true it replaces a named backup under HKLM's backup
 * key with a copy of each live branch; with false it merges that backup back into the live branch.
 * CopyRegTree copies a key with its values, classes and subkeys. Each test does its registry work
 * inside a device process through runInProcess, builds its keys with the fixture's helpers and
 * then checks names, values and classes.
 */
#include "switcher/app/BranchSwap.h"

#include "switcher/app/ProfileStore.h"
#include "switcher/app/RegTreeCopy.h"
#include "tests/switcher/app/SwitcherTest.h"

namespace switcher_test {
namespace {

// Each backup name is a subkey here, and a branch is saved at its own key path below it, so
// HKCU\Software\Game in DAdev lands at kDAdev + kLive.
const std::u16string kBackups = u"\\Software\\Yq\\VGA\\Registry";
const std::u16string kDAdev = kBackups + u"\\DAdev";
const std::u16string kYqVGA = kBackups + u"\\yqVGA";
const std::u16string kLive = u"\\Software\\Game";

TEST_F(SwitcherTest, SaveReplacesTheBackupWithTheLiveBranch) {
    runInProcess([&] {
        InitProfileStore();
        // The stale value and subkey already in the backup must be gone afterwards, which shows
        // that a save replaces the backup instead of merging into it.
        SetString(HKEY_LOCAL_MACHINE, kDAdev + kLive, u"Stale", u"old");
        SetString(HKEY_LOCAL_MACHINE, kDAdev + kLive + u"\\OldKey", u"X", u"old");
        SetString(HKEY_CURRENT_USER, kLive, u"Name", u"live");
        SetDword(HKEY_CURRENT_USER, kLive + u"\\Sub\\Deeper", u"Level", 2);

        // The entry names its root by a short prefix; true saves the live branch into the DAdev
        // backup.
        SwapBranches(u"HKCU" + kLive, u"DAdev", true);

        EXPECT_EQ(ValueNames(HKEY_LOCAL_MACHINE, kDAdev + kLive),
                  std::vector<std::u16string>{u"Name"});
        EXPECT_EQ(SubKeyNames(HKEY_LOCAL_MACHINE, kDAdev + kLive),
                  std::vector<std::u16string>{u"Sub"});
        EXPECT_EQ(GetString(HKEY_LOCAL_MACHINE, kDAdev + kLive, u"Name"), u"live");
        EXPECT_EQ(GetDword(HKEY_LOCAL_MACHINE, kDAdev + kLive + u"\\Sub\\Deeper", u"Level"), 2u);
        // The live branch is only read.
        EXPECT_EQ(GetString(HKEY_CURRENT_USER, kLive, u"Name"), u"live");
        // Saving into DAdev never touches the other backup, so yqVGA is still absent.
        EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kYqVGA));

        // A branch that is gone takes its old backup with it.
        DeleteKey(HKEY_CURRENT_USER, kLive);
        // With the live branch deleted, the save removes the backup's copy of the branch but keeps
        // the DAdev key itself.
        SwapBranches(u"HKCU" + kLive, u"DAdev", true);
        EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kDAdev + kLive));
        EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, kDAdev));
    });
}

TEST_F(SwitcherTest, RestoreMergesTheBackupIntoTheLiveBranch) {
    runInProcess([&] {
        InitProfileStore();
        SetString(HKEY_LOCAL_MACHINE, kYqVGA + kLive, u"Name", u"backup");
        SetDword(HKEY_LOCAL_MACHINE, kYqVGA + kLive + u"\\Sub", u"Kept", 1);
        SetString(HKEY_CURRENT_USER, kLive, u"Name", u"live");
        SetString(HKEY_CURRENT_USER, kLive, u"Extra", u"made in this mode");
        SetDword(HKEY_CURRENT_USER, kLive + u"\\Own", u"Mine", 3);

        // false restores: backup values overwrite live values of the same name, while live values
        // and subkeys missing from the backup are kept.
        SwapBranches(u"HKCU" + kLive, u"yqVGA", false);

        EXPECT_EQ(GetString(HKEY_CURRENT_USER, kLive, u"Name"), u"backup");
        EXPECT_EQ(GetString(HKEY_CURRENT_USER, kLive, u"Extra"), u"made in this mode");
        EXPECT_EQ(GetDword(HKEY_CURRENT_USER, kLive + u"\\Own", u"Mine"), 3u);
        EXPECT_EQ(GetDword(HKEY_CURRENT_USER, kLive + u"\\Sub", u"Kept"), 1u);
        // The backup stays as it was.
        EXPECT_EQ(GetString(HKEY_LOCAL_MACHINE, kYqVGA + kLive, u"Name"), u"backup");

        // Nothing to restore from: nothing changes, nothing is created.
        SwapBranches(u"HKCU\\Software\\Never", u"yqVGA", false);
        EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, u"\\Software\\Never"));
    });
}

TEST_F(SwitcherTest, CopyCarriesTypesClassesAndDepth) {
    runInProcess([&] {
        const std::u16string src = u"\\Software\\Source";
        const std::u16string dst = u"\\Software\\Copy";
        const BYTE binary[] = {0, 1, 2, 0xFF};
        // The literal holds one, NUL, two, NUL and the implicit terminator, 9 char16_t in all, so
        // sizeof gives 18 bytes.
        const char16_t multi[] = u"one\0two\0";
        // The empty name is the key's default value; 16 bytes is "default" with its terminator.
        SetValue(HKEY_CURRENT_USER, src, u"", REG_SZ, u"default", 16);
        SetValue(HKEY_CURRENT_USER, src, u"Bin", REG_BINARY, binary, 4);
        SetValue(HKEY_CURRENT_USER, src, u"Multi", REG_MULTI_SZ, multi, sizeof(multi));
        SetValue(HKEY_CURRENT_USER, src, u"Expand", REG_EXPAND_SZ, u"%x%", 8);
        // A REG_NONE value without data must still appear in the copy.
        SetValue(HKEY_CURRENT_USER, src, u"None", REG_NONE, nullptr, 0);
        CreateKey(HKEY_CURRENT_USER, src + u"\\Classy", u"MyClass");
        CreateKey(HKEY_CURRENT_USER, src + u"\\Classy\\Inner", u"InnerClass");
        // Thirty nested levels named La to Lz, after which level 26 wraps back to La, to show that
        // the copy reaches far below the source.
        std::u16string deep = src;
        for (int level = 0; level < 30; ++level)
            deep += u"\\L" + std::u16string(1, char16_t(u'a' + level % 26));
        SetDword(HKEY_CURRENT_USER, deep, u"Bottom", 30);

        EXPECT_TRUE(CopyRegTree(HKEY_CURRENT_USER, src.c_str(), HKEY_LOCAL_MACHINE, dst.c_str()));

        // Each value kind, the default value included, is compared whole through GetValue on both
        // sides.
        for (auto name : {u"", u"Bin", u"Multi", u"Expand", u"None"})
            EXPECT_EQ(GetValue(HKEY_LOCAL_MACHINE, dst, name),
                      GetValue(HKEY_CURRENT_USER, src, name))
                << Narrow(name);
        EXPECT_EQ(ValueNames(HKEY_LOCAL_MACHINE, dst), ValueNames(HKEY_CURRENT_USER, src));
        EXPECT_EQ(KeyClass(HKEY_LOCAL_MACHINE, dst + u"\\Classy"), u"MyClass");
        EXPECT_EQ(KeyClass(HKEY_LOCAL_MACHINE, dst + u"\\Classy\\Inner"), u"InnerClass");
        // Dropping the source prefix from deep leaves the same nested path, which is then looked
        // up below the copy.
        EXPECT_EQ(GetDword(HKEY_LOCAL_MACHINE, dst + deep.substr(src.size()), u"Bottom"), 30u);

        // A missing source makes the copy fail, and no empty destination key is left behind.
        EXPECT_FALSE(CopyRegTree(HKEY_CURRENT_USER, u"\\Software\\Nothing", HKEY_LOCAL_MACHINE,
                                 u"\\Software\\NothingCopy"));
        EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, u"\\Software\\NothingCopy"));
    });
}

// Items that do not fit the copy's fixed buffers (data past 4096 bytes, a class past 259
// characters) are copied whole all the same; names reach the registry's 255-character limit.
TEST_F(SwitcherTest, CopyKeepsItemsBeyondItsBuffers) {
    runInProcess([&] {
        const std::u16string src = u"\\Software\\Big";
        const std::u16string dst = u"\\Software\\BigCopy";
        std::vector<BYTE> large(100000), exact(4096), over(4097);
        // Filling large with i * 7 cut to a byte gives data that changes along its length, so a
        // shifted or partial copy shows.
        for (std::size_t i = 0; i < large.size(); ++i)
            large[i] = BYTE(i * 7);
        const std::u16string longestName(255, u'v');
        const std::u16string longestKey(255, u'k');
        const std::u16string longClass(300, u'c');
        const std::u16string longerClass(5000, u'C');
        SetValue(HKEY_CURRENT_USER, src, u"Large", REG_BINARY, large.data(), DWORD(large.size()));
        SetValue(HKEY_CURRENT_USER, src, u"Exact", REG_BINARY, exact.data(), DWORD(exact.size()));
        SetValue(HKEY_CURRENT_USER, src, u"Over", REG_BINARY, over.data(), DWORD(over.size()));
        // The longest allowed value name carries 5000 bytes, so a long name and long data meet in
        // one item.
        SetValue(HKEY_CURRENT_USER, src, longestName, REG_BINARY, large.data(), 5000);
        // After and Zlast are ordinary items beside the oversized ones; the full name comparisons
        // below show that none of them is dropped.
        SetString(HKEY_CURRENT_USER, src, u"After", u"still copied");
        CreateKey(HKEY_CURRENT_USER, src + u"\\" + longestKey, longClass.c_str());
        SetDword(HKEY_CURRENT_USER, src + u"\\" + longestKey, u"Inside", 3);
        CreateKey(HKEY_CURRENT_USER, src + u"\\Longer", longerClass.c_str());
        CreateKey(HKEY_CURRENT_USER, src + u"\\Zlast", u"short");

        EXPECT_TRUE(CopyRegTree(HKEY_CURRENT_USER, src.c_str(), HKEY_LOCAL_MACHINE, dst.c_str()));

        EXPECT_EQ(ValueNames(HKEY_LOCAL_MACHINE, dst), ValueNames(HKEY_CURRENT_USER, src));
        // Values are checked one by one. The message keeps only the first 10 characters, since one
        // name is 255 long.
        for (const auto& name : ValueNames(HKEY_CURRENT_USER, src))
            EXPECT_EQ(GetValue(HKEY_LOCAL_MACHINE, dst, name),
                      GetValue(HKEY_CURRENT_USER, src, name))
                << Narrow(name).substr(0, 10);
        EXPECT_EQ(GetDword(HKEY_LOCAL_MACHINE, dst + u"\\" + longestKey, u"Inside"), 3u);
        EXPECT_EQ(KeyClass(HKEY_LOCAL_MACHINE, dst + u"\\" + longestKey), longClass);
        EXPECT_EQ(KeyClass(HKEY_LOCAL_MACHINE, dst + u"\\Longer"), longerClass);
        EXPECT_EQ(KeyClass(HKEY_LOCAL_MACHINE, dst + u"\\Zlast"), u"short");
    });
}

TEST_F(SwitcherTest, EntriesAreFoundByTheirRootPrefix) {
    struct Row {
        std::u16string entry;
        HKEY root; // where the branch lives
        bool copied;
    };
    // Only HKCU, HKLM, HKCR and HKUS name a root, in any letter case and followed by a backslash.
    // The full root name, a missing prefix, a space before the backslash, forward slashes, a bare
    // prefix and an empty entry all copy nothing.
    const Row rows[] = {
        {u"HKCU\\Software\\T", HKEY_CURRENT_USER, true},
        {u"hkcu\\Software\\T", HKEY_CURRENT_USER, true},
        {u"HkCu\\Software\\T", HKEY_CURRENT_USER, true},
        {u"HKLM\\Software\\T", HKEY_LOCAL_MACHINE, true},
        {u"HKCR\\Software\\T", HKEY_CLASSES_ROOT, true},
        {u"hkus\\Software\\T", HKEY_USERS, true},
        {u"HKEY_CURRENT_USER\\Software\\T", HKEY_CURRENT_USER, false},
        {u"\\Software\\T", HKEY_CURRENT_USER, false},
        {u"HKCU \\Software\\T", HKEY_CURRENT_USER, false},
        {u"HKCU/Software/T", HKEY_CURRENT_USER, false},
        {u"HKCU", HKEY_CURRENT_USER, false},
        {u"", HKEY_CURRENT_USER, false},
    };
    runInProcess([&] {
        InitProfileStore();
        for (const auto& row : rows) {
            SCOPED_TRACE(Narrow(row.entry));
            // The backup is cleared for each row, so the result comes only from that row's entry.
            DeleteKey(HKEY_LOCAL_MACHINE, kDAdev);
            SetDword(row.root, u"\\Software\\T", u"Live", 1);
            SwapBranches(row.entry, u"DAdev", true);
            // The copy lands at the key path without its root, so every root's branch maps to the
            // same place in the backup.
            EXPECT_EQ(GetDword(HKEY_LOCAL_MACHINE, kDAdev + u"\\Software\\T", u"Live"),
                      row.copied ? std::optional<DWORD>(1) : std::nullopt);
            DeleteKey(row.root, u"\\Software\\T");
        }
    });
}

// A branch that is a whole root, or that holds the backups or lies among them, would be copied
// into its own output without end: such an entry is skipped like an unknown prefix, and the
// entries after it are swapped as usual.
TEST_F(SwitcherTest, EntriesThatWouldCopyIntoThemselvesAreSkipped) {
    // The rows name a whole root, the backup key, its ancestors or keys inside it. They vary
    // letter case and add doubled or trailing backslashes, which must still be recognised.
    const std::u16string rows[] = {
        u"HKLM\\",
        u"HKCU\\",
        u"HKLM\\\\",
        u"HKLM\\Software",
        u"HKLM\\Software\\",
        u"hklm\\software\\yq",
        u"HKLM\\Software\\Yq\\VGA",
        u"HKLM\\SOFTWARE\\YQ\\VGA\\REGISTRY",
        u"HKLM\\Software\\Yq\\VGA\\Registry\\DAdev",
        u"HKLM\\Software\\Yq\\VGA\\Registry\\yqVGA\\Software\\Game",
        u"HKLM\\Software\\\\Yq\\VGA",
    };
    runInProcess([&] {
        InitProfileStore();
        for (const auto& entry : rows) {
            SCOPED_TRACE(Narrow(entry));
            // The backups are rebuilt for every row with a Marker subkey in each, so any copy into
            // them shows up as an extra subkey.
            DeleteKey(HKEY_LOCAL_MACHINE, kBackups);
            SetString(HKEY_LOCAL_MACHINE, kDAdev + u"\\Marker", u"Kept", u"yes");
            SetString(HKEY_LOCAL_MACHINE, kYqVGA + u"\\Marker", u"Kept", u"yes");
            SetString(HKEY_CURRENT_USER, kLive, u"Name", u"live");
            // The bad entry comes first, so the test also shows that the HKCU entry after it is
            // still swapped.
            const std::u16string list = entry + u";HKCU" + kLive;

            // A save and a restore both run, since either direction could copy into the backups.
            SwapBranches(list, u"DAdev", true);
            SwapBranches(list, u"yqVGA", false);

            // DAdev holds only its marker and the Software subtree saved for the good entry.
            EXPECT_EQ(SubKeyNames(HKEY_LOCAL_MACHINE, kDAdev),
                      (std::vector<std::u16string>{u"Marker", u"Software"}));
            EXPECT_EQ(SubKeyNames(HKEY_LOCAL_MACHINE, kYqVGA),
                      std::vector<std::u16string>{u"Marker"});
            EXPECT_EQ(GetString(HKEY_LOCAL_MACHINE, kDAdev + kLive, u"Name"), u"live");
            // No third backup or stray key appears beside the two.
            EXPECT_EQ(SubKeyNames(HKEY_LOCAL_MACHINE, kBackups),
                      (std::vector<std::u16string>{u"DAdev", u"yqVGA"}));
        }
    });
}

// Fonts sits beside Registry, and YqX only shares a name prefix with Yq. Neither is among the
// backups, so both are saved like any other branch.
TEST_F(SwitcherTest, BranchesNextToTheBackupsAreSwapped) {
    runInProcess([&] {
        InitProfileStore();
        SetDword(HKEY_LOCAL_MACHINE, u"\\Software\\YqX", u"Near", 1);
        SwapBranches(u"HKLM\\Software\\Yq\\VGA\\Fonts;HKLM\\Software\\YqX", u"DAdev", true);
        // The test never writes this 900, so the check shows that the Fonts branch already in the
        // store was copied.
        EXPECT_EQ(
            GetDword(HKEY_LOCAL_MACHINE, kDAdev + u"\\Software\\Yq\\VGA\\Fonts", u"SystemFontSE"),
            900u);
        EXPECT_EQ(GetDword(HKEY_LOCAL_MACHINE, kDAdev + u"\\Software\\YqX", u"Near"), 1u);
    });
}

// The same key path under two roots shares one backup: the later entry's branch wins.
TEST_F(SwitcherTest, SameKeyPathUnderTwoRootsSharesOneBackup) {
    runInProcess([&] {
        InitProfileStore();
        SetString(HKEY_CURRENT_USER, u"\\Software\\Shared", u"From", u"user");
        SetString(HKEY_LOCAL_MACHINE, u"\\Software\\Shared", u"From", u"machine");
        SetString(HKEY_CURRENT_USER, u"\\Software\\Shared", u"OnlyUser", u"u");
        SwapBranches(u"HKCU\\Software\\Shared;HKLM\\Software\\Shared", u"DAdev", true);
        EXPECT_EQ(GetString(HKEY_LOCAL_MACHINE, kDAdev + u"\\Software\\Shared", u"From"),
                  u"machine");
        // The later HKLM save replaced the backup instead of merging into it, so the value found
        // only under HKCU is gone.
        EXPECT_EQ(GetValue(HKEY_LOCAL_MACHINE, kDAdev + u"\\Software\\Shared", u"OnlyUser"),
                  std::nullopt);
    });
}

} // namespace
} // namespace switcher_test
