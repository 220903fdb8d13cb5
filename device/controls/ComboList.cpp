/*
 * Runs the dropped list of a combo box. create makes a hidden 1×1 top-level pop-up owned by the
 * combo box's root window and passes the combo box's handle as the creation parameter, which
 * WM_NCCREATE stores in the list's own State. A stylus-down inside the client area starts
 * tracking, and the matching stylus-up inside it chooses the entry under it through
 * ComboBox::choose. A down outside, an up outside or off every entry, a lost capture or
 * WM_CANCELMODE each close the list with ComboBox::closeUp(combo, false). The entries and scroll
 * position belong to the combo box's State, so LB_SETTOPINDEX writes listTop there rather than in
 * the list's state.
 */
#include "device/controls/ComboList.h"

#include "device/controls/ComboBox.h"
#include "device/controls/Control.h"
#include "device/window/WindowSystem.h"

namespace device {

// Owner and instance are read under the lock, and the lock is released before CreateWindowExW,
// whose creation messages reach proc. Returns a null handle when combo is not a window. The 1×1
// size at 0,0 is only a placeholder until the list is dropped.
HWND ComboList::create(HWND combo) {
    HWND owner;
    HINSTANCE instance;
    {
        WindowSystem& ws = Control::windows();
        std::lock_guard lock(ws.lock());
        Window* w = ws.windowLocked(combo);
        if (!w)
            return {};
        owner = ws.rootLocked(combo);
        instance = w->instance;
    }
    // The combo box's handle travels as an integer in lpCreateParams and is unpacked as a 32-bit
    // value in WM_NCCREATE.
    return CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kClassName, u"", WS_POPUP | WS_BORDER,
                           0, 0, 1, 1, owner, HMENU{}, instance,
                           reinterpret_cast<LPVOID>(static_cast<std::uintptr_t>(combo.value)));
}

HWND ComboList::comboOf(HWND hwnd) {
    WindowSystem& ws = Control::windows();
    std::lock_guard lock(ws.lock());
    auto* s = ws.stateLocked<State>(hwnd);
    return s ? s->combo : HWND{};
}

LRESULT ComboList::proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_NCCREATE: {
        auto state = std::make_unique<State>();
        if (auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam))
            state->combo = HWND{
                static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(cs->lpCreateParams))};
        Control::windows().setState(hwnd, std::move(state));
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
    case WM_ACTIVATE:
        return 0; // it never takes the focus from its combo box
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        return onLButtonDown(hwnd, lParam);
    case WM_LBUTTONUP:
        return onLButtonUp(hwnd, lParam);
    case LB_SETTOPINDEX:
        return onSetTopIndex(hwnd, wParam);
    // Losing the capture cancels the list: the combo box sends CBN_SELENDCANCEL and then
    // CBN_CLOSEUP.
    case WM_CAPTURECHANGED:
    case WM_CANCELMODE:
        if (HWND combo = comboOf(hwnd))
            ComboBox::closeUp(combo, false);
        return 0;
    default:
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

// A double tap is handled like a single one. tracking records whether the stylus went down inside
// the client area, so the later up only chooses when the whole tap began in the list.
LRESULT ComboList::onLButtonDown(HWND hwnd, LPARAM lParam) {
    HWND combo = comboOf(hwnd);
    if (!combo)
        return 0;
    bool inside = Control::contains(Control::clientRect(hwnd), Control::pointX(lParam),
                                    Control::pointY(lParam));
    {
        WindowSystem& ws = Control::windows();
        std::lock_guard lock(ws.lock());
        if (auto* s = ws.stateLocked<State>(hwnd))
            s->tracking = inside;
    }
    if (!inside)
        ComboBox::closeUp(combo, false); // a tap elsewhere only closes the list
    return 0;
}

// tracking is read and cleared together, so an up without a matching down inside the list does
// nothing but close it.
LRESULT ComboList::onLButtonUp(HWND hwnd, LPARAM lParam) {
    HWND combo = comboOf(hwnd);
    bool tracking = false;
    {
        WindowSystem& ws = Control::windows();
        std::lock_guard lock(ws.lock());
        if (auto* s = ws.stateLocked<State>(hwnd)) {
            tracking = s->tracking;
            s->tracking = false;
        }
    }
    if (!combo || !tracking)
        return 0;
    int x = Control::pointX(lParam), y = Control::pointY(lParam);
    // Only y is passed to entryAt, because x has already been checked to lie inside the client
    // area.
    int index =
        Control::contains(Control::clientRect(hwnd), x, y) ? ComboBox::entryAt(combo, y) : -1;
    if (index >= 0)
        ComboBox::choose(combo, index);
    else
        ComboBox::closeUp(combo, false);
    return 0;
}

// The index is cast through intptr_t so that a negative wParam stays negative and is rejected by
// valid. For example, 4 with 10 entries sets the combo box's listTop to 4, while 12 returns
// LB_ERR.
LRESULT ComboList::onSetTopIndex(HWND hwnd, WPARAM index) {
    HWND combo = comboOf(hwnd);
    int i = static_cast<int>(static_cast<std::intptr_t>(index));
    WindowSystem& ws = Control::windows();
    std::lock_guard lock(ws.lock());
    auto* s = ws.stateLocked<ComboBox::State>(combo);
    if (!s || !s->entries.valid(i))
        return LB_ERR;
    s->listTop = i;
    ws.changed().notify_all();
    return LB_OKAY;
}

} // namespace device
