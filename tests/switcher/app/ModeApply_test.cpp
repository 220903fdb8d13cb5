/*
 * Tests for ApplyMode. It writes one mode's profile values from the store under Software\Yq\VGA
 * into the system keys for display, fonts, menus, scroll bars and rotation, and when asked it also
 * swaps the listed registry branches and files. WriteProfiles gives each mode distinct numbers and
 * MarkSystem sets every target value to kUntouched. ExpectSystem then reads them all back, so each
 * row shows both what was written and what was left alone.
 */
#include "switcher/app/ModeApply.h"

#include "switcher/app/ProfileStore.h"
#include "tests/switcher/app/SwitcherTest.h"

namespace switcher_test {
namespace {

const std::u16string kFonts = u"\\Software\\Yq\\VGA\\Fonts";
const std::u16string kMisc = u"\\Software\\Yq\\VGA\\Misc";
const std::u16string kSip = u"\\ControlPanel\\Sip";
const std::u16string kToday = u"\\Software\\Microsoft\\Today";
const std::u16string kGpe = u"\\Drivers\\Display\\GPE";
const std::u16string kSysFnt = u"\\System\\GDI\\SysFnt";
const std::u16string kBarFnt = u"\\System\\GWE\\Menu\\BarFnt";
const std::u16string kPopFnt = u"\\System\\GWE\\Menu\\PopFnt";
const std::u16string kGwe = u"\\System\\GWE";
const std::u16string kRotation = u"\\System\\GDI\\ROTATION";

// No profile value equals this marker. Read turns a missing value into 0xDEAD, so a deleted value
// stays distinct from an untouched one.
constexpr DWORD kUntouched = 0x5A5A;

// What the system keys hold after ApplyMode; kUntouched marks a value that was not written.
struct System {
    // dpi stands for both Today DPI values, logical for both LogicalPixels values, and menuHt and
    // menuWt for the bar and pop-up fonts alike.
    DWORD menuBar, dpi, logical, sysHt, sysWt, menuHt, menuWt, cxV, cyH, thumb, angle;
};

// Distinct profile numbers per mode, so that a value taken from the wrong mode shows.
void WriteProfiles() {
    InitProfileStore();
    // Only font sizes and scroll bar sizes are written here; bold flags, QVGATheme and Rotation
    // come from InitProfileStore or from each test.
    const Dword values[] = {
        {u"SystemFontSE", 901}, {u"SystemFontYQ", 1351}, {u"MenuFontSE", 801},
        {u"MenuFontYQ", 1201},  {u"cxVScrlSE", 11},      {u"cxVScrlYQ", 21},
        {u"cyHScrlSE", 12},     {u"cyHScrlYQ", 22},      {u"MinThumbSE", 14},
        {u"MinThumbYQ", 24},
    };
    for (const auto& item : values)
        SetDword(HKEY_LOCAL_MACHINE, kFonts, item.name, item.value);
}

// Every system value set to kUntouched, so that what ApplyMode writes shows.
void MarkSystem() {
    for (auto [root, key, name] :
         std::initializer_list<std::tuple<HKEY, std::u16string, const char16_t*>>{
             {HKEY_CURRENT_USER, kSip, u"MenuBarHeight"},
             {HKEY_CURRENT_USER, kToday, u"DPI"},
             {HKEY_CURRENT_USER, kToday, u"WatermarkDPI"},
             {HKEY_LOCAL_MACHINE, kGpe, u"LogicalPixelsX"},
             {HKEY_LOCAL_MACHINE, kGpe, u"LogicalPixelsY"},
             {HKEY_LOCAL_MACHINE, kSysFnt, u"Ht"},
             {HKEY_LOCAL_MACHINE, kSysFnt, u"Wt"},
             {HKEY_LOCAL_MACHINE, kBarFnt, u"Ht"},
             {HKEY_LOCAL_MACHINE, kBarFnt, u"Wt"},
             {HKEY_LOCAL_MACHINE, kPopFnt, u"Ht"},
             {HKEY_LOCAL_MACHINE, kPopFnt, u"Wt"},
             {HKEY_LOCAL_MACHINE, kGwe, u"cxVScr"},
             {HKEY_LOCAL_MACHINE, kGwe, u"cyHScr"},
             {HKEY_LOCAL_MACHINE, kGwe, u"cyThMin"},
             {HKEY_LOCAL_MACHINE, kRotation, u"Angle"},
         })
        SetDword(root, key, name, kUntouched);
}

DWORD Read(HKEY root, const std::u16string& key, const char16_t* name) {
    return GetDword(root, key, name).value_or(0xDEAD);
}

void ExpectSystem(const System& want) {
    EXPECT_EQ(Read(HKEY_CURRENT_USER, kSip, u"MenuBarHeight"), want.menuBar);
    EXPECT_EQ(Read(HKEY_CURRENT_USER, kToday, u"DPI"), want.dpi);
    EXPECT_EQ(Read(HKEY_CURRENT_USER, kToday, u"WatermarkDPI"), want.dpi);
    EXPECT_EQ(Read(HKEY_LOCAL_MACHINE, kGpe, u"LogicalPixelsX"), want.logical);
    EXPECT_EQ(Read(HKEY_LOCAL_MACHINE, kGpe, u"LogicalPixelsY"), want.logical);
    EXPECT_EQ(Read(HKEY_LOCAL_MACHINE, kSysFnt, u"Ht"), want.sysHt);
    EXPECT_EQ(Read(HKEY_LOCAL_MACHINE, kSysFnt, u"Wt"), want.sysWt);
    // The menu bar and pop-up menus always get the same font.
    for (const auto& key : {kBarFnt, kPopFnt}) {
        EXPECT_EQ(Read(HKEY_LOCAL_MACHINE, key, u"Ht"), want.menuHt) << Narrow(key);
        EXPECT_EQ(Read(HKEY_LOCAL_MACHINE, key, u"Wt"), want.menuWt) << Narrow(key);
    }
    EXPECT_EQ(Read(HKEY_LOCAL_MACHINE, kGwe, u"cxVScr"), want.cxV);
    EXPECT_EQ(Read(HKEY_LOCAL_MACHINE, kGwe, u"cyHScr"), want.cyH);
    EXPECT_EQ(Read(HKEY_LOCAL_MACHINE, kGwe, u"cyThMin"), want.thumb);
    EXPECT_EQ(Read(HKEY_LOCAL_MACHINE, kRotation, u"Angle"), want.angle);
}

TEST_F(SwitcherTest, ApplyModeWritesTheTargetProfile) {
    struct Row {
        Mode target;
        DWORD qvgaTheme, rotation, sysBold, barBold;
        System want;
    };
    constexpr DWORD U = kUntouched;
    // Rotation 0, 1, 2 and 3 give angles 0, 90, 270 and 180, and any other number leaves Angle
    // untouched. A non-zero QVGATheme halves the Today DPI (96 to 48 in YQ, 192 to 96 in SE) while
    // LogicalPixels stays. Any non-zero bold flag, such as 5 or 2, gives weight 700 and zero gives
    // 400.
    const Row rows[] = {
        {Mode::YQ, 0, 0, 0, 1, {26, 96, 96, 1351, 400, 1201, 700, 21, 22, 24, 0}},
        {Mode::YQ, 1, 2, 1, 0, {26, 48, 96, 1351, 700, 1201, 400, 21, 22, 24, 270}},
        {Mode::YQ, 7, 3, 0, 0, {26, 48, 96, 1351, 400, 1201, 400, 21, 22, 24, 180}},
        {Mode::YQ, 0, 1, 0, 1, {26, 96, 96, 1351, 400, 1201, 700, 21, 22, 24, 90}},
        {Mode::SE, 0, 1, 5, 1, {52, 192, 192, 901, 700, 801, 700, 11, 12, 14, 90}},
        {Mode::SE, 1, 0xFFFFFFFF, 0, 0, {52, 96, 192, 901, 400, 801, 400, 11, 12, 14, U}},
        {Mode::SE, 0, 4, 0, 2, {52, 192, 192, 901, 400, 801, 700, 11, 12, 14, U}},
        {Mode::SE, 0, 3, 0, 0, {52, 192, 192, 901, 400, 801, 400, 11, 12, 14, 180}},
    };
    runInProcess([&] {
        WriteProfiles();
        for (const auto& row : rows) {
            const std::u16string suffix = ModeSuffix(row.target);
            const std::u16string other = ModeSuffix(OtherMode(row.target));
            SCOPED_TRACE(Narrow(suffix) + " theme " + std::to_string(row.qvgaTheme) + " rotation " +
                         std::to_string(row.rotation));
            // Marking before each row makes a value the row leaves alone show as kUntouched rather
            // than the previous row's result.
            MarkSystem();
            SetDword(HKEY_LOCAL_MACHINE, kMisc, u"QVGATheme", row.qvgaTheme);
            SetDword(HKEY_LOCAL_MACHINE, kMisc, u"Rotation" + suffix, row.rotation);
            SetDword(HKEY_LOCAL_MACHINE, kFonts, u"SysBold" + suffix, row.sysBold);
            SetDword(HKEY_LOCAL_MACHINE, kFonts, u"BarBold" + suffix, row.barBold);
            // The other mode's settings must not leak in.
            SetDword(HKEY_LOCAL_MACHINE, kMisc, u"Rotation" + other, 2);
            // !row.sysBold gives the opposite flag, so reading the wrong mode's bold flag would
            // swap 400 and 700.
            SetDword(HKEY_LOCAL_MACHINE, kFonts, u"SysBold" + other, !row.sysBold);
            SetDword(HKEY_LOCAL_MACHINE, kFonts, u"BarBold" + other, !row.barBold);

            // false applies only the profile values and swaps no branch or file.
            ApplyMode(row.target, false);
            ExpectSystem(row.want);
        }
    });
}

// A system key that does not exist is not created; every other key still gets its values.
TEST_F(SwitcherTest, ApplyModeNeverCreatesSystemKeys) {
    struct Row {
        HKEY root;
        std::u16string key;
    };
    // Each row deletes one system key; the loop below reads one value from every key and skips the
    // deleted one.
    const Row rows[] = {
        {HKEY_LOCAL_MACHINE, kPopFnt}, {HKEY_CURRENT_USER, kSip},       {HKEY_CURRENT_USER, kToday},
        {HKEY_LOCAL_MACHINE, kGpe},    {HKEY_LOCAL_MACHINE, kRotation},
    };
    runInProcess([&] {
        WriteProfiles();
        // RotationYQ 1 makes Angle 90, so a missing ROTATION key would show.
        SetDword(HKEY_LOCAL_MACHINE, kMisc, u"RotationYQ", 1);
        for (const auto& row : rows) {
            SCOPED_TRACE(Narrow(row.key));
            MarkSystem();
            DeleteKey(row.root, row.key);
            ApplyMode(Mode::YQ, false);
            EXPECT_FALSE(KeyExists(row.root, row.key));
            // These are the YQ results for theme 0 and rotation 1; the weights 400 and 700 come
            // from the bold flags the store starts with.
            const System all{26, 96, 96, 1351, 400, 1201, 700, 21, 22, 24, 90};
            for (auto [root, key, name, value] :
                 std::initializer_list<std::tuple<HKEY, std::u16string, const char16_t*, DWORD>>{
                     {HKEY_CURRENT_USER, kSip, u"MenuBarHeight", all.menuBar},
                     {HKEY_CURRENT_USER, kToday, u"WatermarkDPI", all.dpi},
                     {HKEY_LOCAL_MACHINE, kGpe, u"LogicalPixelsY", all.logical},
                     {HKEY_LOCAL_MACHINE, kSysFnt, u"Wt", all.sysWt},
                     {HKEY_LOCAL_MACHINE, kBarFnt, u"Ht", all.menuHt},
                     {HKEY_LOCAL_MACHINE, kPopFnt, u"Wt", all.menuWt},
                     {HKEY_LOCAL_MACHINE, kGwe, u"cyThMin", all.thumb},
                     {HKEY_LOCAL_MACHINE, kRotation, u"Angle", all.angle},
                 }) {
                if (root == row.root && key == row.key)
                    continue;
                EXPECT_EQ(Read(root, key, name), value) << Narrow(key) << " " << Narrow(name);
            }
        }
    });
}

// A profile value that cannot be read leaves the system value it feeds as it was.
TEST_F(SwitcherTest, ApplyModeSkipsWhatAMissingProfileValueFeeds) {
    constexpr DWORD U = kUntouched;
    struct Row {
        std::u16string key, name;
        System want;
    };
    // Each row removes one profile value, or with an empty name the whole Fonts key, and expects
    // only the fields that value feeds to stay kUntouched. A missing QVGATheme leaves the Today
    // DPI but not LogicalPixels, and menuBar, LogicalPixels and Angle do not depend on Fonts.
    const Row rows[] = {
        {kFonts, u"SystemFontYQ", {26, 96, 96, U, 400, 1201, 700, 21, 22, 24, 0}},
        {kFonts, u"SysBoldYQ", {26, 96, 96, 1351, U, 1201, 700, 21, 22, 24, 0}},
        {kFonts, u"MenuFontYQ", {26, 96, 96, 1351, 400, U, 700, 21, 22, 24, 0}},
        {kFonts, u"BarBoldYQ", {26, 96, 96, 1351, 400, 1201, U, 21, 22, 24, 0}},
        {kFonts, u"MinThumbYQ", {26, 96, 96, 1351, 400, 1201, 700, 21, 22, U, 0}},
        {kMisc, u"QVGATheme", {26, U, 96, 1351, 400, 1201, 700, 21, 22, 24, 0}},
        {kMisc, u"RotationYQ", {26, 96, 96, 1351, 400, 1201, 700, 21, 22, 24, U}},
        {kFonts, u"", {26, 96, 96, U, U, U, U, U, U, U, 0}}, // the whole Fonts key
    };
    runInProcess([&] {
        for (const auto& row : rows) {
            SCOPED_TRACE(Narrow(row.key) + " " + Narrow(row.name));
            // The whole store is deleted and rebuilt for every row, since the row before removed
            // part of it.
            DeleteKey(HKEY_LOCAL_MACHINE, u"\\Software\\Yq");
            WriteProfiles();
            MarkSystem();
            if (row.name.empty())
                DeleteKey(HKEY_LOCAL_MACHINE, row.key);
            else
                DeleteValue(HKEY_LOCAL_MACHINE, row.key, row.name);
            ApplyMode(Mode::YQ, false);
            ExpectSystem(row.want);
            // A deleted profile key is not recreated, while deleting a single value keeps its key.
            EXPECT_EQ(KeyExists(HKEY_LOCAL_MACHINE, row.key), !row.name.empty());
        }
    });
}

} // namespace
} // namespace switcher_test

namespace switcher_test {
namespace {

const std::u16string kBranch = u"\\Software\\SwapMe";
const std::u16string kBackups = u"\\Software\\Yq\\VGA\\Registry";
const std::u16string kFile = u"\\Windows\\swapme.dat";

// A store whose lists name one branch and one file, each with a backup of YQ mode waiting.
void PrepareSwap() {
    WriteProfiles();
    // BranchesArray under the backups key and FilesArray under Files are the lists that a swapping
    // ApplyMode reads.
    SetString(HKEY_LOCAL_MACHINE, kBackups, u"BranchesArray", u"HKCU" + kBranch);
    SetString(HKEY_LOCAL_MACHINE, u"\\Software\\Yq\\VGA\\Files", u"FilesArray", kFile);
    SetString(HKEY_CURRENT_USER, kBranch, u"Layout", u"se");
    // The YQ backup of the branch sits at the branch's own key path under yqVGA.
    SetString(HKEY_LOCAL_MACHINE, kBackups + u"\\yqVGA" + kBranch, u"Layout", u"yq");
    WriteFileText(kFile, "se file");
    WriteFileText(kFile + u".~YQ", "yq file");
}

TEST_F(SwitcherTest, ApplyModeWithoutSwapReadsNoList) {
    runInProcess([&] {
        PrepareSwap();
        ApplyMode(Mode::YQ, false);
        EXPECT_EQ(GetString(HKEY_CURRENT_USER, kBranch, u"Layout"), u"se");
        // Nothing was saved: no DAdev backup exists and the file gained no SE backup, yet the
        // profile values were still written.
        EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kBackups + u"\\DAdev"));
        EXPECT_EQ(ReadFileText(kFile), "se file");
        EXPECT_FALSE(FileExists(kFile + u".~SE"));
        EXPECT_EQ(Read(HKEY_CURRENT_USER, kSip, u"MenuBarHeight"), 26u);
    });
}

TEST_F(SwitcherTest, SwitchesBackAndForthSwapBranchesAndFiles) {
    runInProcess([&] {
        PrepareSwap();
        // The branch lists a key that the mode application rewrites before the swap.
        SetString(HKEY_LOCAL_MACHINE, kBackups, u"BranchesArray",
                  u"HKCU" + kBranch + u";HKCU" + kSip);

        ApplyMode(Mode::YQ, true);
        EXPECT_EQ(GetString(HKEY_CURRENT_USER, kBranch, u"Layout"), u"yq");
        EXPECT_EQ(GetString(HKEY_LOCAL_MACHINE, kBackups + u"\\DAdev" + kBranch, u"Layout"), u"se");
        // 26 is YQ mode's menu bar height, so SE mode's Sip backup was taken after ApplyMode had
        // rewritten the value, not before.
        EXPECT_EQ(Read(HKEY_LOCAL_MACHINE, kBackups + u"\\DAdev" + kSip, u"MenuBarHeight"), 26u);
        EXPECT_EQ(ReadFileText(kFile), "yq file");
        EXPECT_EQ(ReadFileText(kFile + u".~SE"), "se file");

        // Changes made in YQ mode must end up in the YQ backups on the way back.
        SetString(HKEY_CURRENT_USER, kBranch, u"Layout", u"yq changed");
        WriteFileText(kFile, "yq file changed");
        // Switching back saves into yqVGA and .~YQ, then restores from DAdev and .~SE.
        ApplyMode(Mode::SE, true);
        EXPECT_EQ(GetString(HKEY_CURRENT_USER, kBranch, u"Layout"), u"se");
        EXPECT_EQ(GetString(HKEY_LOCAL_MACHINE, kBackups + u"\\yqVGA" + kBranch, u"Layout"),
                  u"yq changed");
        EXPECT_EQ(ReadFileText(kFile), "se file");
        EXPECT_EQ(ReadFileText(kFile + u".~YQ"), "yq file changed");
        // Restoring SE mode's Sip branch brought back its 26 saved after the rewrite; the
        // order of writes then swap is what the user gets.
        EXPECT_EQ(Read(HKEY_CURRENT_USER, kSip, u"MenuBarHeight"), 26u);
    });
}

} // namespace
} // namespace switcher_test
