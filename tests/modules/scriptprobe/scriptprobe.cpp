// A dialog program for pocket's script tests. Its exit code tells how the dialog ended:
// after OK 10 + the check box's state + 100 x (the list box's selection + 1), after Cancel 20.

#include "scriptprobe.h"
#include <string>

#include "platform/win32.h"

namespace {

void show(HWND dialog, const char16_t* label, int n) {
    std::u16string text = label;
    if (n < 0) {
        text += u'-';
        n = -n;
    }
    std::u16string digits;
    do {
        digits.insert(digits.begin(), char16_t(u'0' + n % 10));
        n /= 10;
    } while (n);
    SetDlgItemTextW(dialog, IDC_GREETING, (text + digits).c_str());
}

INT_PTR CALLBACK probeProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        for (const WCHAR* fruit : {u"pear", u"Apple", u"banana"})
            SendDlgItemMessageW(dialog, IDC_LIST, LB_ADDSTRING, 0, LPARAM(fruit));
        for (const WCHAR* number : {u"One", u"Two", u"Three"})
            SendDlgItemMessageW(dialog, IDC_COMBO, CB_ADDSTRING, 0, LPARAM(number));
        int index = 0;
        for (const WCHAR* caption : {u"First", u"Second"}) {
            TCITEMW item{};
            item.mask = TCIF_TEXT;
            item.pszText = const_cast<LPWSTR>(caption);
            SendDlgItemMessageW(dialog, IDC_TABS, TCM_INSERTITEMW, WPARAM(index++), LPARAM(&item));
        }
        return TRUE;
    }
    if (message == WM_VSCROLL) {
        // The spin's position shows in the greeting.
        int pos = int(SendDlgItemMessageW(dialog, IDC_SPIN, UDM_GETPOS32, 0, 0));
        show(dialog, u"pos ", pos);
        return TRUE;
    }
    if (message == WM_NOTIFY) {
        auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header->idFrom == IDC_TABS && header->code == TCN_SELCHANGE)
            show(dialog, u"tab ", int(SendDlgItemMessageW(dialog, IDC_TABS, TCM_GETCURSEL, 0, 0)));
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
