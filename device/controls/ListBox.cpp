/*
 * Single-selection list box window procedure. Its State holds the ItemList entries, the selected
 * index, the first shown entry top, the entry height and the focus and mouse-tracking flags;
 * handlers reach it through Control::withState, and ListEntries converts the index and text
 * arguments of the entry messages. A button press selects the entry under the point and captures
 * the mouse, and the release sends LBN_SELCHANGE. Keys go through userSelect, which clamps the
 * index and scrolls top so the entry lies in the page. Notifications go out only under LBS_NOTIFY.
 */
#include "device/controls/ListBox.h"

#include <algorithm>

#include "device/controls/Control.h"
#include "device/controls/ListEntries.h"
#include "device/core/Text.h"
#include "device/window/InternalMessages.h"
#include "device/window/WindowSystem.h"

namespace device {

LRESULT ListBox::proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_NCCREATE:
        return onCreate(hwnd, wParam, lParam);
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case LB_ADDSTRING:
        return onAddString(hwnd, lParam);
    case LB_INSERTSTRING:
        return onInsertString(hwnd, wParam, lParam);
    case LB_DELETESTRING:
        return onDeleteString(hwnd, wParam);
    case LB_RESETCONTENT:
        return onResetContent(hwnd);
    case LB_GETCOUNT:
        return Control::withState<State>(hwnd, LB_ERR,
                                         [](State& s) { return LRESULT(s.entries.count()); });
    case LB_GETCURSEL:
        return Control::withState<State>(hwnd, LB_ERR,
                                         [](State& s) { return LRESULT(s.selected); });
    case LB_SETCURSEL:
        return onSetCurSel(hwnd, wParam);
    case LB_GETSEL:
        return onGetSel(hwnd, wParam);
    case LB_SETSEL:
        return LB_ERR; // single selection only
    case LB_GETTEXT:
        return onGetText(hwnd, wParam, lParam);
    case LB_GETTEXTLEN:
        return onGetTextLen(hwnd, wParam);
    case LB_FINDSTRING:
        return onFind(hwnd, wParam, lParam, false);
    case LB_FINDSTRINGEXACT:
        return onFind(hwnd, wParam, lParam, true);
    case LB_SELECTSTRING:
        return onSelectString(hwnd, wParam, lParam);
    case LB_GETITEMDATA:
        return onItemData(hwnd, wParam, 0, false);
    case LB_SETITEMDATA:
        return onItemData(hwnd, wParam, lParam, true);
    case LB_GETTOPINDEX:
        return Control::withState<State>(hwnd, LB_ERR, [](State& s) { return LRESULT(s.top); });
    case kLbSetIconSize:
        return onSetIconSize(hwnd, wParam);
    case LB_SETTOPINDEX:
        return onSetTopIndex(hwnd, wParam);
    case WM_LBUTTONDOWN:
        return onLButtonDown(hwnd, lParam);
    case WM_LBUTTONUP:
        return onLButtonUp(hwnd);
    case WM_LBUTTONDBLCLK:
        // A double-click only notifies; it selects nothing itself.
        if (notifies(hwnd))
            Control::notify(hwnd, LBN_DBLCLK);
        return 0;
    case WM_KEYDOWN:
        return onKeyDown(hwnd, wParam);
    case WM_SETFOCUS:
        return onFocus(hwnd, true);
    case WM_KILLFOCUS:
        return onFocus(hwnd, false);
    // Losing the capture ends tracking, so a later button-up sends no LBN_SELCHANGE.
    case WM_CAPTURECHANGED:
    case WM_CANCELMODE:
        Control::withState<State>(hwnd, 0, [](State& s) {
            s.tracking = false;
            return 0;
        });
        return 0;
    default:
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

// The sort flag comes from the create style and stays fixed; the entry height starts at one line
// and never below 1, since each click divides its y coordinate by it.
LRESULT ListBox::onCreate(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    bool sorted = cs && (static_cast<DWORD>(cs->style) & LBS_SORT);
    auto state = std::make_unique<State>(sorted);
    state->itemHeight = std::max(1, Control::lineHeight(hwnd));
    Control::windows().setState(hwnd, std::move(state));
    return DefWindowProcW(hwnd, WM_NCCREATE, wParam, lParam);
}

bool ListBox::notifies(HWND hwnd) {
    return (Control::style(hwnd) & LBS_NOTIFY) != 0;
}

LRESULT ListBox::onAddString(HWND hwnd, LPARAM text) {
    return Control::withState<State>(
        hwnd, LB_ERR, [&](State& s) { return ListEntries::add(s.entries, s.selected, text); });
}

LRESULT ListBox::onInsertString(HWND hwnd, WPARAM index, LPARAM text) {
    return Control::withState<State>(hwnd, LB_ERR, [&](State& s) {
        return ListEntries::insert(s.entries, s.selected, index, text);
    });
}

// The result is the number of entries left; top moves to the new last entry when it pointed past
// the end, and to 0 when the list became empty.
LRESULT ListBox::onDeleteString(HWND hwnd, WPARAM index) {
    int i = ListEntries::index(index);
    return Control::withState<State>(hwnd, LB_ERR, [&](State& s) {
        if (!s.entries.erase(i, s.selected))
            return LB_ERR;
        if (s.top >= s.entries.count())
            s.top = std::max(0, s.entries.count() - 1);
        return LRESULT(s.entries.count());
    });
}

LRESULT ListBox::onResetContent(HWND hwnd) {
    return Control::withState<State>(hwnd, LB_ERR, [](State& s) {
        s.entries.clear();
        s.selected = -1;
        s.top = 0;
        return LRESULT(TRUE);
    });
}

// Unlike userSelect, this only moves top upward, so selecting an entry below the shown page does
// not scroll to it.
LRESULT ListBox::onSetCurSel(HWND hwnd, WPARAM index) {
    int i = ListEntries::index(index);
    return Control::withState<State>(hwnd, LB_ERR, [&](State& s) {
        if (i == -1) {
            // No selection; the result is LB_ERR although nothing went wrong.
            s.selected = -1;
            return LB_ERR;
        }
        if (!s.entries.valid(i))
            return LB_ERR;
        s.selected = i;
        if (i < s.top)
            s.top = i;
        return LRESULT(i);
    });
}

// 1 when entry i is the selected one, 0 for any other valid entry.
LRESULT ListBox::onGetSel(HWND hwnd, WPARAM index) {
    int i = ListEntries::index(index);
    return Control::withState<State>(hwnd, LB_ERR, [&](State& s) {
        if (!s.entries.valid(i))
            return LB_ERR;
        return LRESULT(s.selected == i ? 1 : 0);
    });
}

LRESULT ListBox::onGetText(HWND hwnd, WPARAM index, LPARAM buffer) {
    return Control::withState<State>(
        hwnd, LB_ERR, [&](State& s) { return ListEntries::getText(s.entries, index, buffer); });
}

LRESULT ListBox::onGetTextLen(HWND hwnd, WPARAM index) {
    return Control::withState<State>(
        hwnd, LB_ERR, [&](State& s) { return ListEntries::textLength(s.entries, index); });
}

LRESULT ListBox::onFind(HWND hwnd, WPARAM after, LPARAM text, bool exact) {
    return Control::withState<State>(
        hwnd, LB_ERR, [&](State& s) { return ListEntries::find(s.entries, after, text, exact); });
}

// The search wraps round from after `after` and matches entries that begin with the text; no
// LBN_SELCHANGE is sent.
LRESULT ListBox::onSelectString(HWND hwnd, WPARAM after, LPARAM text) {
    std::u16string_view t = view(reinterpret_cast<LPCWSTR>(text));
    return Control::withState<State>(hwnd, LB_ERR, [&](State& s) {
        int found = s.entries.find(t, ListEntries::index(after), false);
        if (found < 0)
            return LB_ERR; // the selection stays as it was
        s.selected = found;
        if (found < s.top)
            s.top = found;
        return LRESULT(found);
    });
}

LRESULT ListBox::onItemData(HWND hwnd, WPARAM index, LPARAM data, bool set) {
    return Control::withState<State>(
        hwnd, LB_ERR, [&](State& s) { return ListEntries::itemData(s.entries, index, data, set); });
}

// Sizes above 256 are cut to 256. iconSize is multiplied by the window's scale, itemHeight is not:
// 32 pixels give an entry height of max(line, 32 + 8) = 40, and 0 sets it back to one line.
LRESULT ListBox::onSetIconSize(HWND hwnd, WPARAM size) {
    int pixels = static_cast<int>(std::min<WPARAM>(size, 256));
    int line = std::max(1, Control::lineHeight(hwnd));
    WindowSystem& ws = Control::windows();
    std::lock_guard lock(ws.lock());
    Window* w = ws.windowLocked(hwnd, false);
    auto* s = ws.stateLocked<State>(hwnd);
    if (!w || !s)
        return 0;
    s->iconSize = pixels * w->scale;
    // Each entry holds its icon with a little room above and below.
    s->itemHeight = pixels > 0 ? std::max(line, pixels + pixels / 4) : line;
    ws.changed().notify_all();
    return 0;
}

LRESULT ListBox::onSetTopIndex(HWND hwnd, WPARAM index) {
    int i = ListEntries::index(index);
    return Control::withState<State>(hwnd, LB_ERR, [&](State& s) {
        if (!s.entries.valid(i))
            return LB_ERR;
        s.top = i;
        return LB_OKAY;
    });
}

// The entry is top + y / itemHeight: with 16-pixel entries, top 3 and y 40 the press selects entry
// 5. Capture and tracking start only on an entry, so after a press below the entries the release
// sends nothing.
LRESULT ListBox::onLButtonDown(HWND hwnd, LPARAM lParam) {
    SetFocus(hwnd);
    int y = Control::pointY(lParam);
    bool onEntry = false;
    Control::withState<State>(hwnd, 0, [&](State& s) {
        // The empty space below the last entry selects nothing.
        int index = s.top + std::max(y, 0) / s.itemHeight;
        onEntry = s.entries.valid(index);
        if (onEntry) {
            s.selected = index;
            s.tracking = true;
        }
        return 0;
    });
    if (onEntry)
        SetCapture(hwnd);
    return 0;
}

// tracking is read and cleared together; the capture is released only while this window still
// holds it.
LRESULT ListBox::onLButtonUp(HWND hwnd) {
    bool tracking = false;
    int count = 0;
    Control::withState<State>(hwnd, 0, [&](State& s) {
        tracking = s.tracking;
        s.tracking = false;
        count = s.entries.count();
        return 0;
    });
    if (!tracking)
        return 0;
    if (GetCapture() == hwnd)
        ReleaseCapture();
    // Every tap tells the parent, even one on the entry already selected.
    if (count > 0 && notifies(hwnd))
        Control::notify(hwnd, LBN_SELCHANGE);
    return 0;
}

// The page is how many whole entries fit in the client height, at least 1. With a page of 5 and
// top 0, selecting 7 scrolls top to 3, showing entries 3 to 7. An empty list ignores the call, and
// LBN_SELCHANGE goes out only when the index changed.
void ListBox::userSelect(HWND hwnd, int index) {
    int page = 1;
    {
        WindowSystem& ws = Control::windows();
        std::lock_guard lock(ws.lock());
        if (auto* s = ws.stateLocked<State>(hwnd))
            page = s->itemHeight;
    }
    RECT r = Control::clientRect(hwnd);
    page = std::max(1, (r.bottom - r.top) / std::max(1, page));
    bool changed = false;
    Control::withState<State>(hwnd, 0, [&](State& s) {
        if (s.entries.count() == 0)
            return 0;
        index = std::clamp(index, 0, s.entries.count() - 1);
        changed = s.selected != index;
        s.selected = index;
        if (index < s.top)
            s.top = index;
        else if (index >= s.top + page)
            s.top = index - page + 1;
        return 0;
    });
    if (changed && notifies(hwnd))
        Control::notify(hwnd, LBN_SELCHANGE);
}

// Moves are relative to the selection; with none, Up and Down select entry 0 and Page Down the
// last entry of the first page. With a page of 5 and entry 7 selected, Page Up goes to 3 and Page
// Down to 11, and userSelect clamps both to the list.
LRESULT ListBox::onKeyDown(HWND hwnd, WPARAM vk) {
    int selected = -1, count = 0, height = 1;
    Control::withState<State>(hwnd, 0, [&](State& s) {
        selected = s.selected;
        count = s.entries.count();
        height = s.itemHeight;
        return 0;
    });
    RECT r = Control::clientRect(hwnd);
    int page = std::max(1, (r.bottom - r.top) / std::max(1, height));
    switch (vk) {
    case VK_UP:
        userSelect(hwnd, selected < 0 ? 0 : selected - 1);
        break;
    case VK_DOWN:
        userSelect(hwnd, selected + 1);
        break;
    case VK_PRIOR:
        userSelect(hwnd, selected - page + 1);
        break;
    case VK_NEXT:
        userSelect(hwnd, selected < 0 ? page - 1 : selected + page - 1);
        break;
    case VK_HOME:
        userSelect(hwnd, 0);
        break;
    case VK_END:
        userSelect(hwnd, count - 1);
        break;
    default:
        break;
    }
    return 0;
}

// The flag changes before LBN_SETFOCUS or LBN_KILLFOCUS goes out.
LRESULT ListBox::onFocus(HWND hwnd, bool gained) {
    Control::withState<State>(hwnd, 0, [&](State& s) {
        s.focused = gained;
        return 0;
    });
    if (notifies(hwnd))
        Control::notify(hwnd, gained ? LBN_SETFOCUS : LBN_KILLFOCUS);
    return 0;
}

} // namespace device
