/*
 * Handles the Button window class: proc routes each message to a handler that reads or changes the
 * window's Button::State through Control::withState. A click takes two steps, either stylus down
 * then stylus up inside the client area, or Space down then Space up. Either path ends in click,
 * which updates the check for the auto types and then sends BN_CLICKED. Check changes go through
 * onSetCheck, which clamps the value by type and notifies the window system's changed() condition
 * only when the value differs. An auto radio button then unchecks the other auto radio buttons of
 * its WS_GROUP group by sending them BM_SETCHECK.
 */
#include "device/controls/Button.h"

#include <algorithm>

#include "device/controls/Control.h"
#include "device/window/WindowSystem.h"

namespace device {

namespace {

// Highest check state each type holds; BM_SETCHECK clamps to it. Check boxes of two states
// still show the indeterminate state when a program sets it; a tap makes them checked.
int maxCheck(DWORD type) {
    switch (type) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
        return BST_INDETERMINATE;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
        return BST_CHECKED;
    default:
        return BST_UNCHECKED;
    }
}

} // namespace

std::optional<int> Button::State::checkState() const {
    // Only check boxes and radio buttons report a check state; push buttons and group boxes report
    // none.
    if (isCheckBox(type) || isRadio(type))
        return check;
    return std::nullopt;
}

bool Button::isCheckBox(DWORD type) {
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE ||
           type == BS_AUTO3STATE;
}

bool Button::isRadio(DWORD type) {
    return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}

LRESULT Button::proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_NCCREATE:
        return onCreate(hwnd, wParam, lParam);
    case WM_GETDLGCODE:
        return onGetDlgCode(hwnd);
    case BM_GETCHECK:
        return getCheck(hwnd);
    case BM_SETCHECK:
        return onSetCheck(hwnd, wParam);
    case BM_GETSTATE:
        return onGetState(hwnd);
    case BM_SETSTATE:
        return onSetState(hwnd, wParam != 0);
    case BM_SETSTYLE:
        return onSetStyle(hwnd, wParam);
    case BM_CLICK:
        // A click as the stylus makes it; a disabled button takes none.
        if (IsWindowEnabled(hwnd)) {
            onLButtonDown(hwnd);
            // lParam 0 is the point (0, 0), the top-left corner of the client area, so the
            // simulated release lands on the button.
            onLButtonUp(hwnd, 0);
        }
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        return onLButtonDown(hwnd);
    case WM_LBUTTONUP:
        return onLButtonUp(hwnd, lParam);
    case WM_KEYDOWN:
        return onKeyDown(hwnd, wParam);
    case WM_KEYUP:
        return onKeyUp(hwnd, wParam);
    case WM_SETFOCUS:
        return onFocus(hwnd, true);
    case WM_KILLFOCUS:
        return onFocus(hwnd, false);
    case WM_CAPTURECHANGED:
    case WM_CANCELMODE:
        // Losing the capture, or a cancel, ends a stylus press without a click; a held Space is
        // not affected.
        Control::withState<State>(hwnd, [](State& s) { s.tracking = s.pushed = false; });
        return 0;
    default:
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

LRESULT Button::onCreate(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    auto state = std::make_unique<State>();
    // Without a CREATESTRUCTW, the type stays BS_PUSHBUTTON.
    if (auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam))
        state->type = static_cast<DWORD>(cs->style) & BS_TYPEMASK;
    // The state is attached before DefWindowProcW runs, so messages handled during the rest of
    // creation find it.
    Control::windows().setState(hwnd, std::move(state));
    return DefWindowProcW(hwnd, WM_NCCREATE, wParam, lParam);
}

DWORD Button::type(HWND hwnd) {
    return Control::style(hwnd) & BS_TYPEMASK;
}

// Gives 0, which is BST_UNCHECKED, when the window has no State.
int Button::getCheck(HWND hwnd) {
    int check = 0;
    Control::withState<State>(hwnd, [&](State& s) { check = s.check; });
    return check;
}

// Reads the type from the live style rather than from State::type.
LRESULT Button::onGetDlgCode(HWND hwnd) {
    switch (type(hwnd)) {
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
}

LRESULT Button::onSetCheck(HWND hwnd, WPARAM check) {
    DWORD t = type(hwnd);
    // Clamps by type. BST_INDETERMINATE (2) sent to a radio button is stored as BST_CHECKED (1),
    // and any value sent to a push button is stored as BST_UNCHECKED.
    int value = static_cast<int>(std::min<WPARAM>(check, WPARAM(maxCheck(t))));
    bool changed = false;
    Control::withState<State>(hwnd, [&](State& s) {
        changed = s.check != value;
        s.check = value;
    });
    // Waiters wake only on a real change, so repeating the same BM_SETCHECK wakes nothing.
    if (changed)
        Control::windows().changed().notify_all();
    return 0;
}

LRESULT Button::onGetState(HWND hwnd) {
    LRESULT result = 0;
    Control::withState<State>(hwnd, [&](State& s) {
        // BST_PUSHED and BST_FOCUS are ORed onto the check value. A checked box that is held and
        // focused reports BST_CHECKED | BST_PUSHED | BST_FOCUS.
        result =
            s.check | (s.pushed ? LRESULT(BST_PUSHED) : 0) | (s.focused ? LRESULT(BST_FOCUS) : 0);
    });
    return result;
}

LRESULT Button::onSetState(HWND hwnd, bool pushed) {
    Control::withState<State>(hwnd, [&](State& s) { s.pushed = pushed; });
    return 0;
}

LRESULT Button::onSetStyle(HWND hwnd, WPARAM style) {
    DWORD old = Control::style(hwnd);
    // Only the low 16 bits are replaced and the high word is kept: an old style of 0x50010000 with
    // style 3 becomes 0x50010003.
    DWORD updated = (old & 0xFFFF0000u) | (static_cast<DWORD>(style) & 0xFFFFu);
    if (updated != old)
        SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(updated));
    // State::type is refreshed even when the style did not change.
    Control::withState<State>(hwnd, [&](State& s) { s.type = updated & BS_TYPEMASK; });
    return 0;
}

LRESULT Button::onLButtonDown(HWND hwnd) {
    // Group boxes never take the focus, the capture or a press.
    if (type(hwnd) == BS_GROUPBOX)
        return 0;
    SetFocus(hwnd);
    SetCapture(hwnd);
    Control::withState<State>(hwnd, [](State& s) { s.tracking = s.pushed = true; });
    return 0;
}

LRESULT Button::onLButtonUp(HWND hwnd, LPARAM lParam) {
    bool tracking = false;
    Control::withState<State>(hwnd, [&](State& s) {
        tracking = s.tracking;
        s.tracking = s.pushed = false;
    });
    // A release with no matching press on this button, including one whose press was cancelled by
    // a capture change or a focus loss, does nothing.
    if (!tracking)
        return 0;
    if (GetCapture() == hwnd)
        ReleaseCapture();
    // Lifting the stylus outside the button takes the click back.
    if (Control::contains(Control::clientRect(hwnd), Control::pointX(lParam),
                          Control::pointY(lParam)))
        click(hwnd);
    return 0;
}

LRESULT Button::onKeyDown(HWND hwnd, WPARAM vk) {
    // Only Space presses a button from the keyboard; key repeats just set the same flags again.
    if (vk == VK_SPACE && type(hwnd) != BS_GROUPBOX)
        Control::withState<State>(hwnd, [](State& s) { s.spaceDown = s.pushed = true; });
    return 0;
}

LRESULT Button::onKeyUp(HWND hwnd, WPARAM vk) {
    if (vk != VK_SPACE)
        return 0;
    bool down = false;
    Control::withState<State>(hwnd, [&](State& s) {
        down = s.spaceDown;
        s.spaceDown = s.pushed = false;
    });
    // A Space release whose press was cancelled by a focus loss does not click.
    if (down)
        click(hwnd);
    return 0;
}

LRESULT Button::onFocus(HWND hwnd, bool gained) {
    Control::withState<State>(hwnd, [&](State& s) {
        s.focused = gained;
        // Losing focus cancels both a held Space and a stylus press, so neither can complete a
        // click.
        if (!gained)
            s.spaceDown = s.pushed = s.tracking = false;
    });
    // BN_SETFOCUS and BN_KILLFOCUS go out only when the style has BS_NOTIFY.
    if (Control::style(hwnd) & BS_NOTIFY)
        Control::notify(hwnd, gained ? BN_SETFOCUS : BN_KILLFOCUS);
    return 0;
}

void Button::click(HWND hwnd) {
    switch (type(hwnd)) {
    case BS_AUTOCHECKBOX:
        // From BST_INDETERMINATE an auto check box goes to BST_CHECKED, because only a checked box
        // unchecks.
        onSetCheck(hwnd, getCheck(hwnd) == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
        break;
    case BS_AUTO3STATE:
        // Cycles through 0, 1, 2 and back to 0: unchecked, checked, indeterminate.
        onSetCheck(hwnd, WPARAM((getCheck(hwnd) + 1) % 3));
        break;
    case BS_AUTORADIOBUTTON:
        onSetCheck(hwnd, BST_CHECKED);
        // The button checks itself first and then clears its group; the group list leaves this
        // button out.
        checkAutoRadio(hwnd);
        break;
    case BS_GROUPBOX:
        // Group boxes send no BN_CLICKED.
        return;
    default:
        break;
    }
    Control::notify(hwnd, BN_CLICKED);
}

void Button::checkAutoRadio(HWND hwnd) {
    // The group runs from the last sibling with WS_GROUP at or before this button up to the
    // next one. Every auto radio button in it is cleared, hidden and disabled ones too: a group
    // never shows two choices.
    std::vector<HWND> group;
    {
        WindowSystem& ws = Control::windows();
        // The sibling list is read under the window-system lock and the group is copied out. The
        // BM_SETCHECK messages are sent only after this block ends and the lock is released.
        std::lock_guard lock(ws.lock());
        Window* w = ws.windowLocked(hwnd);
        Window* p = w && w->parent ? ws.windowLocked(w->parent) : nullptr;
        if (!p)
            return;
        const std::vector<HWND>& siblings = p->children;
        auto at = std::find(siblings.begin(), siblings.end(), hwnd);
        if (at == siblings.end())
            return;
        std::size_t i = static_cast<std::size_t>(at - siblings.begin());
        std::size_t first = i;
        // Walks back to the nearest sibling with WS_GROUP, or stops at index 0 if none has it.
        // With siblings [A(WS_GROUP), B, C, D(WS_GROUP), E] and button C, first becomes 0.
        while (first > 0) {
            Window* s = ws.windowLocked(siblings[first]);
            if (s && (s->style & WS_GROUP))
                break;
            --first;
        }
        for (std::size_t k = first; k < siblings.size(); ++k) {
            Window* s = ws.windowLocked(siblings[k], false);
            // Any WS_GROUP sibling after first ends the scan. In the example, D stops it, so only
            // A and B can be unchecked.
            if (k > first && s && (s->style & WS_GROUP))
                break;
            // Only siblings with a Button::State and the BS_AUTORADIOBUTTON type are collected.
            if (k != i && s && dynamic_cast<State*>(s->state.get()) &&
                (s->style & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
                group.push_back(siblings[k]);
        }
    }
    for (HWND other : group)
        Control::windows().sendMessage(other, BM_SETCHECK, BST_UNCHECKED, 0);
}

} // namespace device
