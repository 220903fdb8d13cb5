// The shell's dialog helpers: SHInitDialog, SHFindMenuBar, SHGetSpecialFolderPath.

#include <gtest/gtest.h>

#include "platform/win32.h"
#include "tests/device/window/DialogFixture.h"
#include "tests/device/window/ResFile.h"

namespace {

// Adds nothing to WindowFixture; the device-side part of each test runs inside runInProcess, which
// is where the aygshell calls have to be made.
class AygshellTest : public window_test::WindowFixture {};

// Dialog procedure that calls SHInitDialog while handling WM_INITDIALOG; returning TRUE there
// leaves the choice of the first focus to the dialog manager, and FALSE for every other message
// leaves them to the default handling.
INT_PTR initProc(HWND dialog, UINT msg, WPARAM, LPARAM) {
    if (msg == WM_INITDIALOG) {
        // With SHIDIM_FLAGS as the mask, the flags field is the part SHInitDialog acts on: the
        // Done button, full-screen size and the input panel lowered.
        SHINITDLGINFO info{SHIDIM_FLAGS, dialog,
                           SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN};
        EXPECT_TRUE(SHInitDialog(&info));
        return TRUE;
    }
    return FALSE;
}

// One case per awareness mode, holding the window rectangle the program itself should read back.
struct FullScreenCase {
    bool hiResAware;
    RECT programRect; // what GetWindowRect gives the program
};

// Worked numbers: an aware program sees panel pixels, so the dialog spans 480 wide from y 52 down
// to 640; an unaware program sees every coordinate halved, giving 26, 240 and 320.
TEST_F(AygshellTest, InitDialogGivesTheScreenBelowTheTaskbarAndTheOkButton) {
    // At 192 DPI the taskbar is 52 panel pixels high.
    const FullScreenCase cases[] = {
        {true, {0, 52, 480, 640}},
        {false, {0, 26, 240, 320}},
    };
    auto bytes = window_test::probeDialogTemplate();
    ASSERT_FALSE(bytes.empty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hiResAware);
        runInProcess([&] {
            if (c.hiResAware)
                window_test::markHiResAware();
            // The probe template contains a TestEdit item, and a dialog with an unregistered
            // control class fails to be created, so the class is registered here even though it
            // only uses DefWindowProcW.
            WNDCLASSW wc{};
            wc.lpfnWndProc = DefWindowProcW;
            wc.lpszClassName = u"TestEdit";
            RegisterClassW(&wc);
            HWND dialog = CreateDialogIndirectParamW(
                HINSTANCE{}, reinterpret_cast<const DLGTEMPLATE*>(bytes.data()), HWND{}, initProc,
                0);
            ASSERT_TRUE(dialog);
            RECT r;
            GetWindowRect(dialog, &r);
            EXPECT_EQ(r.left, c.programRect.left);
            EXPECT_EQ(r.top, c.programRect.top);
            EXPECT_EQ(r.right, c.programRect.right);
            EXPECT_EQ(r.bottom, c.programRect.bottom);
            // SHIDIF_DONEBUTTON shows up as WS_EX_CAPTIONOKBTN in the dialog's extended style.
            EXPECT_TRUE(GetWindowLongW(dialog, GWL_EXSTYLE) & WS_EX_CAPTIONOKBTN);
            DestroyWindow(dialog);
        });
    }
    // A handle value that no window in this test was created with, and no flags; SHInitDialog must
    // return FALSE for it.
    SHINITDLGINFO bad{SHIDIM_FLAGS, HWND{0x1234u}, 0};
    runInProcess([&] { EXPECT_FALSE(SHInitDialog(&bad)); });
}

TEST_F(AygshellTest, MenuBarIsFoundByItsOwner) {
    runInProcess([] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = u"menu_worker";
        RegisterClassW(&wc);
        wc.lpszClassName = u"Plain";
        RegisterClassW(&wc);
        // A window of a different class with nothing owned yet, so SHFindMenuBar has no bar to
        // return.
        HWND dialog = CreateWindowExW(0, u"Plain", u"", WS_POPUP, 0, 0, 10, 10, HWND{}, HMENU{},
                                      HINSTANCE{}, nullptr);
        EXPECT_FALSE(SHFindMenuBar(dialog));
        // The bar is recognised by its class, menu_worker, and by being owned by the dialog.
        HWND bar = CreateWindowExW(0, u"menu_worker", u"", WS_POPUP, 0, 0, 10, 10, dialog, HMENU{},
                                   HINSTANCE{}, nullptr);
        EXPECT_EQ(SHFindMenuBar(dialog), bar);
        DestroyWindow(dialog);
        EXPECT_FALSE(IsWindow(bar)); // owned windows go with their owner
    });
}

TEST_F(AygshellTest, SpecialFolders) {
    runInProcess([] {
        WCHAR path[MAX_PATH];
        EXPECT_TRUE(SHGetSpecialFolderPath(HWND{}, path, CSIDL_WINDOWS, FALSE));
        EXPECT_EQ(std::u16string(path), u"\\Windows");
        // 0x7777 is not a known folder id: the call fails and leaves an empty string in the
        // buffer.
        EXPECT_FALSE(SHGetSpecialFolderPath(HWND{}, path, 0x7777, FALSE));
        EXPECT_EQ(path[0], 0);
    });
}

} // namespace

namespace {

// Loads the shell library by name and calls SHGetSpecialFolderPath through the exported address,
// which must give the same result as the direct call.
TEST_F(AygshellTest, ShellLibraryExportsTheDialogHelpers) {
    runInProcess([] {
        HMODULE shell = LoadLibraryW(u"aygshell.dll");
        ASSERT_TRUE(shell);
        FARPROC folder = GetProcAddressW(shell, u"SHGetSpecialFolderPath");
        ASSERT_TRUE(folder);
        EXPECT_TRUE(GetProcAddressW(shell, u"SHInitDialog"));
        EXPECT_TRUE(GetProcAddressW(shell, u"SHFindMenuBar"));
        WCHAR path[MAX_PATH];
        // The extra parentheses stop the comma inside the template argument list from splitting
        // the macro's single argument.
        EXPECT_TRUE(
            (CallProc<BOOL(HWND, LPWSTR, int, BOOL)>(folder, HWND{}, path, CSIDL_WINDOWS, FALSE)));
        EXPECT_EQ(std::u16string(path), u"\\Windows");
        FreeLibrary(shell);
    });
}

} // namespace
