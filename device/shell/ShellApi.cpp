// aygshell's presentation calls: SHInitDialog, SHCreateMenuBar, SHFindMenuBar, SHFullScreen,
// SHSipPreference and SHGetSpecialFolderPath.

#include <algorithm>
#include <mutex>
#include <string>

#include "device/controls/MenuBar.h"
#include "device/core/Text.h"
#include "device/kernel/ThreadStop.h"
#include "device/shell/ShellMetrics.h"
#include "device/system/Device.h"
#include "device/window/WindowSystem.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/shell.h"

using device::MenuBar;
using device::ShellMetrics;
using device::WindowSystem;

namespace {

WindowSystem* windows() {
    device::stopPoint();
    WindowSystem* ws = WindowSystem::current();
    if (!ws)
        SetLastError(ERROR_INVALID_PARAMETER);
    return ws;
}

// The folders this device has, below the root. A test may move the Windows folder to a very
// long path.
const char16_t* specialFolder(int csidl) {
    switch (csidl) {
    case CSIDL_WINDOWS: {
        device::Device* dev = device::Device::current();
        if (dev && !dev->config().options.faults.windowsFolder.empty())
            return dev->config().options.faults.windowsFolder.c_str();
        return u"\\Windows";
    }
    case CSIDL_DESKTOP:
    case CSIDL_DESKTOPDIRECTORY:
        return u"\\Windows\\Desktop";
    case CSIDL_PROGRAMS:
        return u"\\Windows\\Start Menu\\Programs";
    case CSIDL_STARTMENU:
        return u"\\Windows\\Start Menu";
    case CSIDL_STARTUP:
        return u"\\Windows\\StartUp";
    case CSIDL_FAVORITES:
        return u"\\Windows\\Favorites";
    case CSIDL_RECENT:
        return u"\\Windows\\Recent";
    case CSIDL_FONTS:
        return u"\\Windows\\Fonts";
    case CSIDL_PERSONAL:
        return u"\\My Documents";
    case CSIDL_APPDATA:
        return u"\\Application Data";
    case CSIDL_PROGRAM_FILES:
        return u"\\Program Files";
    default:
        return nullptr;
    }
}

// Makes every missing folder along path; false when one cannot be made.
bool makeFolders(std::u16string_view path) {
    for (std::size_t at = 1; at <= path.size(); ++at) {
        if (at != path.size() && path[at] != u'\\')
            continue;
        std::u16string prefix(path.substr(0, at));
        DWORD attributes = GetFileAttributesW(prefix.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES) {
            if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
                return false;
            continue;
        }
        if (!CreateDirectoryW(prefix.c_str(), nullptr))
            return false;
    }
    return true;
}

} // namespace

PLATFORM_API BOOL SHInitDialog(PSHINITDLGINFO pshidi) {
    WindowSystem* ws = windows();
    if (!ws)
        return FALSE;
    if (!pshidi || !(pshidi->dwMask & SHIDIM_FLAGS)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    HWND dialog = pshidi->hDlg;
    if (!IsWindow(dialog)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    DWORD flags = pshidi->dwFlags;
    if (flags & SHIDIF_DONEBUTTON) {
        auto ex = static_cast<DWORD>(GetWindowLongW(dialog, GWL_EXSTYLE));
        SetWindowLongW(dialog, GWL_EXSTYLE, static_cast<LONG>(ex | WS_EX_CAPTIONOKBTN));
    }
    if (flags & SHIDIF_SIPDOWN) {
        std::lock_guard lock(ws->lock());
        ws->shellLocked().sipUp = false;
    }
    if (flags & (SHIDIF_SIZEDLG | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_FULLSCREENNOMENUBAR)) {
        // Everything below the taskbar. The menu bar is a window of its own over the bottom
        // strip, and the input panel is not drawn over dialogs on this device, so every sizing
        // flag gets the same area. Its title and "ok" go into the navigation bar: the dialog
        // keeps no caption band of its own and starts right below the bar.
        {
            std::lock_guard lock(ws->lock());
            if (device::Window* w = ws->windowLocked(dialog); w && w->dialog)
                w->dialog->inNavigationBar = true;
        }
        ws->setRect(dialog, ShellMetrics::workArea(*ws));
    }
    if ((flags & SHIDIF_EMPTYMENU) && !MenuBar::find(*ws, dialog)) {
        SHMENUBARINFO info{};
        info.cbSize = sizeof info;
        info.hwndParent = dialog;
        info.dwFlags = SHCMBF_EMPTYBAR;
        if (DWORD error = MenuBar::create(info)) {
            SetLastError(error);
            return FALSE;
        }
    }
    return TRUE;
}

PLATFORM_API BOOL SHCreateMenuBar(SHMENUBARINFO* pmbi) {
    if (!windows())
        return FALSE;
    if (!pmbi) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (DWORD error = MenuBar::create(*pmbi)) {
        SetLastError(error);
        return FALSE;
    }
    return TRUE;
}

PLATFORM_API HWND SHFindMenuBar(HWND hwnd) {
    WindowSystem* ws = windows();
    return ws ? MenuBar::find(*ws, hwnd) : HWND{};
}

PLATFORM_API BOOL SHFullScreen(HWND hwndRequester, DWORD dwState) {
    WindowSystem* ws = windows();
    if (!ws)
        return FALSE;
    std::lock_guard lock(ws->lock());
    if (!ws->windowLocked(hwndRequester, false)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    auto& states = ws->shellLocked().fullScreen;
    std::erase_if(states,
                  [&](const auto& entry) { return !ws->windowLocked(HWND{entry.first}, false); });
    DWORD& bits = states[hwndRequester.value];
    // Each request overrides its opposite: the later of show and hide wins.
    for (auto [show, hide] : {std::pair(SHFS_SHOWTASKBAR, SHFS_HIDETASKBAR),
                              std::pair(SHFS_SHOWSIPBUTTON, SHFS_HIDESIPBUTTON),
                              std::pair(SHFS_SHOWSTARTICON, SHFS_HIDESTARTICON)}) {
        if (dwState & hide)
            bits = (bits & ~show) | hide;
        else if (dwState & show)
            bits = (bits & ~hide) | show;
    }
    // The taskbar follows the request once the shell has seen it.
    ws->notifyShellLocked();
    ws->changed().notify_all();
    return TRUE;
}

PLATFORM_API BOOL SHSipPreference(HWND hwnd, SIPSTATE st) {
    WindowSystem* ws = windows();
    if (!ws)
        return FALSE;
    if (hwnd && !IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    std::lock_guard lock(ws->lock());
    if (st == SIP_UP)
        ws->shellLocked().sipUp = true;
    else if (st == SIP_DOWN || st == SIP_FORCEDOWN)
        ws->shellLocked().sipUp = false;
    return TRUE;
}

PLATFORM_API BOOL SHGetSpecialFolderPath(HWND, LPWSTR lpszPath, int nFolder, BOOL fCreate) {
    device::stopPoint();
    const char16_t* folder = specialFolder(nFolder);
    if (!lpszPath || !folder) {
        if (lpszPath)
            lpszPath[0] = 0;
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::u16string_view path = device::view(folder);
    if (path.size() >= MAX_PATH) {
        lpszPath[0] = 0;
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return FALSE;
    }
    if (fCreate && !makeFolders(path))
        return FALSE;
    std::copy(path.begin(), path.end(), lpszPath);
    lpszPath[path.size()] = 0;
    return TRUE;
}
