// The library entry and the Control Panel entry of pixset.cpl.

#include <algorithm>

#include "applet/Applet.h"
#include "applet/resource.h"

HMODULE appletModule;
HICON appletIcon;
HWND setupDialog;
HWND setupMenuBar;

namespace {

// Copies text with its terminator into a field of the record; the texts are constants that
// fit, so nothing is ever cut.
template <std::size_t N, std::size_t M> void CopyField(WCHAR (&field)[N], const WCHAR (&text)[M]) {
    static_assert(M <= N);
    std::copy_n(text, M, field);
}

// Writes the fields of the item's record and nothing else of it: the help file name gets only
// its terminator.
void FillItemRecord(NEWCPLINFOW& info) {
    info.dwSize = sizeof(NEWCPLINFOW);
    info.dwFlags = 0;
    info.dwHelpContext = 0;
    info.lData = 0;
    info.hIcon = appletIcon;
    CopyField(info.szName, u"Pixdub");
    CopyField(info.szInfo, u"Pixdub Setup");
    info.szHelpFile[0] = 0;
}

// Runs the setup dialog modally, or brings the one that is open to the front.
void OpenSetupDialog(HWND owner) {
    if (setupDialog) {
        ShowWindow(setupDialog, SW_SHOW);
        SetForegroundWindow(setupDialog);
        return;
    }
    // A template that cannot be found or loaded makes the dialog call fail at once.
    HRSRC found = FindResourceW(appletModule, MAKEINTRESOURCEW(IDD_SETUP), RT_DIALOG);
    HGLOBAL loaded = LoadResource(appletModule, found);
    DialogBoxIndirectParamW(appletModule, static_cast<LPCDLGTEMPLATEW>(LockResource(loaded)), owner,
                            SetupDlgProc, 0);
    setupDialog = HWND{};
}

} // namespace

PROGRAM_EXPORT BOOL DllMain(HANDLE module, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        appletModule = HMODULE{module.value};
        appletIcon = LoadIconW(appletModule, MAKEINTRESOURCEW(IDI_PIXSET));
        InitCommonControls();
    }
    return TRUE;
}

PROGRAM_EXPORT LONG CPlApplet(HWND hwndCPl, UINT uMsg, LPARAM, LPARAM lParam2) {
    switch (uMsg) {
    case CPL_INIT:
        return 1;
    case CPL_GETCOUNT:
        return 1; // one item
    case CPL_DBLCLK:
        OpenSetupDialog(hwndCPl);
        return 0;
    case CPL_NEWINQUIRE:
        // A host that hands no record gets nothing written rather than a crash.
        if (lParam2)
            FillItemRecord(*reinterpret_cast<NEWCPLINFOW*>(lParam2));
        return 0;
    default: // CPL_INQUIRE, CPL_SELECT, CPL_STOP, CPL_EXIT and anything else
        return 0;
    }
}
