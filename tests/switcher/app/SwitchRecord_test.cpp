#include "switcher/app/SwitchRecord.h"

#include "switcher/app/ModeApply.h"
#include "switcher/app/ProfileStore.h"
#include "tests/switcher/app/SwitcherTest.h"

namespace switcher_test {
namespace {

const std::u16string kFile = u"\\Windows\\claunch.dat";
const std::u16string kSE = kFile + u".~SE";
const std::u16string kYQ = kFile + u".~YQ";
const std::u16string kBranch = u"\\Software\\Game";
const std::u16string kBackupSE = u"\\Software\\Yq\\VGA\\Registry\\DAdev\\Software\\Game";
const std::u16string kBackupYQ = u"\\Software\\Yq\\VGA\\Registry\\yqVGA\\Software\\Game";

// The step a record holds when the exchange of the only listed file has done n of its steps.
constexpr DWORD FileStep(DWORD n) {
    return 2 + n;
}

void ListOneBranchAndOneFile() {
    InitProfileStore();
    SetString(HKEY_LOCAL_MACHINE, u"\\Software\\Yq\\VGA\\Registry", u"BranchesArray",
              u"HKCU\\Software\\Game");
    SetString(HKEY_LOCAL_MACHINE, u"\\Software\\Yq\\VGA\\Files", u"FilesArray", kFile);
}

void SetFile(const std::u16string& path, const std::optional<std::string>& content) {
    DeleteFileW(path.c_str());
    if (content)
        WriteFileText(path, *content);
}

// A switch from YQ mode to SE mode cut short with the listed file in each state it passes
// through, the record saying how far it had come: the next start finishes it as if it had
// never stopped. The file starts as the YQ version "Y", its SE backup "S", an old YQ backup.
TEST_F(SwitcherTest, ASwitchCutShortAnywhereInTheFileExchangeIsFinishedByTheNextStart) {
    const struct {
        const char* state;
        DWORD step;
        std::optional<std::string> file, yq;
    } cases[] = {
        {"nothing done", FileStep(0), "Y", "old"},
        {"old backup deleted, not yet recorded", FileStep(0), "Y", std::nullopt},
        {"old backup deleted", FileStep(1), "Y", std::nullopt},
        {"renamed, not yet recorded", FileStep(1), std::nullopt, "Y"},
        {"renamed", FileStep(2), std::nullopt, "Y"},
        {"copied, not yet recorded", FileStep(2), "S", "Y"},
    };
    runInProcess([&] {
        ListOneBranchAndOneFile();
        // The system writes come before the swap: done by the time the files are exchanged.
        SetDword(HKEY_CURRENT_USER, u"\\ControlPanel\\Sip", u"MenuBarHeight", 52);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.state);
            SetFile(kFile, c.file);
            SetFile(kYQ, c.yq);
            SetFile(kSE, "S");
            WriteSwitchRecord({Mode::SE, true, c.step});
            CompleteInterruptedSwitch();
            EXPECT_EQ(ReadFileText(kFile), "S");
            EXPECT_EQ(ReadFileText(kSE), "S");
            EXPECT_EQ(ReadFileText(kYQ), "Y");
            EXPECT_FALSE(ReadSwitchRecord());
        }
    });
}

TEST_F(SwitcherTest, ASwitchCutShortInTheBranchSwapIsFinishedByTheNextStart) {
    runInProcess([&] {
        ListOneBranchAndOneFile();
        // Cut short while saving: the YQ backup holds part of the live branch.
        SetString(HKEY_CURRENT_USER, kBranch, u"a", u"Y-a");
        SetString(HKEY_CURRENT_USER, kBranch, u"b", u"Y-b");
        SetString(HKEY_LOCAL_MACHINE, kBackupYQ, u"a", u"Y-a");
        SetString(HKEY_LOCAL_MACHINE, kBackupSE, u"a", u"S-a");
        SetString(HKEY_LOCAL_MACHINE, kBackupSE, u"b", u"S-b");
        WriteSwitchRecord({Mode::SE, true, 0});
        CompleteInterruptedSwitch();
        for (const char16_t* name : {u"a", u"b"}) {
            const std::u16string n(name);
            EXPECT_EQ(GetString(HKEY_CURRENT_USER, kBranch, n), u"S-" + n);
            EXPECT_EQ(GetString(HKEY_LOCAL_MACHINE, kBackupYQ, n), u"Y-" + n);
        }
        EXPECT_FALSE(ReadSwitchRecord());

        // Cut short while restoring (to YQ mode now): the live branch is half the YQ version;
        // the SE backup, already saved, is not saved again over it.
        SetString(HKEY_LOCAL_MACHINE, kBackupSE, u"a", u"S-a");
        SetString(HKEY_LOCAL_MACHINE, kBackupSE, u"b", u"S-b");
        SetString(HKEY_CURRENT_USER, kBranch, u"a", u"Y-a");
        SetDword(HKEY_CURRENT_USER, u"\\ControlPanel\\Sip", u"MenuBarHeight", 26);
        WriteSwitchRecord({Mode::YQ, true, 1});
        CompleteInterruptedSwitch();
        EXPECT_EQ(GetString(HKEY_CURRENT_USER, kBranch, u"b"), u"Y-b");
        EXPECT_EQ(GetString(HKEY_LOCAL_MACHINE, kBackupSE, u"a"), u"S-a");
        EXPECT_EQ(GetString(HKEY_LOCAL_MACHINE, kBackupSE, u"b"), u"S-b");
        EXPECT_EQ(GetDword(HKEY_CURRENT_USER, u"\\ControlPanel\\Sip", u"MenuBarHeight"), 26u);
    });
}

TEST_F(SwitcherTest, ACompleteSwitchLeavesNoRecordAndAStartWithoutOneChangesNothing) {
    runInProcess([&] {
        ListOneBranchAndOneFile();
        WriteFileText(kFile, "S");
        ApplyMode(Mode::YQ, true);
        EXPECT_FALSE(ReadSwitchRecord());
        EXPECT_EQ(ReadFileText(kSE), "S");
        WriteFileText(kFile, "Y");
        CompleteInterruptedSwitch();
        EXPECT_EQ(ReadFileText(kFile), "Y");
        EXPECT_EQ(GetDword(HKEY_CURRENT_USER, u"\\ControlPanel\\Sip", u"MenuBarHeight"), 26u);
    });
}

} // namespace
} // namespace switcher_test
