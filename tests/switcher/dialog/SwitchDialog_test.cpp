// YqVGA.exe's main dialog, run from the ROM image and driven with taps and keys: the mode it
// shows, the command line, switching and re-applying with a reset that works or fails, and
// leaving without touching the system registry.

#include <cstring>

#include "device/controls/CommandBar.h"
#include "device/window/DialogTemplate.h"
#include "device/window/WindowSystem.h"
#include "switcher/res/resource.h"
#include "tests/switcher/app/SwitcherTest.h"
#include "tests/switcher/dialog/SwitchProgram.h"

namespace switcher_dialog_test {
namespace {

using device::ProcessWait;
using switcher_test::ReadFileText;
using switcher_test::WriteFileText;

// Fixture for the dialog tests on a device whose soft reset goes through; the driver is
// constructed with the fixture itself.
class SwitchDialogTest : public testing_support::DeviceTest {
protected:
    SwitchProgram program{*this};

    // Runs the program to its dialog and leaves it with Cancel; fails on anything else.
    void cancelAtOnce() {
        std::uint32_t pid = program.start();
        ASSERT_TRUE(program.waitDialog());
        ASSERT_TRUE(program.tap(IDC_CANCELBTN));
        // -100 is never a normal exit code here, so if finish leaves the code unwritten the check
        // against 0 fails rather than passing by chance.
        std::int32_t code = -100;
        ASSERT_EQ(program.finish(pid, code), ProcessWait::Exited);
        ASSERT_EQ(code, 0);
    }
};

// Same driver on a device whose soft reset fails. The tests below show the program then reports
// "Soft Resetting Failed :(" in a message box and keeps its dialog open.
class SwitchDialogResetFailsTest : public testing_support::ResetFailsDeviceTest {
protected:
    SwitchProgram program{*this};
};

// The only file the tests list in the profile store. A switch keeps copies of it beside it, with
// the .~SE and .~YQ suffixes.
const std::u16string kFile = u"\\Windows\\claunch.dat";

// Makes kFile the whole FilesArray list, so a switch or an apply has exactly this one file to copy
// around.
void ListTheFile() {
    switcher_test::SetString(HKEY_LOCAL_MACHINE, u"\\Software\\Yq\\VGA\\Files", u"FilesArray",
                             kFile);
}

// The wanted contents of kFile and of its .~SE and .~YQ copies; nullopt means the file must not
// exist.
struct Files {
    std::optional<std::string> file, se, yq;
};

void ExpectFiles(const Files& want) {
    EXPECT_EQ(ReadFileText(kFile), want.file);
    EXPECT_EQ(ReadFileText(kFile + u".~SE"), want.se);
    EXPECT_EQ(ReadFileText(kFile + u".~YQ"), want.yq);
}

TEST_F(SwitchDialogTest, TemplateAndResourcesAreTheProgramsOwn) {
    // Loads the program image as a library inside a device process, so its dialog template, icon
    // group and CEUX resource can be read straight from the image.
    runInProcess([] {
        HMODULE module = LoadLibraryW(kProgram);
        ASSERT_TRUE(module);
        HRSRC info = FindResourceW(module, MAKEINTRESOURCEW(IDD_YQVGA_DIALOG), RT_DIALOG);
        ASSERT_TRUE(info);
        auto parsed = device::DialogTemplate::parse(LockResource(LoadResource(module, info)),
                                                    SizeofResource(module, info));
        ASSERT_TRUE(parsed);
        EXPECT_EQ(parsed->title, u"YqVGA");
        EXPECT_EQ(parsed->faceName, u"MS Sans Serif");
        EXPECT_EQ(parsed->pointSize, 8);
        EXPECT_EQ(std::tuple(parsed->cx, parsed->cy), std::tuple(short(159), short(118)));
        EXPECT_TRUE(parsed->style & WS_POPUP);
        EXPECT_TRUE(parsed->style & WS_VISIBLE);
        EXPECT_EQ(parsed->style & WS_CAPTION, WS_CAPTION);
        EXPECT_TRUE(parsed->exStyle & WS_EX_CAPTIONOKBTN);
        struct Item {
            UINT id;
            std::u16string className, title;
            short x, y, cx, cy;
        } want[] = {
            {0xFFFF, u"Static", u"yqVGA Switcher v.0.5\nWARNING: Soft Reset will happen!", 7, 10,
             121, 18},
            {1000, u"Button", u"Switch!", 7, 97, 71, 14},
            {1001, u"Button", u"Cancel", 83, 97, 69, 14},
            {0xFFFF, u"Static", u"Changes apply after reset", 37, 85, 86, 8},
            {1017, u"Static", u"Fonts scaling factor: 1.5", 7, 28, 145, 8},
            {1003, u"Button", u"Settings...", 54, 44, 50, 14},
            {1034, u"Button", u"Apply && Reset", 54, 61, 50, 14},
        };
        ASSERT_EQ(parsed->items.size(), std::size(want));
        for (size_t i = 0; i < std::size(want); ++i) {
            SCOPED_TRACE(i);
            const auto& got = parsed->items[i];
            // Only the low 16 bits are compared, so a static item's id matches 0xFFFF however its
            // upper bits are stored.
            EXPECT_EQ(got.id & 0xFFFF, want[i].id);
            EXPECT_EQ(got.className, want[i].className);
            EXPECT_EQ(got.title, want[i].title);
            EXPECT_EQ(std::tuple(got.x, got.y, got.cx, got.cy),
                      std::tuple(want[i].x, want[i].y, want[i].cx, want[i].cy));
        }
        EXPECT_TRUE(FindResourceW(module, MAKEINTRESOURCEW(IDR_MAINFRAME), RT_GROUP_ICON));
        EXPECT_TRUE(LoadIconW(module, MAKEINTRESOURCEW(IDR_MAINFRAME)));
        // HI_RES_AWARE must be exactly one WORD holding 1. memcpy reads it without assuming the
        // resource data is aligned.
        HRSRC aware = FindResourceW(module, u"HI_RES_AWARE", u"CEUX");
        ASSERT_TRUE(aware);
        ASSERT_EQ(SizeofResource(module, aware), 2u);
        WORD value = 0;
        std::memcpy(&value, LockResource(LoadResource(module, aware)), 2);
        EXPECT_EQ(value, 1);
        FreeLibrary(module);
    });
}

TEST_F(SwitchDialogTest, ShowsTheModeItFinds) {
    // Only a MenuBarHeight of exactly 52 counts as DAdev mode. 26, the neighbouring 53, 0 and a
    // missing value all show YQvga mode with Settings disabled, and Switch! is labelled with the
    // other mode.
    struct Case {
        std::optional<DWORD> menuBarHeight; // nullopt: the value is missing
        const char16_t* modeText;
        const char16_t* switchText;
        bool settingsEnabled;
    } cases[] = {
        {52, u"You are now in DAdev mode.", u"yqVGA!", true},
        {26, u"You are now in YQvga mode. Settings are disabled.", u"DAdev!", false},
        {53, u"You are now in YQvga mode. Settings are disabled.", u"DAdev!", false},
        {0, u"You are now in YQvga mode. Settings are disabled.", u"DAdev!", false},
        {std::nullopt, u"You are now in YQvga mode. Settings are disabled.", u"DAdev!", false},
    };
    for (const auto& c : cases) {
        // A missing value is traced as -1, so each case shows up distinctly in the failure output.
        SCOPED_TRACE(c.menuBarHeight ? int(*c.menuBarHeight) : -1);
        if (c.menuBarHeight)
            SetMenuBarHeight(*c.menuBarHeight);
        else
            runInProcess([] {
                switcher_test::DeleteValue(HKEY_CURRENT_USER, u"\\ControlPanel\\Sip",
                                           u"MenuBarHeight");
            });
        std::uint32_t pid = program.start();
        HWND dialog = program.waitDialog();
        ASSERT_TRUE(dialog);
        EXPECT_EQ(program.text(IDC_INFO), c.modeText);
        EXPECT_EQ(program.text(IDC_SWITCH), c.switchText);
        EXPECT_EQ(program.enabled(IDC_SETTINGS), c.settingsEnabled);
        // Switch! and Apply & Reset are enabled in both modes; only Settings... depends on the
        // mode.
        EXPECT_TRUE(program.enabled(IDC_SWITCH));
        EXPECT_TRUE(program.enabled(IDC_APPLYRESET));
        // The Pocket PC presentation: full screen below the taskbar, OK in the title bar.
        auto s = program.automation().snapshot(dialog);
        EXPECT_TRUE(s.exStyle & WS_EX_CAPTIONOKBTN);
        // left 0, right 480 and bottom 640 check a dialog that spans the full width and reaches
        // the bottom of the screen. Its top is left unchecked.
        EXPECT_EQ(s.rect.left, 0);
        EXPECT_EQ(s.rect.right, 480);
        EXPECT_EQ(s.rect.bottom, 640);
        // Settings... opens the sheet over the dialog; its command bar's Cancel comes back.
        if (c.settingsEnabled) {
            ASSERT_TRUE(program.tap(IDC_SETTINGS));
            HWND sheet = program.waitWindow(u"Settings");
            ASSERT_TRUE(sheet);
            // The sheet's Cancel lives on its command bar rather than among the dialog's controls,
            // so its point is found through the window system and tapped by coordinates.
            auto cancel = device::CommandBar::cancelPoint(dev().windows(), sheet);
            ASSERT_TRUE(cancel);
            program.automation().tap(*cancel);
            EXPECT_EQ(program.waitDialog(), dialog);
        }
        ASSERT_TRUE(program.tap(IDC_CANCELBTN));
        std::int32_t code = -100;
        EXPECT_EQ(program.finish(pid, code), ProcessWait::Exited);
        EXPECT_EQ(code, 0);
    }
}

TEST_F(SwitchDialogTest, ResetOnTheCommandLineSwitchesBeforeTheDialogShows) {
    // The command line switches only when, after trimming spaces and tabs, it is -reset in any
    // letter case. An extra word, a prefix, a different switch character or a longer word all open
    // the dialog instead.
    struct Case {
        const char16_t* commandLine;
        bool switches;
    } cases[] = {
        {u"-reset", true},   {u"-RESET", true},      {u"  -Reset  ", true}, {u"\t-reset \t", true},
        {u"", false},        {u"-reset now", false}, {u"x-reset", false},   {u"/reset", false},
        {u"--reset", false}, {u"- reset", false},    {u"-resets", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(switcher_test::Narrow(c.commandLine));
        // A missing value counts as 0, which is not 52, so the expected switch goes to 52.
        DWORD before = MenuBarHeight().value_or(0);
        std::uint32_t pid = program.start(c.commandLine);
        std::int32_t code = -100;
        if (c.switches) {
            // A switching start never shows the dialog: its process ends in a soft reset rather
            // than an exit.
            EXPECT_EQ(program.finish(pid, code), ProcessWait::SoftReset);
            EXPECT_EQ(MenuBarHeight(), before == 52 ? 26u : 52u);
            continue;
        }
        ASSERT_TRUE(program.waitDialog());
        EXPECT_EQ(MenuBarHeight(), before);
        ASSERT_TRUE(program.tap(IDC_CANCELBTN));
        EXPECT_EQ(program.finish(pid, code), ProcessWait::Exited);
        EXPECT_EQ(code, 0);
    }
}

TEST_F(SwitchDialogTest, SwitchAndApplyResetTheDevice) {
    struct Case {
        // Switch! writes the other mode's height, so 52 and 26 swap, while Apply & Reset writes
        // the same height back. Each press resets the device once.
        int button;
        DWORD before, after;
    } cases[] = {
        {IDC_SWITCH, 52, 26},
        {IDC_SWITCH, 26, 52},
        {IDC_APPLYRESET, 52, 52},
        {IDC_APPLYRESET, 26, 26},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.button) + " from " + std::to_string(c.before));
        SetMenuBarHeight(c.before);
        // The count is read before the start, so the check proves exactly one reset per press.
        std::uint64_t resets = dev().resetCount();
        std::uint32_t pid = program.start();
        ASSERT_TRUE(program.waitDialog());
        ASSERT_TRUE(program.tap(c.button));
        std::int32_t code = -100;
        EXPECT_EQ(program.finish(pid, code), ProcessWait::SoftReset);
        EXPECT_EQ(dev().resetCount(), resets + 1);
        EXPECT_EQ(MenuBarHeight(), c.after);
    }
}

TEST_F(SwitchDialogTest, CancelAndTitleBarOkLeaveTheSystemRegistryAlone) {
    struct Case {
        const char* how;
        std::function<void(SwitchProgram&, HWND)> leave;
    } cases[] = {
        {"Cancel button", [](SwitchProgram& p, HWND) { ASSERT_TRUE(p.tap(IDC_CANCELBTN)); }},
        {"title-bar OK", [](SwitchProgram& p, HWND d) { p.automation().titleBarOk(d); }},
        {"Escape key", [](SwitchProgram& p, HWND) { p.automation().key(VK_ESCAPE, 0); }},
    };
    // The first start writes the profile store; the cases start from it.
    cancelAtOnce();
    for (DWORD mode : {52u, 26u}) {
        SetMenuBarHeight(mode);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.how) + " at " + std::to_string(mode));
            // The snapshot is taken after cancelAtOnce has created the store, and SystemRegistry
            // leaves that store out, so only system keys take part in the comparison.
            std::string before = SystemRegistry();
            std::uint32_t pid = program.start();
            HWND dialog = program.waitDialog();
            ASSERT_TRUE(dialog);
            c.leave(program, dialog);
            std::int32_t code = -100;
            EXPECT_EQ(program.finish(pid, code), ProcessWait::Exited);
            EXPECT_EQ(code, 0);
            EXPECT_EQ(SystemRegistry(), before);
        }
    }
}

TEST_F(SwitchDialogTest, KeyDownOnTheDialogItselfShowsTheKey) {
    std::uint32_t pid = program.start();
    HWND dialog = program.waitDialog();
    ASSERT_TRUE(dialog);
    // The dialog keeps its focus on a control, so a key reaches the dialog window itself
    // only when it is sent there: as a key-down with repeat count 1, scan code 0 and no flags.
    dev().windows().postMessage(dialog, WM_KEYDOWN, 'A', 1);
    std::u16string caption;
    // The program answers with a message box giving the key code, repeat count and flags. 'A'
    // arrives as 65, and the lParam of 1 as repeat count 1 with flags 0.
    EXPECT_EQ(program.takeMessage(&caption), u"nChar: 65, nRepCnt: 1, nFlags: 0");
    EXPECT_EQ(caption, u"YqVGA");
    // Once the box is dismissed, the same dialog window is back in front.
    EXPECT_EQ(program.waitDialog(), dialog);
    ASSERT_TRUE(program.tap(IDC_CANCELBTN));
    std::int32_t code = -100;
    EXPECT_EQ(program.finish(pid, code), ProcessWait::Exited);
    EXPECT_EQ(code, 0);
}

// With a reset that fails, the dialog stays: a second Switch! reads the value the first one
// wrote and swaps back; the texts keep the mode found at the start.
TEST_F(SwitchDialogResetFailsTest, SecondSwitchAfterAFailedResetSwitchesBack) {
    SetMenuBarHeight(52);
    std::uint32_t pid = program.start();
    ASSERT_TRUE(program.waitDialog());
    // The file list and files are written once the dialog is up: kFile holds S0 and .~YQ holds Y0,
    // with no .~SE yet.
    runInProcess([] {
        ListTheFile();
        WriteFileText(kFile, "S0");
        WriteFileText(kFile + u".~YQ", "Y0");
    });

    // From 52 the switch saves kFile as .~SE and brings .~YQ into kFile, giving Y0, S0, Y0. It
    // also writes 26, even though the reset then fails.
    ASSERT_TRUE(program.tap(IDC_SWITCH));
    std::u16string caption;
    EXPECT_EQ(program.takeMessage(&caption), u"Soft Resetting Failed :(");
    EXPECT_EQ(caption, u"YqVGA");
    EXPECT_EQ(MenuBarHeight(), 26u);
    runInProcess([] {
        ExpectFiles({"Y0", "S0", "Y0"});
        // Changing kFile to Y1 shows that the second switch saves the file's current content, not
        // the earlier copy.
        WriteFileText(kFile, "Y1");
    });
    ASSERT_TRUE(program.waitDialog());
    EXPECT_EQ(program.text(IDC_SWITCH), u"yqVGA!");
    EXPECT_EQ(program.text(IDC_INFO), u"You are now in DAdev mode.");

    // From the stored 26 the swap runs the other way: kFile's Y1 goes to .~YQ and .~SE's S0 comes
    // back, giving S0, S0, Y1, and 52 is written.
    ASSERT_TRUE(program.tap(IDC_SWITCH));
    EXPECT_EQ(program.takeMessage(), u"Soft Resetting Failed :(");
    EXPECT_EQ(MenuBarHeight(), 52u);
    runInProcess([] { ExpectFiles({"S0", "S0", "Y1"}); });

    ASSERT_TRUE(program.waitDialog());
    ASSERT_TRUE(program.tap(IDC_CANCELBTN));
    std::int32_t code = -100;
    EXPECT_EQ(program.finish(pid, code), ProcessWait::Exited);
    EXPECT_EQ(code, 0);
}

TEST_F(SwitchDialogResetFailsTest, ApplyAndResetNeverSwaps) {
    for (DWORD mode : {52u, 26u}) {
        SCOPED_TRACE(mode);
        SetMenuBarHeight(mode);
        std::uint32_t pid = program.start();
        ASSERT_TRUE(program.waitDialog());
        runInProcess([] {
            ListTheFile();
            WriteFileText(kFile, "F");
            // With no .~SE present, any swap would have to create one; expecting nullopt proves
            // none was made.
            DeleteFileW((kFile + u".~SE").c_str());
            WriteFileText(kFile + u".~YQ", "Y0");
        });
        // Two presses in a row check that pressing again after a failed reset still leaves the
        // height and the files as they were.
        for (int press = 0; press < 2; ++press) {
            ASSERT_TRUE(program.tap(IDC_APPLYRESET));
            EXPECT_EQ(program.takeMessage(), u"Soft Resetting Failed :(");
            EXPECT_EQ(MenuBarHeight(), mode);
            runInProcess([] { ExpectFiles({"F", std::nullopt, "Y0"}); });
            ASSERT_TRUE(program.waitDialog());
        }
        ASSERT_TRUE(program.tap(IDC_CANCELBTN));
        std::int32_t code = -100;
        EXPECT_EQ(program.finish(pid, code), ProcessWait::Exited);
    }
}

TEST_F(SwitchDialogResetFailsTest, FailedResetOnTheCommandLineOpensTheDialogOfTheOldMode) {
    SetMenuBarHeight(26);
    // Surrounding spaces still count as -reset. From 26 the switch writes 52 and reports the
    // failed reset, and only then does the dialog open.
    std::uint32_t pid = program.start(u" -Reset ");
    EXPECT_EQ(program.takeMessage(), u"Soft Resetting Failed :(");
    EXPECT_EQ(MenuBarHeight(), 52u);
    ASSERT_TRUE(program.waitDialog());
    // Although 52 is now stored, Switch! still reads DAdev! and Settings stays disabled: the
    // dialog shows the mode found before the switch.
    EXPECT_EQ(program.text(IDC_SWITCH), u"DAdev!");
    EXPECT_FALSE(program.enabled(IDC_SETTINGS));
    ASSERT_TRUE(program.tap(IDC_CANCELBTN));
    std::int32_t code = -100;
    EXPECT_EQ(program.finish(pid, code), ProcessWait::Exited);
    EXPECT_EQ(code, 0);
}

} // namespace
} // namespace switcher_dialog_test
