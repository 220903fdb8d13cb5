#pragma once

// What every standard control does alike: telling its parent, reading its own style, and the
// metrics of the dialog font that lays out its items.

#include "platform/window.h"

namespace device {

class WindowSystem;

class Control {
public:
    static WindowSystem& windows();
    static DWORD style(HWND hwnd);
    static int id(HWND hwnd);
    // WM_COMMAND (id, code) to the parent, sent; nothing for a window without one.
    static void notify(HWND hwnd, WORD code);
    // Height of one line of the dialog font in the owner's pixels: 13 at 96 DPI, scaled with the
    // logical DPI (list box items, combo box entries).
    static int lineHeight(HWND hwnd);
    // Average character width of the dialog font in the owner's pixels (6 at 96 DPI).
    static int charWidth(HWND hwnd);
    // Width of a scroll bar or of a combo box's arrow button in the owner's pixels.
    static int arrowWidth(HWND hwnd);
    // The client rectangle in the owner's pixels.
    static RECT clientRect(HWND hwnd);
    static bool contains(const RECT& r, int x, int y) {
        return x >= r.left && y >= r.top && x < r.right && y < r.bottom;
    }
    // Signed client coordinates of a mouse message.
    static int pointX(LPARAM lParam) { return static_cast<short>(LOWORD(lParam)); }
    static int pointY(LPARAM lParam) { return static_cast<short>(HIWORD(lParam)); }
};

} // namespace device
