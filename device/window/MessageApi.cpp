// The message calls and the default window procedure.

#include <algorithm>

#include "device/kernel/ThreadStop.h"
#include "device/window/ApiSupport.h"
#include "device/window/WindowSystem.h"
#include "platform/errors.h"
#include "platform/window.h"

using device::Window;
using device::WindowSystem;

namespace {

WindowSystem* windows() {
    return device::windowsForCall();
}

} // namespace

PLATFORM_API LRESULT SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    WindowSystem* ws = windows();
    return ws ? ws->sendMessage(hWnd, Msg, wParam, lParam) : 0;
}

PLATFORM_API BOOL PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    WindowSystem* ws = windows();
    return ws && ws->postMessage(hWnd, Msg, wParam, lParam) ? TRUE : FALSE;
}

PLATFORM_API BOOL PostThreadMessageW(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam) {
    WindowSystem* ws = windows();
    return ws && ws->postThreadMessage(idThread, Msg, wParam, lParam) ? TRUE : FALSE;
}

PLATFORM_API BOOL GetMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax) {
    WindowSystem* ws = windows();
    if (!ws || !lpMsg) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    return ws->getMessage(*lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax) ? TRUE : FALSE;
}

PLATFORM_API BOOL PeekMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax,
                               UINT wRemoveMsg) {
    WindowSystem* ws = windows();
    if (!ws || !lpMsg)
        return FALSE;
    return ws->peekMessage(*lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, wRemoveMsg) ? TRUE : FALSE;
}

PLATFORM_API BOOL TranslateMessage(const MSG* lpMsg) {
    WindowSystem* ws = windows();
    return ws && lpMsg && ws->translateMessage(*lpMsg) ? TRUE : FALSE;
}

PLATFORM_API LRESULT DispatchMessageW(const MSG* lpMsg) {
    WindowSystem* ws = windows();
    return ws && lpMsg ? ws->dispatchMessage(*lpMsg) : 0;
}

PLATFORM_API void PostQuitMessage(int nExitCode) {
    if (WindowSystem* ws = windows())
        ws->postQuit(nExitCode);
}

PLATFORM_API LRESULT CallWindowProcW(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam,
                                     LPARAM lParam) {
    device::stopPoint();
    return lpPrevWndFunc ? lpPrevWndFunc(hWnd, Msg, wParam, lParam) : 0;
}

PLATFORM_API LRESULT DefWindowProcW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    WindowSystem* ws = windows();
    if (!ws)
        return 0;
    switch (Msg) {
    case WM_NCCREATE: {
        auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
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
        std::size_t n = std::min<std::size_t>(w->text.size(), wParam - 1);
        std::copy_n(w->text.data(), n, buffer);
        buffer[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: {
        std::lock_guard lock(ws->lock());
        Window* w = ws->windowLocked(hWnd);
        return w ? static_cast<LRESULT>(w->text.size()) : 0;
    }
    case WM_SETICON: {
        std::lock_guard lock(ws->lock());
        Window* w = ws->windowLocked(hWnd);
        if (!w)
            return 0;
        HICON& slot = w->icons[wParam == ICON_BIG ? 1 : 0];
        HICON old = slot;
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
}

PLATFORM_API UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc) {
    WindowSystem* ws = windows();
    if (!ws)
        return 0;
    DWORD error = 0;
    UINT_PTR id = ws->setTimer(hWnd, nIDEvent, uElapse, lpTimerFunc, error);
    if (!id)
        SetLastError(error);
    return id;
}

PLATFORM_API BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent) {
    WindowSystem* ws = windows();
    if (!ws)
        return FALSE;
    if (!ws->killTimer(hWnd, uIDEvent)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}
