// The message calls and the default window procedure.

#include <algorithm>

#include "device/kernel/ApiEntry.h"
#include "device/window/WindowSystem.h"
#include "platform/errors.h"
#include "platform/window.h"

using device::DeviceParts;
using device::Window;
using device::WindowSystem;

PLATFORM_API LRESULT SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    return device::apiCall(LRESULT{}, [&](const DeviceParts& parts) -> LRESULT {
        WindowSystem* ws = parts.windows;
        return ws->sendMessage(hWnd, Msg, wParam, lParam);
    });
}

PLATFORM_API BOOL PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    return device::apiCall(FALSE, [&](const DeviceParts& parts) -> BOOL {
        WindowSystem* ws = parts.windows;
        return ws->postMessage(hWnd, Msg, wParam, lParam) ? TRUE : FALSE;
    });
}

PLATFORM_API BOOL PostThreadMessageW(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam) {
    return device::apiCall(FALSE, [&](const DeviceParts& parts) -> BOOL {
        WindowSystem* ws = parts.windows;
        return ws->postThreadMessage(idThread, Msg, wParam, lParam) ? TRUE : FALSE;
    });
}

PLATFORM_API BOOL GetMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax) {
    // -1 marks a bad argument. FALSE is what getMessage's false turns into, so callers can tell it
    // from an error.
    return device::apiCall(BOOL(-1), [&](const DeviceParts& parts) -> BOOL {
        WindowSystem* ws = parts.windows;
        if (!lpMsg) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return -1;
        }
        return ws->getMessage(*lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax) ? TRUE : FALSE;
    });
}

PLATFORM_API BOOL PeekMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax,
                               UINT wRemoveMsg) {
    return device::apiCall(FALSE, [&](const DeviceParts& parts) -> BOOL {
        WindowSystem* ws = parts.windows;
        // Unlike GetMessageW, a null pointer gives FALSE without setting an error.
        if (!lpMsg)
            return FALSE;
        return ws->peekMessage(*lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, wRemoveMsg) ? TRUE
                                                                                       : FALSE;
    });
}

PLATFORM_API BOOL TranslateMessage(const MSG* lpMsg) {
    return device::apiCall(FALSE, [&](const DeviceParts& parts) -> BOOL {
        WindowSystem* ws = parts.windows;
        // A null pointer short-circuits, so translateMessage is never reached.
        return lpMsg && ws->translateMessage(*lpMsg) ? TRUE : FALSE;
    });
}

PLATFORM_API LRESULT DispatchMessageW(const MSG* lpMsg) {
    return device::apiCall(LRESULT{}, [&](const DeviceParts& parts) -> LRESULT {
        WindowSystem* ws = parts.windows;
        return lpMsg ? ws->dispatchMessage(*lpMsg) : 0;
    });
}

PLATFORM_API void PostQuitMessage(int nExitCode) {
    device::apiCall([&](const DeviceParts& parts) { parts.windows->postQuit(nExitCode); });
}

// Only calls the procedure it is given: needs no device.
PLATFORM_API LRESULT CallWindowProcW(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam,
                                     LPARAM lParam) {
    // The DeviceParts pointer is ignored, so this works without the window system. The program's
    // procedure runs through callOut, and a null procedure yields 0.
    return device::apiCallAnyTime(LRESULT(0), [&](const DeviceParts*) -> LRESULT {
        return lpPrevWndFunc
                   ? device::callOut([&] { return lpPrevWndFunc(hWnd, Msg, wParam, lParam); })
                   : 0;
    });
}

PLATFORM_API LRESULT DefWindowProcW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    return device::apiCall(LRESULT(0), [&](const DeviceParts& parts) -> LRESULT {
        WindowSystem* ws = parts.windows;
        switch (Msg) {
        case WM_NCCREATE: {
            auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
            // windowLocked is always called with the lock held; the window record is read and
            // changed only under it.
            std::lock_guard lock(ws->lock());
            Window* w = ws->windowLocked(hWnd);
            // A name that starts with 0xFFFF is a resource ordinal (an icon of a static), not text.
            if (w && cs && cs->lpszName && cs->lpszName[0] != 0xFFFF)
                w->text = cs->lpszName;
            return TRUE;
        }
        case WM_SETTEXT: {
            auto* text = reinterpret_cast<LPCWSTR>(lParam);
            std::lock_guard lock(ws->lock());
            Window* w = ws->windowLocked(hWnd);
            if (!w)
                return FALSE;
            // A null pointer stores an empty string. notify_all wakes the threads that wait on the
            // system's change condition so they see the new text.
            w->text = text ? text : u"";
            ws->changed().notify_all();
            return TRUE;
        }
        case WM_GETTEXT: {
            auto* buffer = reinterpret_cast<LPWSTR>(lParam);
            if (!buffer || wParam == 0)
                return 0;
            std::lock_guard lock(ws->lock());
            Window* w = ws->windowLocked(hWnd);
            if (!w) {
                buffer[0] = 0;
                return 0;
            }
            // wParam counts the terminator. For example, with the text Hello and wParam 4, n is 3:
            // Hel is copied, buffer[3] is set to 0, and 3 is returned. The earlier wParam 0 check
            // keeps wParam - 1 from wrapping.
            std::size_t n = std::min<std::size_t>(w->text.size(), wParam - 1);
            std::copy_n(w->text.data(), n, buffer);
            buffer[n] = 0;
            return static_cast<LRESULT>(n);
        }
        case WM_GETTEXTLENGTH: {
            std::lock_guard lock(ws->lock());
            Window* w = ws->windowLocked(hWnd);
            // The length excludes the terminator, and a missing window gives 0.
            return w ? static_cast<LRESULT>(w->text.size()) : 0;
        }
        case WM_SETICON: {
            std::lock_guard lock(ws->lock());
            Window* w = ws->windowLocked(hWnd);
            if (!w)
                return 0;
            // icons[1] holds ICON_BIG; every other wParam value goes to icons[0].
            HICON& slot = w->icons[wParam == ICON_BIG ? 1 : 0];
            HICON old = slot;
            // The handle's value comes from lParam truncated to 32 bits, and the previous value is
            // returned.
            slot = HICON{static_cast<std::uint32_t>(lParam)};
            return old.value;
        }
        case WM_CLOSE:
            DestroyWindow(hWnd);
            return 0;
        case WM_ACTIVATE:
            // An activated window takes the focus, as the default.
            if (LOWORD(wParam) != WA_INACTIVE)
                SetFocus(hWnd);
            return 0;
        default:
            return 0;
        }
    });
}

PLATFORM_API UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc) {
    return device::apiCall(UINT_PTR(0), [&](const DeviceParts& parts) -> UINT_PTR {
        WindowSystem* ws = parts.windows;
        DWORD error = 0;
        UINT_PTR id = ws->setTimer(hWnd, nIDEvent, uElapse, lpTimerFunc, error);
        // setTimer reports its reason through the out parameter, and the last error is set only
        // when it fails.
        if (!id)
            SetLastError(error);
        return id;
    });
}

PLATFORM_API BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent) {
    return device::apiCall(FALSE, [&](const DeviceParts& parts) -> BOOL {
        WindowSystem* ws = parts.windows;
        // Every failure of killTimer is reported as ERROR_INVALID_PARAMETER.
        if (!ws->killTimer(hWnd, uIDEvent)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        return TRUE;
    });
}
