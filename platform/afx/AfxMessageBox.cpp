/*
 * Shows a message box captioned with the application name, owned by the active window or else the
 * main window, with the exclamation icon when nType names none.
 */
#include "platform/afx/AfxMessageBox.h"

#include "platform/afx/CWinApp.h"
#include "platform/afx/CWnd.h"

namespace {
constexpr UINT kIconMask = 0x000000F0;
}

int AfxMessageBox(LPCWSTR lpszText, UINT nType) {
    if ((nType & kIconMask) == 0)
        nType |= MB_ICONEXCLAMATION;
    CWinApp* app = AfxGetApp();
    HWND owner = ::GetActiveWindow();
    if (!owner && app && app->m_pMainWnd)
        owner = app->m_pMainWnd->m_hWnd;
    LPCWSTR caption = app ? LPCWSTR(app->m_strAppName) : u"";
    return ::MessageBoxW(owner, lpszText, caption, nType | MB_SETFOREGROUND);
}
