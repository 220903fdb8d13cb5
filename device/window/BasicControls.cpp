/*
 * Window procedures for a minimal button class and a static class, registered as system classes.
 * Each button gets a BasicButtonState at WM_NCCREATE that holds its check, a copy of its style and
 * whether the stylus is down. The helpers here hold the window system's lock only around that
 * state and never while sending a message. Stylus release, the space key and BM_CLICK all lead to
 * click, which updates the check according to the button type and then sends BN_CLICKED to the
 * parent.
 */
#include "device/window/BasicControls.h"

#include "device/window/WindowSystem.h"

namespace device {

namespace {

class BasicButtonState : public WindowState {
public:
    // Push, default push and group boxes report no check state; every other type reports its
    // stored check.
    std::optional<int> checkState() const override {
        DWORD type = style & BS_TYPEMASK;
        if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || type == BS_GROUPBOX)
            return std::nullopt;
        return check;
    }

    int check = BST_UNCHECKED; // BST_UNCHECKED, BST_CHECKED, BST_INDETERMINATE
    DWORD style = 0;           // a copy of the window style, for checkState
    bool pressed = false;      // the stylus went down on it and has not come up
};

DWORD styleOf(HWND hwnd) {
    return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
}

// Gives 0 (BST_UNCHECKED) when stateLocked finds no button state for the handle.
int getCheck(HWND hwnd) {
    WindowSystem& ws = *WindowSystem::current();
    std::lock_guard lock(ws.lock());
    auto* s = ws.stateLocked<BasicButtonState>(hwnd);
    return s ? s->check : 0;
}

void setCheck(HWND hwnd, int check) {
    WindowSystem& ws = *WindowSystem::current();
    std::lock_guard lock(ws.lock());
    if (auto* s = ws.stateLocked<BasicButtonState>(hwnd))
        s->check = check;
    // Wakes whatever waits on changed(), whether or not a state was updated.
    ws.changed().notify_all();
}

void notifyParent(HWND hwnd, WORD code) {
    HWND parent = GetParent(hwnd);
    if (parent)
        SendMessageW(parent, WM_COMMAND, MAKELONG(WORD(GetDlgCtrlID(hwnd)), code),
                     LPARAM(hwnd.value));
}

// Auto types change their own check before the parent hears BN_CLICKED, so the parent reads the
// new state; plain check boxes and radio buttons leave the check to the parent.
void click(HWND hwnd) {
    DWORD type = styleOf(hwnd) & BS_TYPEMASK;
    switch (type) {
    case BS_AUTOCHECKBOX:
        setCheck(hwnd, getCheck(hwnd) == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
        break;
    case BS_AUTO3STATE:
        // Cycles through the three states: 0 -> 1 -> 2 -> 0.
        setCheck(hwnd, (getCheck(hwnd) + 1) % 3);
        break;
    case BS_AUTORADIOBUTTON: {
        // Clear the other auto radio buttons of the group.
        HWND parent = GetParent(hwnd);
        // Walks the group forward from this button until it wraps back to it or the walk returns
        // null. Only auto radio buttons are cleared, and by message, so each one goes through its
        // own procedure.
        for (HWND h = GetNextDlgGroupItem(parent, hwnd, FALSE); h && h != hwnd;
             h = GetNextDlgGroupItem(parent, h, FALSE)) {
            if ((styleOf(h) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
                SendMessageW(h, BM_SETCHECK, BST_UNCHECKED, 0);
        }
        setCheck(hwnd, BST_CHECKED);
        break;
    }
    default:
        break;
    }
    notifyParent(hwnd, BN_CLICKED);
}

LRESULT buttonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    WindowSystem& ws = *WindowSystem::current();
    switch (msg) {
    case WM_NCCREATE: {
        auto state = std::make_unique<BasicButtonState>();
        // Copied at creation because checkState gets no handle to read the style with.
        state->style = static_cast<DWORD>(reinterpret_cast<CREATESTRUCTW*>(lParam)->style);
        ws.setState(hwnd, std::move(state));
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
    case WM_GETDLGCODE:
        switch (styleOf(hwnd) & BS_TYPEMASK) {
        case BS_DEFPUSHBUTTON:
            return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        case BS_PUSHBUTTON:
            return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
            return DLGC_BUTTON | DLGC_RADIOBUTTON;
        case BS_GROUPBOX:
            return DLGC_STATIC;
        default:
            return DLGC_BUTTON;
        }
    case BM_GETCHECK:
        return getCheck(hwnd);
    case BM_SETCHECK:
        // Only the low two bits count, and 3 becomes BST_CHECKED, so the stored check stays within
        // 0 to 2; e.g. wParam 7 -> 3 -> checked.
        setCheck(hwnd,
                 static_cast<int>(wParam & 3) == 3 ? BST_CHECKED : static_cast<int>(wParam & 3));
        return 0;
    case BM_CLICK:
        click(hwnd);
        return 0;
    case BM_SETSTYLE: {
        // Replaces the low 16 style bits, which hold the button type, with wParam's and keeps the
        // high window-style bits. The state's copy is updated too, so checkState sees the new
        // type.
        DWORD style = (styleOf(hwnd) & ~0xFFFFu) | (static_cast<DWORD>(wParam) & 0xFFFF);
        SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(style));
        std::lock_guard lock(ws.lock());
        if (auto* s = ws.stateLocked<BasicButtonState>(hwnd))
            s->style = style;
        return 0;
    }
    case WM_LBUTTONDOWN:
        // A group box ignores the stylus: no capture, no focus, no click.
        if ((styleOf(hwnd) & BS_TYPEMASK) == BS_GROUPBOX)
            return 0;
        // Capture keeps the release coming to this button even when the stylus has moved off it,
        // so the range test below can tell a click from a drag away.
        SetCapture(hwnd);
        SetFocus(hwnd);
        {
            std::lock_guard lock(ws.lock());
            if (auto* s = ws.stateLocked<BasicButtonState>(hwnd))
                s->pressed = true;
        }
        return 0;
    case WM_LBUTTONUP: {
        bool pressed = false;
        {
            std::lock_guard lock(ws.lock());
            if (auto* s = ws.stateLocked<BasicButtonState>(hwnd)) {
                pressed = s->pressed;
                s->pressed = false;
            }
        }
        ReleaseCapture();
        RECT client;
        GetClientRect(hwnd, &client);
        // Coordinates are read as signed shorts, so a release left of or above the button is
        // negative and fails the test; a press released outside changes nothing.
        auto x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
        if (pressed && x >= 0 && y >= 0 && x < client.right && y < client.bottom)
            click(hwnd);
        return 0;
    }
    case WM_KEYUP:
        // Space clicks on key up, with no matching key-down check.
        if (wParam == VK_SPACE)
            click(hwnd);
        return 0;
    default:
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

// Static text never takes part in keyboard navigation (DLGC_STATIC). It reports a stylus release
// to its parent only when it has SS_NOTIFY.
LRESULT staticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case WM_LBUTTONUP:
        if (styleOf(hwnd) & SS_NOTIFY) {
            HWND parent = GetParent(hwnd);
            if (parent)
                SendMessageW(parent, WM_COMMAND, MAKELONG(WORD(GetDlgCtrlID(hwnd)), STN_CLICKED),
                             LPARAM(hwnd.value));
        }
        return 0;
    default:
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

} // namespace

// These classes must be registered before any window of class Button or Static is created, e.g. by
// a dialog template.
void registerBasicControls(WindowSystem& windows) {
    windows.registerSystemClass(u"Button", buttonProc);
    windows.registerSystemClass(u"Static", staticProc);
}

} // namespace device
