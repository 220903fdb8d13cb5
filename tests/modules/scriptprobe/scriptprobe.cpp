// A dialog program for pocket's script tests. Its exit code tells how the dialog ended:
// after OK 10 + the check box's state + 100 x (the list box's selection + 1), after Cancel 20.

#include "scriptprobe.h"
#include "platform/win32.h"

namespace {

INT_PTR CALLBACK probeProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        for (const WCHAR* fruit : {u"pear", u"Apple", u"banana"})
            SendDlgItemMessageW(dialog, IDC_LIST, LB_ADDSTRING, 0, LPARAM(fruit));
        for (const WCHAR* number : {u"One", u"Two", u"Three"})
            SendDlgItemMessageW(dialog, IDC_COMBO, CB_ADDSTRING, 0, LPARAM(number));
        return TRUE;
    }
    if (message != WM_COMMAND)
        return FALSE;
    switch (LOWORD(wParam)) {
    case IDC_SHOW:
        MessageBoxW(dialog, u"Shown \"here\"", u"Probe", MB_OK | MB_ICONEXCLAMATION);
        return TRUE;
    case IDOK:
        EndDialog(dialog,
                  10 + IsDlgButtonChecked(dialog, IDC_CHECK) +
                      100 * (SendDlgItemMessageW(dialog, IDC_LIST, LB_GETCURSEL, 0, 0) + 1));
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
