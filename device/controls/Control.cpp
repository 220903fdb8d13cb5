/*
 * Reads a control's window record under the window system's lock for its style, id, parent and
 * owner's scale, and converts the dialog-font and arrow metrics into that owner's pixels. Each
 * lookup holds the lock only for the read. notify copies the parent and id out inside a block and
 * sends WM_COMMAND after the lock is released, so the parent's procedure runs unlocked.
 */
#include "device/controls/Control.h"

#include "device/core/Metrics.h"
#include "device/kernel/ApiEntry.h"
#include "device/window/WindowSystem.h"

namespace device {

namespace {

// Window-system scale of a window's owner process (1 or 2).
int scaleOf(WindowSystem& ws, HWND hwnd) {
    std::lock_guard lock(ws.lock());
    Window* w = ws.windowLocked(hwnd);
    // A window that is gone counts as scale 1.
    return w ? w->scale : 1;
}

} // namespace

WindowSystem& Control::windows() {
    return *bootedParts()->windows;
}

DWORD Control::style(HWND hwnd) {
    WindowSystem& ws = windows();
    std::lock_guard lock(ws.lock());
    Window* w = ws.windowLocked(hwnd);
    return w ? w->style : 0;
}

int Control::id(HWND hwnd) {
    WindowSystem& ws = windows();
    std::lock_guard lock(ws.lock());
    Window* w = ws.windowLocked(hwnd);
    // A missing window gives 0, the same as a control whose id is 0.
    return w ? static_cast<int>(w->id) : 0;
}

void Control::notify(HWND hwnd, WORD code) {
    HWND parent;
    UINT id = 0;
    {
        WindowSystem& ws = windows();
        std::lock_guard lock(ws.lock());
        Window* w = ws.windowLocked(hwnd);
        if (!w)
            return;
        parent = w->parent;
        id = w->id;
    }
    if (parent)
        windows().sendMessage(parent, WM_COMMAND, MAKELONG(WORD(id), code), LPARAM(hwnd.value));
}

int Control::lineHeight(HWND hwnd) {
    WindowSystem& ws = windows();
    int s = scaleOf(ws, hwnd);
    int x, y;
    ws.dialogBaseUnits(s, x, y); // in the owner's pixels
    return y;
}

int Control::charWidth(HWND hwnd) {
    WindowSystem& ws = windows();
    int s = scaleOf(ws, hwnd);
    int x, y;
    ws.dialogBaseUnits(s, x, y);
    return x;
}

int Control::arrowWidth(HWND hwnd) {
    WindowSystem& ws = windows();
    int s = scaleOf(ws, hwnd);
    // The DPI-scaled width is divided by the owner's scale: a scaled width of 26 with scale 2
    // gives 13 owner pixels.
    return metrics::scaled(metrics::kArrowWidth, ws.logicalDpi()) / s;
}

RECT Control::clientRect(HWND hwnd) {
    RECT r{};
    // If GetClientRect fails, the rectangle stays all zero.
    GetClientRect(hwnd, &r);
    return r;
}

} // namespace device
