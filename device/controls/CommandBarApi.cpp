// The command bar calls (CommandBar_*) and InitCommonControls.

#include "device/controls/CommandBar.h"
#include "device/kernel/ApiEntry.h"
#include "platform/commctrl.h"
#include "platform/errors.h"

using device::CommandBar;
using device::DeviceParts;

namespace {

// The bar, or false with ERROR_INVALID_WINDOW_HANDLE for anything else.
bool checkBar(HWND hwndCB) {
    if (!CommandBar::isCommandBar(hwndCB)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    return true;
}

// Each call on a bar: the entry guard, then the check of the bar.
template <class R, class Body> R onBar(HWND hwndCB, R failed, Body&& body) {
    // A bad handle returns failed, the same value the body uses for its own failures (for example
    // -1 for CommandBar_AddBitmap), so only GetLastError tells the two apart.
    return device::apiCall(failed, [&](const DeviceParts&) -> R {
        if (!checkBar(hwndCB))
            return failed;
        return body();
    });
}

} // namespace

// The controls are there from boot; nothing to do, before boot neither.
PLATFORM_API void InitCommonControls() {
    // The callback takes a DeviceParts pointer rather than a reference, so this runs even before
    // boot.
    device::apiCallAnyTime([](const DeviceParts*) {});
}

PLATFORM_API HWND CommandBar_Create(HINSTANCE hInst, HWND hwndParent, int idCmdBar) {
    return device::apiCall(HWND{}, [&](const DeviceParts&) -> HWND {
        // GetClientRect's rectangle starts at 0,0, so client.right is the parent's width.
        // kHeight96 is only the starting height, and it is not scaled here.
        RECT client{};
        if (!hwndParent || !GetClientRect(hwndParent, &client)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return {};
        }
        // Along the top of the parent's client area, across its width; the bar sets its own
        // height.
        return CreateWindowExW(0, COMMANDBAR_CLASSW, nullptr,
                               WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | TBSTYLE_FLAT, 0, 0,
                               client.right, CommandBar::kHeight96, hwndParent,
                               HMENU{static_cast<std::uint32_t>(idCmdBar)}, hInst, nullptr);
    });
}

PLATFORM_API BOOL CommandBar_Show(HWND hwndCB, BOOL fShow) {
    return onBar(hwndCB, FALSE, [&]() -> BOOL {
        // SW_SHOWNA shows the bar without activating it, so the parent keeps the activation.
        ShowWindow(hwndCB, fShow ? SW_SHOWNA : SW_HIDE);
        return TRUE;
    });
}

PLATFORM_API BOOL CommandBar_IsVisible(HWND hwndCB) {
    // IsWindowVisible also checks the ancestors, so a bar under a hidden parent reports FALSE.
    return onBar(hwndCB, FALSE, [&] { return IsWindowVisible(hwndCB); });
}

PLATFORM_API int CommandBar_AddBitmap(HWND hwndCB, HINSTANCE hInst, int idBitmap, int iNumImages,
                                      int iImageWidth, int iImageHeight) {
    return onBar(hwndCB, -1, [&]() -> int {
        // At least one image is required. A width or height of 0 passes, and each must fit in 16
        // bits: 65535 passes, while 65536 fails with ERROR_INVALID_PARAMETER.
        if (iNumImages <= 0 || iImageWidth < 0 || iImageHeight < 0 || iImageWidth > 0xFFFF ||
            iImageHeight > 0xFFFF) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return -1;
        }
        // A program's bitmap must exist in its module.
        if (hInst && hInst.value != 0xFFFFFFFFu &&
            !FindResourceW(hInst, MAKEINTRESOURCEW(static_cast<WORD>(idBitmap)), RT_BITMAP))
            return -1;
        // The result is the index of the first new image, counting on from the images already
        // added, or -1.
        return CommandBar::addBitmap(hwndCB, hInst, idBitmap, iNumImages, iImageWidth,
                                     iImageHeight);
    });
}

PLATFORM_API BOOL CommandBar_AddButtons(HWND hwndCB, UINT uNumButtons, LPCTBBUTTON lpButtons) {
    return onBar(hwndCB, FALSE, [&]() -> BOOL {
        // Between 1 and 1024 buttons are accepted per call; a null array fails too.
        if (!lpButtons || uNumButtons == 0 || uNumButtons > 1024) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        // Any nonzero result from the message counts as success.
        return SendMessageW(hwndCB, TB_ADDBUTTONSW, uNumButtons,
                            reinterpret_cast<LPARAM>(lpButtons))
                   ? TRUE
                   : FALSE;
    });
}

PLATFORM_API BOOL CommandBar_InsertButton(HWND hwndCB, int iButton, LPCTBBUTTON lpButton) {
    return onBar(hwndCB, FALSE, [&]() -> BOOL {
        // Only negative positions are refused here; the message handles larger ones.
        if (!lpButton || iButton < 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        return SendMessageW(hwndCB, TB_INSERTBUTTONW, static_cast<WPARAM>(iButton),
                            reinterpret_cast<LPARAM>(lpButton))
                   ? TRUE
                   : FALSE;
    });
}

PLATFORM_API int CommandBar_Height(HWND hwndCB) {
    return onBar(hwndCB, 0, [&]() -> int {
        RECT r;
        // A failure and a zero-height bar both give 0.
        if (!GetWindowRect(hwndCB, &r))
            return 0;
        return r.bottom - r.top;
    });
}

PLATFORM_API void CommandBar_Destroy(HWND hwndCB) {
    // onBar needs a result type, so the body returns a dummy 0. A bad handle still sets
    // ERROR_INVALID_WINDOW_HANDLE.
    onBar(hwndCB, 0, [&] {
        DestroyWindow(hwndCB);
        return 0;
    });
}
