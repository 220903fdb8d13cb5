// A dialog program for pocket's script tests. Its exit code tells how the dialog ended:
// 10 + the check box's state after OK, 20 after Cancel.

#include "scriptprobe.h"
#include "platform/win32.h"

namespace {

INT_PTR CALLBACK probeProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG)
        return TRUE;
    if (message != WM_COMMAND)
        return FALSE;
    switch (LOWORD(wParam)) {
    case IDC_SHOW:
        MessageBoxW(dialog, u"Shown \"here\"", u"Probe", MB_OK | MB_ICONEXCLAMATION);
        return TRUE;
    case IDOK:
        EndDialog(dialog, 10 + IsDlgButtonChecked(dialog, IDC_CHECK));
        return TRUE;
    case IDCANCEL:
        EndDialog(dialog, 20);
        return TRUE;
    }
    return FALSE;
}

} // namespace

PROGRAM_EXPORT int WinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    return int(DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_PROBE), HWND(), probeProc, 0));
}
