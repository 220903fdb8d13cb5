// aygshell's presentation calls: SHInitDialog's full screen at both DPIs and its title-bar OK,
// SHCreateMenuBar from a menu-bar record, SHFindMenuBar, SHFullScreen, SHSipPreference,
// SHGetSpecialFolderPath, and the exports a program finds by name.

#include <cstddef>
#include <cstring>
#include <fstream>
#include <iterator>

#include "device/core/Text.h"
#include "device/files/FileSystem.h"
#include "device/shell/MenuBar.h"
#include "device/shell/Taskbar.h"
#include "tests/device/controls/CommonControlsFixture.h"

namespace {

using namespace controls2_test;

// Record identifiers in shellres.dll. The tests below expect kMenuBarRecord to give a bar with one
// About button sending kAboutCommand, and kShortRecord to give a record whose count runs past its
// data.
constexpr UINT kMenuBarRecord = 106;
constexpr UINT kShortRecord = 107;
constexpr int kAboutCommand = 40002;
// The flags setupProc passes to SHInitDialog: a title-bar OK (WS_EX_CAPTIONOKBTN on the dialog),
// full-screen sizing and the input panel kept down, each checked by FullScreenTest.
constexpr DWORD kSetupFlags = SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN;

// The structure's layout as a program sees it. 36 is the cbSize a caller fills in, so the 35 in
// MenuBarFailuresLeaveNoBar is one byte short, and hwndMB sits at 28, where the new bar's handle
// is written back.
static_assert(sizeof(SHMENUBARINFO) == 36);
static_assert(offsetof(SHMENUBARINFO, hwndMB) == 28);

class ShellPresentationTest : public CommonControlsTest {
protected:
    void SetUp() override {
        CommonControlsTest::SetUp();
        std::ifstream in(std::string(POCKET_TEST_MODULES) + "/shellres.dll", std::ios::binary);
        ASSERT_TRUE(in) << "the shellres test module is not built";
        std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                        std::istreambuf_iterator<char>()};
        ASSERT_EQ(dev().files().writeFile(u"\\Windows\\shellres.dll", bytes), 0u);
    }
};

// A popup dialog with a caption and no controls, titled "Setup".
std::vector<WORD> setupTemplate() {
    // Fields in DLGTEMPLATE order: style, extended style, a control count of 0, then x, y, cx and
    // cy in dialog units.
    DLGTEMPLATE t{WS_POPUP | WS_CAPTION, 0, 0, 10, 10, 100, 80};
    // A dialog template is a stream of WORDs: the fixed header is copied in first, then the menu,
    // class and title arrays follow, each ended by a 0 word.
    std::vector<WORD> words(sizeof t / 2);
    std::memcpy(words.data(), &t, sizeof t);
    words.push_back(0); // no menu
    words.push_back(0); // the dialog class
    for (char16_t c : std::u16string_view(u"Setup"))
        words.push_back(c);
    words.push_back(0);
    return words;
}

// What the applet's dialog does: the shell's look and a menu bar, OK ends it with 42.
INT_PTR CALLBACK setupProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG: {
        // SHIDIM_FLAGS marks only dwFlags as meaningful; kSetupFlags makes the dialog fill the
        // panel below the navigation bar.
        SHINITDLGINFO info{SHIDIM_FLAGS, dialog, kSetupFlags};
        EXPECT_TRUE(SHInitDialog(&info));
        SHMENUBARINFO mb{};
        mb.cbSize = sizeof mb;
        mb.hwndParent = dialog;
        mb.nToolBarId = kMenuBarRecord;
        // lParam carries the module handle that createSetup or DialogBoxIndirectParamW passed in,
        // so the menu-bar record is read from shellres.dll.
        mb.hInstRes = HINSTANCE{static_cast<std::uint32_t>(lParam)};
        EXPECT_TRUE(SHCreateMenuBar(&mb));
        EXPECT_TRUE(mb.hwndMB);
        // FALSE tells the dialog manager not to set the default focus; the template has no
        // controls anyway.
        return FALSE;
    }
    case WM_COMMAND:
        // Every command is logged before IDOK is tested, so menu-bar taps show up in NoteLog,
        // while only IDOK, which the title-bar OK sends, ends the dialog with 42.
        NoteLog::instance().add(command(LOWORD(wParam), HIWORD(wParam)));
        if (LOWORD(wParam) == IDOK)
            EndDialog(dialog, 42);
        return TRUE;
    default:
        return FALSE;
    }
}

HWND createSetup(HMODULE module) {
    // Built once and kept for the life of the program, so every call passes the same words to
    // CreateDialogIndirectParamW.
    static const std::vector<WORD> bytes = setupTemplate();
    return CreateDialogIndirectParamW(module, reinterpret_cast<const DLGTEMPLATE*>(bytes.data()),
                                      HWND{}, setupProc, static_cast<LPARAM>(module.value));
}

// A captioned popup of the given size in dialog units at the template's (0, 0), with no
// SHInitDialog: how other programs' dialogs come.
std::vector<WORD> plainTemplate(DWORD style, short cx, short cy) {
    // x and y are 0, so any position the test sees is the dialog manager's own placement; the
    // title is the single letter P.
    DLGTEMPLATE t{WS_POPUP | WS_CAPTION | style, 0, 0, 0, 0, cx, cy};
    std::vector<WORD> words(sizeof t / 2);
    std::memcpy(words.data(), &t, sizeof t);
    words.insert(words.end(), {0, 0, u'P', 0}); // no menu, the dialog class, "P"
    return words;
}

INT_PTR CALLBACK plainProc(HWND, UINT msg, WPARAM, LPARAM) {
    // Returns TRUE only for WM_INITDIALOG, so the default focus is set; every other message is
    // left unhandled.
    return msg == WM_INITDIALOG;
}

// One display setting and where the dialog and its bar must land. The panel is 480 by 640 device
// pixels, so an unaware program at 192 DPI sees halved coordinates: {0, 26, 240, 320} is half of
// {0, 52, 480, 640}.
struct ScreenCase {
    DWORD dpi;
    DWORD menuBarHeight;
    bool hiResAware;
    RECT dialog;  // GetWindowRect in the program's pixels
    RECT menuBar; // likewise
};

class FullScreenTest : public ShellPresentationTest,
                       public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(FullScreenTest, DialogGetsThePanelBelowTheTaskbarAndTheMenuBarTheBottomStrip) {
    const ScreenCase c = GetParam();
    setDisplay(c.dpi, c.menuBarHeight);
    runInProcess([&] {
        // At 192 DPI, only the aware program gets the rectangles at full resolution.
        if (c.hiResAware)
            markHiResAware();
        HMODULE module = LoadLibraryW(u"shellres.dll");
        ASSERT_TRUE(module);
        HWND dialog = createSetup(module);
        ASSERT_TRUE(dialog);
        RECT r;
        GetWindowRect(dialog, &r);
        EXPECT_EQ(r.left, c.dialog.left);
        EXPECT_EQ(r.top, c.dialog.top);
        EXPECT_EQ(r.right, c.dialog.right);
        EXPECT_EQ(r.bottom, c.dialog.bottom);
        // The title-bar OK comes from SHIDIF_DONEBUTTON in kSetupFlags.
        EXPECT_TRUE(GetWindowLongW(dialog, GWL_EXSTYLE) & WS_EX_CAPTIONOKBTN);
        // No caption band of its own: its title and "ok" are the navigation bar's, and its
        // client area begins right below the bar.
        POINT origin{0, 0};
        ClientToScreen(dialog, &origin);
        EXPECT_EQ(origin.y, c.dialog.top);

        // The bar is owned by the dialog rather than being its child. It fills the bottom strip,
        // menuBarHeight high: at 96 DPI with 26, its top is 640 - 26 = 614.
        HWND bar = SHFindMenuBar(dialog);
        ASSERT_TRUE(bar);
        EXPECT_EQ(GetWindow(bar, GW_OWNER), dialog);
        EXPECT_TRUE(IsWindowVisible(bar));
        GetWindowRect(bar, &r);
        EXPECT_EQ(r.left, c.menuBar.left);
        EXPECT_EQ(r.top, c.menuBar.top);
        EXPECT_EQ(r.right, c.menuBar.right);
        EXPECT_EQ(r.bottom, c.menuBar.bottom);
        // The record holds one text button: no bitmap, enabled, sending kAboutCommand.
        EXPECT_EQ(SendMessageW(bar, TB_BUTTONCOUNT, 0, 0), 1);
        TBBUTTON b{};
        ASSERT_TRUE(SendMessageW(bar, TB_GETBUTTON, 0, reinterpret_cast<LPARAM>(&b)));
        EXPECT_EQ(b.idCommand, kAboutCommand);
        EXPECT_EQ(b.iBitmap, I_IMAGENONE);
        EXPECT_EQ(b.fsState, TBSTATE_ENABLED);
        auto& ws = dev().windows();
        {
            std::lock_guard lock(ws.lock());
            // SHIDIF_SIPDOWN left the input panel down.
            EXPECT_FALSE(ws.shellLocked().sipUp);
        }
        EXPECT_EQ(automation().snapshot(bar).items, std::vector<std::u16string>{u"About"});
        DestroyWindow(dialog);
        EXPECT_FALSE(IsWindow(bar)); // the bar goes with its dialog
    });
}

// Four settings: 192 DPI aware and unaware, 96 DPI with a height of 26, and 96 DPI with 0, which
// must fall back to the taskbar's 26 and give the same rectangles.
INSTANTIATE_TEST_SUITE_P(
    Dpi, FullScreenTest,
    ::testing::Values(ScreenCase{192, 52, true, {0, 52, 480, 640}, {0, 588, 480, 640}},
                      ScreenCase{192, 52, false, {0, 26, 240, 320}, {0, 294, 240, 320}},
                      ScreenCase{96, 26, false, {0, 26, 480, 640}, {0, 614, 480, 640}},
                      // No usable height in the registry: the taskbar's own at this DPI.
                      ScreenCase{96, 0, false, {0, 26, 480, 640}, {0, 614, 480, 640}}));

TEST_F(ShellPresentationTest, DialogsArePlacedInTheWorkAreaBelowTheNavigationBar) {
    for (DWORD dpi : {96u, 192u}) {
        SCOPED_TRACE(dpi);
        // Each DPI is paired with its matching menu-bar height, as in FullScreenTest.
        setDisplay(dpi, dpi == 96 ? 26 : 52);
        runInProcess([&] {
            // The taskbar's bottom, read in this program's pixels, is the top of the work area
            // that every placement below is measured from.
            HWND taskbar = FindWindowW(u"HHTaskbar", nullptr);
            ASSERT_TRUE(taskbar);
            RECT bar;
            GetWindowRect(taskbar, &bar);
            ASSERT_GT(bar.bottom, 0);
            struct Case {
                DWORD style;
                short cx, cy; // dialog units
                bool centred;
            } cases[] = {{0, 100, 80, false},
                         {DS_CENTER, 100, 80, true},
                         {DS_CENTER, 400, 600, false}}; // larger than the work area
            // The third case asks for centring but is too large for the work area, so it is
            // expected at the top of the work area, like the uncentred one.
            for (const Case& c : cases) {
                SCOPED_TRACE(c.cx);
                auto bytes = plainTemplate(c.style, c.cx, c.cy);
                HWND dialog = CreateDialogIndirectParamW(
                    HINSTANCE{}, reinterpret_cast<const DLGTEMPLATE*>(bytes.data()), HWND{},
                    plainProc, 0);
                ASSERT_TRUE(dialog);
                RECT r;
                GetWindowRect(dialog, &r);
                int screenW = GetSystemMetrics(SM_CXSCREEN),
                    screenH = GetSystemMetrics(SM_CYSCREEN);
                EXPECT_GE(r.left, 0);
                if (c.centred) {
                    // Centring uses the whole screen width but only the height below the bar. With
                    // a 480 by 640 screen, a 26-pixel bar and a 200 by 150 dialog, left is (480 -
                    // 200) / 2 = 140 and top is 26 + (640 - 26 - 150) / 2 = 258.
                    EXPECT_EQ(r.left, (screenW - (r.right - r.left)) / 2);
                    EXPECT_EQ(r.top, bar.bottom + (screenH - bar.bottom - (r.bottom - r.top)) / 2);
                } else {
                    EXPECT_EQ(r.top, bar.bottom); // its caption right below the bar
                }
                DestroyWindow(dialog);
            }
        });
    }
}

TEST_F(ShellPresentationTest, MenuBarTapReachesTheDialogAndTitleBarOkEndsIt) {
    // The dialog runs modally in its own process and the test drives it from outside by tapping;
    // the process returns DialogBoxIndirectParamW's result as its exit code.
    std::uint32_t pid = start([] {
        HMODULE module = LoadLibraryW(u"shellres.dll");
        static const std::vector<WORD> bytes = setupTemplate();
        return static_cast<int>(
            DialogBoxIndirectParamW(module, reinterpret_cast<const DLGTEMPLATE*>(bytes.data()),
                                    HWND{}, setupProc, static_cast<LPARAM>(module.value)));
    });
    HWND dialog = waitForForeground(u"Setup");
    ASSERT_TRUE(dialog);
    auto& ws = dev().windows();
    HWND bar = device::MenuBar::find(ws, dialog);
    ASSERT_TRUE(bar);
    // A tap where the bar draws kAboutCommand must reach setupProc as a WM_COMMAND, which it logs.
    auto about = device::MenuBar::buttonPoint(ws, bar, kAboutCommand);
    ASSERT_TRUE(about);
    automation().tap(*about);
    // Waiting for idle lets the tap's messages be delivered before the log is read.
    ASSERT_TRUE(automation().waitIdle(kTimeout));
    std::vector<Note> expected = {command(kAboutCommand)};
    EXPECT_EQ(NoteLog::instance().take(), expected);
    // The bar handed the foreground back to its dialog.
    EXPECT_EQ(automation().foreground(), dialog);

    // The title-bar OK sends IDOK, so EndDialog's 42 becomes the exit code, and the bar is
    // destroyed along with its dialog.
    EXPECT_TRUE(automation().titleBarOk(dialog));
    EXPECT_EQ(finish(pid), 42);
    EXPECT_FALSE(automation().snapshot(bar).exists);
}

TEST_F(ShellPresentationTest, AutomationTapsAMenuBarButtonByItsLabel) {
    std::uint32_t pid = start([] {
        HMODULE module = LoadLibraryW(u"shellres.dll");
        static const std::vector<WORD> bytes = setupTemplate();
        return static_cast<int>(
            DialogBoxIndirectParamW(module, reinterpret_cast<const DLGTEMPLATE*>(bytes.data()),
                                    HWND{}, setupProc, static_cast<LPARAM>(module.value)));
    });
    HWND dialog = waitForForeground(u"Setup");
    ASSERT_TRUE(dialog);
    // When tapMenuButton fails, found describes what it saw instead: the bar's button labels, or
    // that there is no bar.
    struct Case {
        std::u16string label;
        bool tapped;
        std::u16string found;
    } cases[] = {
        {u"About", true, u""},
        {u"&about", true, u""}, // case and the mnemonic's '&' do not matter
        {u"Help", false, u"buttons \"About\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(device::toUtf8(c.label));
        std::u16string found;
        EXPECT_EQ(automation().tapMenuButton(dialog, c.label, found), c.tapped);
        ASSERT_TRUE(automation().waitIdle(kTimeout));
        if (c.tapped) {
            std::vector<Note> expected = {command(kAboutCommand)};
            EXPECT_EQ(NoteLog::instance().take(), expected);
        } else {
            EXPECT_EQ(found, c.found);
            EXPECT_TRUE(NoteLog::instance().take().empty());
        }
    }
    // The taskbar serves no one: no bar.
    std::u16string found;
    HWND taskbar;
    {
        std::lock_guard lock(dev().windows().lock());
        taskbar = device::Taskbar::findLocked(dev().windows());
    }
    // The taskbar has no menu bar, so the failure text differs from the one for a missing label.
    EXPECT_FALSE(automation().tapMenuButton(taskbar, u"About", found));
    EXPECT_EQ(found, u"no menu bar");
    EXPECT_TRUE(automation().titleBarOk(dialog));
    EXPECT_EQ(finish(pid), 42);
}

TEST_F(ShellPresentationTest, MenuBarFailuresLeaveNoBar) {
    struct Case {
        const char* name;
        DWORD cbSize;
        bool badParent;
        UINT record;
        DWORD flags;
        DWORD error; // 0: success
    };
    // Each failing case names the error SHCreateMenuBar must leave in GetLastError. The empty-bar
    // case reads no record, so the unknown id 555 still succeeds. It must stay last: once its bar
    // exists, SHFindMenuBar(parent) is no longer null, and the failure cases check that it is.
    const Case cases[] = {
        {"record too small", 35, false, kMenuBarRecord, 0, ERROR_INVALID_PARAMETER},
        {"no such parent", 36, true, kMenuBarRecord, 0, ERROR_INVALID_WINDOW_HANDLE},
        {"no such record", 36, false, 555, 0, ERROR_RESOURCE_NAME_NOT_FOUND},
        {"record shorter than its count", 36, false, kShortRecord, 0, ERROR_INVALID_DATA},
        {"empty bar", 36, false, 555, SHCMBF_EMPTYBAR, 0},
    };
    runInProcess([&] {
        HMODULE module = LoadLibraryW(u"shellres.dll");
        ASSERT_TRUE(module);
        HWND parent = makeParent();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            SHMENUBARINFO mb{};
            mb.cbSize = c.cbSize;
            // 0x4321 is a handle the cases expect to be rejected as an invalid window.
            mb.hwndParent = c.badParent ? HWND{0x4321u} : parent;
            mb.dwFlags = c.flags;
            mb.nToolBarId = c.record;
            mb.hInstRes = module;
            // Cleared first so that an error left by an earlier call cannot satisfy the check.
            SetLastError(0);
            EXPECT_EQ(SHCreateMenuBar(&mb), c.error == 0);
            if (c.error) {
                EXPECT_EQ(GetLastError(), c.error);
                // A failed call must leave hwndMB null and attach no bar to the parent.
                EXPECT_FALSE(mb.hwndMB);
                EXPECT_FALSE(SHFindMenuBar(parent));
            } else {
                EXPECT_EQ(SHFindMenuBar(parent), mb.hwndMB);
                EXPECT_EQ(SendMessageW(mb.hwndMB, TB_BUTTONCOUNT, 0, 0), 0);
            }
        }
        // Null input fails outright.
        EXPECT_FALSE(SHCreateMenuBar(nullptr));
        EXPECT_FALSE(SHFindMenuBar(HWND{}));
        DestroyWindow(parent);
    });
}

TEST_F(ShellPresentationTest, FullScreenAndInputPanelRequestsAreRecorded) {
    runInProcess([] {
        HWND parent = makeParent();
        auto& ws = *device::bootedParts()->windows;
        // Reads the parent's recorded full-screen bits under the window-system lock, as every read
        // of shellLocked state in these tests does.
        auto bits = [&] {
            std::lock_guard lock(ws.lock());
            return ws.shellLocked().fullScreen[parent.value];
        };
        EXPECT_TRUE(SHFullScreen(parent, SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON));
        EXPECT_EQ(bits(), SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON);
        // The later of show and hide wins; the other parts stay as they were.
        EXPECT_TRUE(SHFullScreen(parent, SHFS_SHOWTASKBAR | SHFS_HIDESTARTICON));
        // HIDETASKBAR|HIDESIPBUTTON followed by SHOWTASKBAR|HIDESTARTICON: show replaces hide for
        // the taskbar, HIDESTARTICON is added and HIDESIPBUTTON is kept.
        EXPECT_EQ(bits(), SHFS_SHOWTASKBAR | SHFS_HIDESIPBUTTON | SHFS_HIDESTARTICON);
        // An unknown window fails and sets ERROR_INVALID_WINDOW_HANDLE.
        EXPECT_FALSE(SHFullScreen(HWND{0x4321u}, SHFS_HIDETASKBAR));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));

        EXPECT_TRUE(SHSipPreference(parent, SIP_UP));
        {
            std::lock_guard lock(ws.lock());
            EXPECT_TRUE(ws.shellLocked().sipUp);
        }
        // SIP_FORCEDOWN clears the flag that SIP_UP set; the lock taken below is held until the
        // lambda ends.
        EXPECT_TRUE(SHSipPreference(parent, SIP_FORCEDOWN));
        std::lock_guard lock(ws.lock());
        EXPECT_FALSE(ws.shellLocked().sipUp);
    });
}

TEST_F(ShellPresentationTest, SpecialFolders) {
    struct Case {
        int csidl;
        const char16_t* path; // null: unknown
    };
    // 0x7777 is an id with no folder; its expected text is the empty string.
    const Case cases[] = {
        {CSIDL_WINDOWS, u"\\Windows"},
        {CSIDL_PROGRAMS, u"\\Windows\\Start Menu\\Programs"},
        {CSIDL_STARTUP, u"\\Windows\\StartUp"},
        {CSIDL_PERSONAL, u"\\My Documents"},
        {CSIDL_PROGRAM_FILES, u"\\Program Files"},
        {0x7777, nullptr},
    };
    runInProcess([&] {
        for (const Case& c : cases) {
            // Prefilled with 'x' so the unknown id's check proves that a failing call still writes
            // an empty string.
            WCHAR path[MAX_PATH] = {u'x'};
            BOOL ok = SHGetSpecialFolderPath(HWND{}, path, c.csidl, FALSE);
            EXPECT_EQ(ok, c.path != nullptr);
            EXPECT_EQ(std::u16string(path), c.path ? c.path : u"");
        }
        // A null buffer fails.
        EXPECT_FALSE(SHGetSpecialFolderPath(HWND{}, nullptr, CSIDL_WINDOWS, FALSE));
        // "create" makes a missing folder, with its parents.
        WCHAR path[MAX_PATH];
        // The Programs folder does not exist yet, so the create flag must make it together with
        // Start Menu above it, then write the path that is checked below.
        EXPECT_EQ(GetFileAttributesW(u"\\Windows\\Start Menu\\Programs"), INVALID_FILE_ATTRIBUTES);
        EXPECT_TRUE(SHGetSpecialFolderPath(HWND{}, path, CSIDL_PROGRAMS, TRUE));
        DWORD attributes = GetFileAttributesW(path);
        ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
        EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);
    });
}

TEST_F(ShellPresentationTest, CallsAreFoundByNameInTheShellLibrary) {
    runInProcess([] {
        HMODULE shell = LoadLibraryW(u"aygshell.dll");
        ASSERT_TRUE(shell);
        for (const char16_t* name :
             {u"SHInitDialog", u"SHCreateMenuBar", u"SHFindMenuBar", u"SHFullScreen",
              u"SHSipPreference", u"SHGetSpecialFolderPath"}) {
            SCOPED_TRACE(device::toUtf8(name));
            EXPECT_NE(GetProcAddressW(shell, name), 0u);
        }
        HWND parent = makeParent();
        SHMENUBARINFO mb{};
        mb.cbSize = sizeof mb;
        mb.hwndParent = parent;
        // An empty bar reads no record, so nToolBarId and hInstRes stay zero.
        mb.dwFlags = SHCMBF_EMPTYBAR;
        ASSERT_TRUE(SHCreateMenuBar(&mb));
        FARPROC find = GetProcAddressW(shell, u"SHFindMenuBar");
        FARPROC fullScreen = GetProcAddressW(shell, u"SHFullScreen");
        // Calls through the found pointers must agree with the direct calls: the same bar, and
        // success for the parent.
        EXPECT_EQ(CallProc<HWND(HWND)>(find, parent), mb.hwndMB);
        // The extra parentheses stop the comma in the template arguments from splitting
        // EXPECT_TRUE's macro argument.
        EXPECT_TRUE((CallProc<BOOL(HWND, DWORD)>(fullScreen, parent, SHFS_HIDETASKBAR)));
        FreeLibrary(shell);
    });
}

} // namespace
