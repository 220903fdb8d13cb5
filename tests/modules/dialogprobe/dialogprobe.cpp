// A program that runs dialog 100 of its resources modally and returns the dialog's result.

#include "platform/win32.h"

#include "dialogprobe_ids.h"

namespace {

// Ends the dialog with the command's id, so WinMain returns IDOK, IDCANCEL or IDC_SWITCH; other
// messages go to default dialog handling.
INT_PTR probeProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
    if (msg == WM_INITDIALOG)
        return TRUE;
    if (msg == WM_COMMAND &&
        (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL || LOWORD(wParam) == IDC_SWITCH)) {
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

LRESULT textProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_GETDLGCODE)
        return DLGC_WANTCHARS | DLGC_HASSETSEL;
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

} // namespace

PROGRAM_EXPORT int WinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    // Registered before the dialog opens so its controls may use this class; the WM_GETDLGCODE
    // reply asks the dialog to pass characters through.
    WNDCLASSW wc{};
    wc.lpfnWndProc = textProc;
    wc.lpszClassName = u"TestEdit";
    RegisterClassW(&wc);
    return static_cast<int>(
        DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_PROBE), HWND{}, probeProc, 0));
}
