// The setup dialog and the About box.

#include "applet/Applet.h"
#include "applet/WindowsPath.h"
#include "applet/resource.h"

namespace {

// Full screen below the taskbar, the shell's OK in the title bar, the input panel lowered.
void ShellInitDialog(HWND dialog) {
    SHINITDLGINFO info{SHIDIM_FLAGS, dialog,
                       SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN};
    SHInitDialog(&info);
}

bool IsChecked(HWND dialog, int id) {
    return SendDlgItemMessageW(dialog, id, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void Check(HWND dialog, int id) {
    SendDlgItemMessageW(dialog, id, BM_SETCHECK, BST_CHECKED, 0);
}

INT_PTR OnInitDialog(HWND dialog) {
    ShellInitDialog(dialog);
    SHMENUBARINFO bar{};
    bar.cbSize = sizeof bar;
    bar.hwndParent = dialog;
    bar.nToolBarId = IDR_MENUBAR;
    bar.hInstRes = appletModule;
    SHCreateMenuBar(&bar); // a dialog without its bar still works
    setupMenuBar = bar.hwndMB;
    setupDialog = dialog;
    // A RAM file hides the ROM driver: that is the shim. Only the ROM driver, no driver at all
    // (every bit of the invalid attributes is set) or a path that cannot be built mean the
    // original driver.
    WCHAR driver[kPathChars];
    DWORD attributes = BuildWindowsPath(driver, kDriverFile) ? GetFileAttributesW(driver)
                                                             : INVALID_FILE_ATTRIBUTES;
    Check(dialog, (attributes & FILE_ATTRIBUTE_INROM) ? IDC_ORIGINAL : IDC_QVGA);
    return FALSE;
}

// Carries out the selection. Failures are silent: the next opening shows what is on disk.
void Apply(HWND dialog) {
    if (IsChecked(dialog, IDC_ORIGINAL)) {
        WCHAR driver[kPathChars];
        if (BuildWindowsPath(driver, kDriverFile))
            DeleteFileW(driver);
    }
    if (IsChecked(dialog, IDC_QVGA)) {
        WCHAR shim[kPathChars], driver[kPathChars];
        if (BuildWindowsPath(shim, kShimFile) && BuildWindowsPath(driver, kDriverFile))
            CopyFileW(shim, driver, FALSE);
    }
}

INT_PTR OnSetupCommand(HWND dialog, WORD command) {
    switch (command) {
    case IDOK: // the title bar's OK leaves everything as it is
        EndDialog(dialog, 0);
        return TRUE;
    case IDC_APPLY:
        Apply(dialog);
        EndDialog(dialog, 0);
        return TRUE;
    case IDM_ABOUT: {
        HRSRC found = FindResourceW(appletModule, MAKEINTRESOURCEW(IDD_ABOUT), RT_DIALOG);
        HGLOBAL loaded = LoadResource(appletModule, found);
        DialogBoxIndirectParamW(appletModule, static_cast<LPCDLGTEMPLATEW>(LockResource(loaded)),
                                dialog, AboutDlgProc, 0);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

} // namespace

INT_PTR SetupDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        return OnInitDialog(dialog);
    case WM_COMMAND:
        return OnSetupCommand(dialog, LOWORD(wParam));
    case WM_CLOSE:
        EndDialog(dialog, 0);
        return TRUE;
    case WM_DESTROY:
        DestroyWindow(setupMenuBar);
        return FALSE;
    default:
        return FALSE;
    }
}

INT_PTR AboutDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        ShellInitDialog(dialog);
        return FALSE;
    case WM_COMMAND:
        if (LOWORD(wParam) != IDOK)
            return FALSE;
        EndDialog(dialog, 1);
        return TRUE;
    default:
        return FALSE;
    }
}
