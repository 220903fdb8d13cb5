// The window calls: classes, creation, geometry.

#include <algorithm>
#include <cstring>
#include <optional>

#include "device/core/Text.h"
#include "device/kernel/ApiEntry.h"
#include "device/window/WindowClass.h"
#include "device/window/WindowSystem.h"
#include "platform/errors.h"
#include "platform/window.h"

using device::DeviceParts;
using device::Window;
using device::WindowSystem;

namespace {

// A class name or atom smuggled in the pointer.
bool classAtom(LPCWSTR name, ATOM& atom) {
    // A value that fits in the low 16 bits is taken as an atom rather than a string pointer. So a
    // pointer value of 49153 is an atom, and any string address above 0xFFFF is a name.
    auto v = reinterpret_cast<std::uintptr_t>(name);
    if ((v >> 16) == 0) {
        atom = static_cast<ATOM>(v);
        return true;
    }
    return false;
}

// Turns panel pixels into the caller's pixels by integer division, which truncates toward zero:
// {3, 5, 9, 11} at scale 2 becomes {1, 2, 4, 5}. s must not be 0.
RECT divided(RECT r, int s) {
    return {r.left / s, r.top / s, r.right / s, r.bottom / s};
}

} // namespace

PLATFORM_API ATOM RegisterClassW(const WNDCLASSW* lpWndClass) {
    return device::apiCall(ATOM(0), [&](const DeviceParts& parts) -> ATOM {
        WindowSystem* ws = parts.windows;
        if (!lpWndClass) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        DWORD error = 0;
        // The class is registered for the calling process. On failure, the error registerClass
        // reports becomes the last error.
        ATOM atom = ws->registerClass(*lpWndClass, WindowSystem::currentProcessId(), error);
        if (!atom)
            SetLastError(error);
        return atom;
    });
}

PLATFORM_API BOOL UnregisterClassW(LPCWSTR lpClassName, HINSTANCE) {
    return device::apiCall(FALSE, [&](const DeviceParts& parts) -> BOOL {
        WindowSystem* ws = parts.windows;
        if (!lpClassName)
            return FALSE;
        std::u16string name;
        ATOM atom;
        // An atom is turned into its class name for the calling process while the lock is held;
        // the lock covers only that lookup. Unregistering then goes by name in both cases.
        if (classAtom(lpClassName, atom)) {
            std::lock_guard lock(ws->lock());
            auto c = ws->findClassLocked(atom, WindowSystem::currentProcessId());
            if (!c) {
                SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
                return FALSE;
            }
            name = c->name;
        } else {
            name = device::view(lpClassName);
        }
        if (!ws->unregisterClass(name, WindowSystem::currentProcessId())) {
            SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
            return FALSE;
        }
        return TRUE;
    });
}

PLATFORM_API BOOL GetClassInfoW(HINSTANCE, LPCWSTR lpClassName, LPWNDCLASSW lpWndClass) {
    return device::apiCall(FALSE, [&](const DeviceParts& parts) -> BOOL {
        WindowSystem* ws = parts.windows;
        if (!lpClassName || !lpWndClass)
            return FALSE;
        std::lock_guard lock(ws->lock());
        ATOM atom;
        auto c =
            classAtom(lpClassName, atom)
                ? ws->findClassLocked(atom, WindowSystem::currentProcessId())
                : ws->findClassLocked(device::view(lpClassName), WindowSystem::currentProcessId());
        if (!c) {
            SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
            return FALSE;
        }
        *lpWndClass = {};
        lpWndClass->style = c->style;
        lpWndClass->lpfnWndProc = c->proc;
        lpWndClass->cbClsExtra = c->classExtra;
        lpWndClass->cbWndExtra = c->windowExtra;
        lpWndClass->hInstance = c->instance;
        lpWndClass->hIcon = c->icon;
        lpWndClass->hCursor = c->cursor;
        lpWndClass->hbrBackground = c->background;
        lpWndClass->lpszClassName = lpClassName;
        return TRUE;
    });
}

PLATFORM_API int GetClassNameW(HWND hWnd, LPWSTR lpClassName, int nMaxCount) {
    return device::apiCall(0, [&](const DeviceParts& parts) -> int {
        WindowSystem* ws = parts.windows;
        if (!lpClassName || nMaxCount <= 0)
            return 0;
        std::lock_guard lock(ws->lock());
        Window* w = ws->windowLocked(hWnd);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        // Copies at most nMaxCount - 1 characters and adds a terminator; the count returned leaves
        // out the terminator. "Button" into a buffer of 4 gives "But" and returns 3.
        std::size_t n = std::min<std::size_t>(w->windowClass->name.size(), nMaxCount - 1);
        std::copy_n(w->windowClass->name.data(), n, lpClassName);
        lpClassName[n] = 0;
        return static_cast<int>(n);
    });
}

PLATFORM_API HWND CreateWindowExW(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName,
                                  DWORD dwStyle, int X, int Y, int nWidth, int nHeight,
                                  HWND hWndParent, HMENU hMenu, HINSTANCE hInstance,
                                  LPVOID lpParam) {
    return device::apiCall(HWND{}, [&](const DeviceParts& parts) -> HWND {
        WindowSystem* ws = parts.windows;
        if (!lpClassName) {
            SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
            return {};
        }
        device::CreateParams params;
        // Only one of classAtom and className is filled in here, depending on whether the pointer
        // holds an atom.
        if (!classAtom(lpClassName, params.classAtom))
            params.className = device::view(lpClassName);
        params.exStyle = dwExStyle;
        params.windowName = lpWindowName;
        params.style = dwStyle;
        params.x = X;
        params.y = Y;
        params.width = nWidth;
        params.height = nHeight;
        params.parent = hWndParent;
        params.menu = hMenu;
        params.instance = hInstance;
        params.param = lpParam;
        DWORD error = 0;
        // Position and size go in as the caller gave them. createWindow reports the reason for a
        // failure through error.
        HWND hwnd = ws->createWindow(params, error);
        if (!hwnd)
            SetLastError(error);
        return hwnd;
    });
}

PLATFORM_API BOOL DestroyWindow(HWND hWnd) {
    return device::apiCall(FALSE, [&](const DeviceParts& parts) -> BOOL {
        WindowSystem* ws = parts.windows;
        DWORD error = 0;
        if (!ws->destroyWindow(hWnd, error)) {
            SetLastError(error);
            return FALSE;
        }
        return TRUE;
    });
}

PLATFORM_API BOOL ShowWindow(HWND hWnd, int nCmdShow) {
    return device::apiCall(FALSE, [&](const DeviceParts& parts) -> BOOL {
        WindowSystem* ws = parts.windows;
        return ws->showWindow(hWnd, nCmdShow) ? TRUE : FALSE;
    });
}

// Only checks that the window exists; nothing is painted here.
PLATFORM_API BOOL UpdateWindow(HWND hWnd) {
    return device::apiCall(FALSE, [&](const DeviceParts& parts) -> BOOL {
        WindowSystem* ws = parts.windows;
        std::lock_guard lock(ws->lock());
        return ws->windowLocked(hWnd) ? TRUE : FALSE;
    });
}

// The rectangle and erase flag are ignored, and the whole window is invalidated. An invalid handle
// already fails in the UpdateWindow check.
PLATFORM_API BOOL InvalidateRect(HWND hWnd, const RECT*, BOOL) {
    if (!UpdateWindow(hWnd))
        return FALSE;
    // The system draws its own windows again at the panel's next update; what a program
    // draws itself it draws again itself.
    return device::apiCall(FALSE, [&](const DeviceParts& parts) -> BOOL {
        parts.windows->invalidate(hWnd);
        return TRUE;
    });
}

PLATFORM_API BOOL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL) {
    // The repaint flag is ignored, and SWP_NOZORDER makes HWND_TOP have no effect.
    return SetWindowPos(hWnd, HWND_TOP, X, Y, nWidth, nHeight, SWP_NOZORDER | SWP_NOACTIVATE);
}

PLATFORM_API BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy,
                               UINT uFlags) {
    return device::apiCall(FALSE, [&](const DeviceParts& parts) -> BOOL {
        WindowSystem* ws = parts.windows;
        // The caller's coordinates are multiplied by its scale into panel pixels. Without
        // SWP_NOMOVE the rect is shifted and keeps its size: at scale 2, {10, 10, 50, 30} moved to
        // X 20, Y 5 becomes {40, 10, 80, 30}. Without SWP_NOSIZE a negative width or height
        // becomes 0.
        int s = ws->callerScale();
        RECT rect;
        bool zChanged = false;
        {
            std::lock_guard lock(ws->lock());
            Window* w = ws->windowLocked(hWnd, false);
            if (!w) {
                SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                return FALSE;
            }
            rect = w->rect;
            if (!(uFlags & SWP_NOMOVE)) {
                rect.right += X * s - rect.left;
                rect.bottom += Y * s - rect.top;
                rect.left = X * s;
                rect.top = Y * s;
            }
            if (!(uFlags & SWP_NOSIZE)) {
                rect.right = rect.left + std::max(cx, 0) * s;
                rect.bottom = rect.top + std::max(cy, 0) * s;
            }
            if (!(uFlags & SWP_NOZORDER)) {
                // The sibling list is copied before and after placeLocked. Comparing the copies
                // tells whether the Z order really changed, because asking for the place a window
                // already holds changes nothing.
                auto siblings = [&] {
                    return w->parent ? ws->windowLocked(w->parent)->children : ws->topLevelLocked();
                };
                std::vector<HWND> before = siblings();
                ws->placeLocked(hWnd, hWndInsertAfter);
                zChanged = siblings() != before;
            }
        }
        // One WM_WINDOWPOSCHANGED for the move, the size and the Z order together; a change of
        // visibility sends its own.
        UINT posFlags = (uFlags & SWP_NOACTIVATE) | (zChanged ? 0 : SWP_NOZORDER);
        // setRect runs only when a move, a resize or a real Z change was asked for, so a show or
        // hide request alone skips it. Showing is checked first, so SWP_SHOWWINDOW wins over
        // SWP_HIDEWINDOW.
        if ((uFlags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE) || zChanged)
            ws->setRect(hWnd, rect, posFlags);
        if (uFlags & SWP_SHOWWINDOW)
            ws->showWindow(hWnd, (uFlags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
        else if (uFlags & SWP_HIDEWINDOW)
            ws->showWindow(hWnd, SW_HIDE);
        return TRUE;
    });
}

PLATFORM_API BOOL GetWindowRect(HWND hWnd, LPRECT lpRect) {
    return device::apiCall(FALSE, [&](const DeviceParts& parts) -> BOOL {
        WindowSystem* ws = parts.windows;
        if (!lpRect)
            return FALSE;
        int s = ws->callerScale();
        std::lock_guard lock(ws->lock());
        Window* w = ws->windowLocked(hWnd);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        *lpRect = divided(ws->screenRectLocked(*w), s);
        return TRUE;
    });
}

PLATFORM_API BOOL GetClientRect(HWND hWnd, LPRECT lpRect) {
    return device::apiCall(FALSE, [&](const DeviceParts& parts) -> BOOL {
        WindowSystem* ws = parts.windows;
        if (!lpRect)
            return FALSE;
        int s = ws->callerScale();
        std::lock_guard lock(ws->lock());
        Window* w = ws->windowLocked(hWnd);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        // The client rect starts at 0, 0. Its size is the width and height of the rect
        // clientInsetsLocked returns, each divided by the scale.
        RECT c = ws->clientInsetsLocked(*w);
        *lpRect = {0, 0, (c.right - c.left) / s, (c.bottom - c.top) / s};
        return TRUE;
    });
}

PLATFORM_API int MapWindowPoints(HWND hWndFrom, HWND hWndTo, LPPOINT lpPoints, UINT cPoints) {
    return device::apiCall(0, [&](const DeviceParts& parts) -> int {
        WindowSystem* ws = parts.windows;
        // A null array is accepted only with a count of 0.
        if ((!lpPoints && cPoints))
            return 0;
        int s = ws->callerScale();
        std::lock_guard lock(ws->lock());
        // A null window stands for the screen, whose origin is 0, 0. Each client origin is
        // converted to caller pixels before subtracting. A client at panel (40, 60) with scale 2,
        // mapped to the screen, gives dx 20 and dy 30, which are added to every point.
        POINT from{0, 0}, to{0, 0};
        if (hWndFrom) {
            Window* w = ws->windowLocked(hWndFrom);
            if (!w) {
                SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                return 0;
            }
            RECT c = ws->clientScreenRectLocked(*w);
            from = {c.left / s, c.top / s};
        }
        if (hWndTo) {
            Window* w = ws->windowLocked(hWndTo);
            if (!w) {
                SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                return 0;
            }
            RECT c = ws->clientScreenRectLocked(*w);
            to = {c.left / s, c.top / s};
        }
        LONG dx = from.x - to.x, dy = from.y - to.y;
        for (UINT i = 0; i < cPoints; ++i) {
            lpPoints[i].x += dx;
            lpPoints[i].y += dy;
        }
        // The offsets are packed as 16-bit words, dx low and dy high, so a negative offset keeps
        // only its low 16 bits.
        return static_cast<int>(MAKELONG(WORD(dx), WORD(dy)));
    });
}

PLATFORM_API BOOL ClientToScreen(HWND hWnd, LPPOINT lpPoint) {
    if (!hWnd || !lpPoint)
        return FALSE;
    // MapWindowPoints returns 0 for a valid window at the screen origin, so failure is detected
    // through the last error instead. The error is cleared first, and MapWindowPoints sets it when
    // a handle is not found.
    SetLastError(0);
    MapWindowPoints(hWnd, HWND{}, lpPoint, 1);
    return GetLastError() == 0 ? TRUE : FALSE;
}

PLATFORM_API BOOL ScreenToClient(HWND hWnd, LPPOINT lpPoint) {
    if (!hWnd || !lpPoint)
        return FALSE;
    SetLastError(0);
    // Same check as ClientToScreen, mapping from the screen to the window.
    MapWindowPoints(HWND{}, hWnd, lpPoint, 1);
    return GetLastError() == 0 ? TRUE : FALSE;
}
