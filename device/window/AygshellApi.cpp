// The dialog helpers of the shell library: Pocket PC presentation of dialogs, the menu bar
// lookup, special folders.

#include <algorithm>

#include "device/core/Text.h"
#include "device/kernel/ThreadStop.h"
#include "device/window/WindowSystem.h"
#include "platform/errors.h"
#include "platform/window.h"

using device::Window;
using device::WindowSystem;

// Only the flags are honoured: without SHIDIM_FLAGS in dwMask the call fails. The done button is
// just the WS_EX_CAPTIONOKBTN bit, set under the lock, and any of the three sizing flags gives the
// same result.
PLATFORM_API BOOL SHInitDialog(PSHINITDLGINFO pshidi) {
    device::stopPoint();
    WindowSystem* ws = WindowSystem::current();
    if (!ws || !pshidi || !(pshidi->dwMask & SHIDIM_FLAGS)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    HWND dialog = pshidi->hDlg;
    DWORD flags = pshidi->dwFlags;
    {
        std::lock_guard lock(ws->lock());
        Window* w = ws->windowLocked(dialog, false);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        if (flags & SHIDIF_DONEBUTTON)
            w->exStyle |= WS_EX_CAPTIONOKBTN;
    }
    // Runs after the lock is released; every sizing flag gives one rectangle: taskbar height to
    // the panel's bottom, across the full panel width.
    if (flags & (SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIZEDLG | SHIDIF_FULLSCREENNOMENUBAR)) {
        // The screen below the taskbar; there is no input panel to leave room for.
        int top = ws->taskbarHeight();
        ws->setRect(dialog, RECT{0, top, WindowSystem::kPanelWidth, WindowSystem::kPanelHeight});
    }
    return TRUE;
}

// Looks first for a top-level menu bar owned by hwnd, then for a direct child of hwnd of the menu
// bar class. The first match in each list wins; a null handle or no match gives null.
PLATFORM_API HWND SHFindMenuBar(HWND hwnd) {
    device::stopPoint();
    WindowSystem* ws = WindowSystem::current();
    if (!ws || !hwnd)
        return {};
    std::lock_guard lock(ws->lock());
    for (HWND h : ws->topLevelLocked()) {
        Window* w = ws->windowLocked(h, false);
        if (w && w->owner == hwnd &&
            device::equalsIgnoringCase(w->windowClass->name, WindowSystem::kMenuBarClass))
            return h;
    }
    if (Window* w = ws->windowLocked(hwnd, false)) {
        for (HWND h : w->children) {
            Window* c = ws->windowLocked(h, false);
            if (c && device::equalsIgnoringCase(c->windowClass->name, WindowSystem::kMenuBarClass))
                return h;
        }
    }
    return {};
}

// Maps a fixed set of CSIDL values to constant device paths; the window and the create flag are
// ignored. The buffer must have room for the longest path and its terminator.
PLATFORM_API BOOL SHGetSpecialFolderPath(HWND, LPWSTR lpszPath, int nFolder, BOOL) {
    device::stopPoint();
    if (!lpszPath) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const char16_t* path = nullptr;
    switch (nFolder) {
    case CSIDL_WINDOWS:
        path = u"\\Windows";
        break;
    case CSIDL_PROGRAMS:
        path = u"\\Windows\\Start Menu\\Programs";
        break;
    case CSIDL_PERSONAL:
        path = u"\\My Documents";
        break;
    case CSIDL_STARTUP:
        path = u"\\Windows\\StartUp";
        break;
    case CSIDL_DESKTOPDIRECTORY:
        path = u"\\Windows\\Desktop";
        break;
    case CSIDL_FONTS:
        path = u"\\Windows\\Fonts";
        break;
    case CSIDL_PROGRAM_FILES:
        path = u"\\Program Files";
        break;
    // Any other folder empties the buffer and fails, so the caller never reads stale text.
    default:
        lpszPath[0] = 0;
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Copies the characters, then terminates. For example, CSIDL_PERSONAL writes 13 characters and
    // puts the zero at index 13.
    std::u16string_view v(path);
    std::copy(v.begin(), v.end(), lpszPath);
    lpszPath[v.size()] = 0;
    return TRUE;
}
