// The command bar calls (CommandBar_*) and InitCommonControls.

#include "device/controls/CommandBar.h"
#include "device/kernel/ThreadStop.h"
#include "device/window/WindowSystem.h"
#include "platform/commctrl.h"
#include "platform/errors.h"

using device::CommandBar;
using device::WindowSystem;

namespace {

// The bar, or false with ERROR_INVALID_WINDOW_HANDLE for anything else.
bool checkBar(HWND hwndCB) {
    device::stopPoint();
    if (!CommandBar::isCommandBar(hwndCB)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    return true;
}

} // namespace

PLATFORM_API void InitCommonControls() {
    device::stopPoint();
}

PLATFORM_API HWND CommandBar_Create(HINSTANCE hInst, HWND hwndParent, int idCmdBar) {
    device::stopPoint();
    RECT client{};
    if (!hwndParent || !GetClientRect(hwndParent, &client)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return {};
    }
    // Along the top of the parent's client area, across its width; the bar sets its own height.
    return CreateWindowExW(0, COMMANDBAR_CLASSW, nullptr,
                           WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | TBSTYLE_FLAT, 0, 0,
                           client.right, CommandBar::kHeight96, hwndParent,
                           HMENU{static_cast<std::uint32_t>(idCmdBar)}, hInst, nullptr);
}

PLATFORM_API BOOL CommandBar_Show(HWND hwndCB, BOOL fShow) {
    if (!checkBar(hwndCB))
        return FALSE;
    ShowWindow(hwndCB, fShow ? SW_SHOWNA : SW_HIDE);
    return TRUE;
}

PLATFORM_API BOOL CommandBar_IsVisible(HWND hwndCB) {
    return checkBar(hwndCB) && IsWindowVisible(hwndCB);
}

PLATFORM_API int CommandBar_AddBitmap(HWND hwndCB, HINSTANCE hInst, int idBitmap, int iNumImages,
                                      int iImageWidth, int iImageHeight) {
    if (!checkBar(hwndCB))
        return -1;
    if (iNumImages <= 0 || iImageWidth < 0 || iImageHeight < 0 || iImageWidth > 0xFFFF ||
        iImageHeight > 0xFFFF) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    // A program's bitmap must exist in its module.
    if (hInst && hInst.value != 0xFFFFFFFFu &&
        !FindResourceW(hInst, MAKEINTRESOURCEW(static_cast<WORD>(idBitmap)), RT_BITMAP))
        return -1;
    return CommandBar::addBitmap(hwndCB, hInst, idBitmap, iNumImages, iImageWidth, iImageHeight);
}

PLATFORM_API BOOL CommandBar_AddButtons(HWND hwndCB, UINT uNumButtons, LPCTBBUTTON lpButtons) {
    if (!checkBar(hwndCB))
        return FALSE;
    if (!lpButtons || uNumButtons == 0 || uNumButtons > 1024) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return SendMessageW(hwndCB, TB_ADDBUTTONSW, uNumButtons, reinterpret_cast<LPARAM>(lpButtons))
               ? TRUE
               : FALSE;
}

PLATFORM_API BOOL CommandBar_InsertButton(HWND hwndCB, int iButton, LPCTBBUTTON lpButton) {
    if (!checkBar(hwndCB))
        return FALSE;
    if (!lpButton || iButton < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return SendMessageW(hwndCB, TB_INSERTBUTTONW, static_cast<WPARAM>(iButton),
                        reinterpret_cast<LPARAM>(lpButton))
               ? TRUE
               : FALSE;
}

PLATFORM_API int CommandBar_Height(HWND hwndCB) {
    RECT r;
    if (!checkBar(hwndCB) || !GetWindowRect(hwndCB, &r))
        return 0;
    return r.bottom - r.top;
}

PLATFORM_API void CommandBar_Destroy(HWND hwndCB) {
    if (checkBar(hwndCB))
        DestroyWindow(hwndCB);
}
