/*
 * Tab control: tabs live in State, and their rectangles, in panel pixels relative to the client
 * area, are recomputed by layout after each insert, change and delete and on WM_SIZE and
 * WM_STYLECHANGED. Program coordinates are multiplied by the stored scale for hit tests and
 * divided by it for TCM_GETITEMRECT. User selection (tap, left/right arrow, TCM_SETCURFOCUS) goes
 * through choose, which asks the parent with TCN_SELCHANGING and reports TCN_SELCHANGE.
 * TCM_SETCURSEL changes the selection without notifying. find and tabPoint serve automation,
 * locating a tab control and a tab's screen point.
 */
#include "device/controls/TabControl.h"

#include <algorithm>
#include <tuple>

#include "device/controls/Control.h"
#include "device/core/Metrics.h"
#include "device/core/Text.h"
#include "device/paint/MnemonicText.h"
#include "device/window/WindowSystem.h"

namespace device {

// The captions are given as stored, with their '&' markers.
std::optional<std::vector<std::u16string>> TabControl::State::items() const {
    std::vector<std::u16string> captions;
    for (const Tab& tab : tabs)
        captions.push_back(tab.text);
    return captions;
}

// Does nothing when the window is gone. Tabs go in one row from x = 0, each as wide as its shown
// characters times the dialog base width plus a margin on each side. For example, "&General" shows
// 7 characters, so a width of 8 and a margin of 6 give 68 pixels. With TCS_BOTTOM the row sits at
// the client's bottom. scale is kept here for hitTest and TCM_GETITEMRECT.
void TabControl::State::layout(WindowSystem& ws, HWND hwnd) {
    Window* w = ws.windowLocked(hwnd, false);
    if (!w)
        return;
    scale = w->scale;
    RECT client = ws.clientScreenRectLocked(*w);
    int height = client.bottom - client.top;
    int dpi = ws.logicalDpi();
    int tabHeight = metrics::scaled(kTabHeight96, dpi);
    int margin = metrics::scaled(kTabMargin96, dpi);
    int charWidth = metrics::scaled(metrics::kDialogBaseX, dpi);
    int top = (w->style & TCS_BOTTOM) ? height - tabHeight : 0;
    int x = 0;
    for (Tab& tab : tabs) {
        int width =
            static_cast<int>(MnemonicText::parse(tab.text).text.size()) * charWidth + 2 * margin;
        tab.rect = {x, top, x + width, top + tabHeight};
        x += width;
    }
}

// The point is scaled into panel pixels to match the tab rectangles. The first tab containing it
// wins, and -1 means none.
int TabControl::State::hitTest(POINT program) const {
    POINT p{program.x * scale, program.y * scale};
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        if (Control::contains(tabs[i].rect, p.x, p.y))
            return static_cast<int>(i);
    }
    return -1;
}

LRESULT TabControl::proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_NCCREATE:
        return onNcCreate(hwnd, wParam, lParam);
    case WM_SIZE:
    case WM_STYLECHANGED:
        return onLayoutChange(hwnd);
    case WM_GETDLGCODE:
        // Asks the dialog to pass arrow keys here, which onKeyDown uses to move between tabs.
        return DLGC_WANTARROWS;
    case WM_LBUTTONDOWN:
        return onLButtonDown(hwnd, lParam);
    case WM_KEYDOWN:
        return onKeyDown(hwnd, wParam);
    case TCM_GETITEMCOUNT:
        return onGetItemCount(hwnd);
    case TCM_INSERTITEMW:
        return onInsertItem(hwnd, wParam, reinterpret_cast<const TCITEMW*>(lParam));
    case TCM_GETITEMW:
        return onGetItem(hwnd, wParam, reinterpret_cast<TCITEMW*>(lParam));
    case TCM_SETITEMW:
        return onSetItem(hwnd, wParam, reinterpret_cast<const TCITEMW*>(lParam));
    case TCM_DELETEITEM:
        return onDeleteItems(hwnd, wParam);
    case TCM_DELETEALLITEMS:
        return onDeleteItems(hwnd, std::nullopt);
    case TCM_GETCURSEL:
        return onGetCurSel(hwnd);
    case TCM_SETCURSEL:
        return onSetCurSel(hwnd, wParam);
    case TCM_GETCURFOCUS:
        return onGetCurFocus(hwnd);
    case TCM_SETCURFOCUS:
        // Unlike TCM_SETCURSEL, this goes through choose, so the parent is notified and can
        // refuse.
        choose(hwnd, static_cast<int>(wParam));
        return 0;
    case TCM_GETITEMRECT:
        return onGetItemRect(hwnd, wParam, reinterpret_cast<RECT*>(lParam));
    case TCM_ADJUSTRECT:
        return onAdjustRect(hwnd, static_cast<BOOL>(wParam), reinterpret_cast<RECT*>(lParam));
    case TCM_GETROWCOUNT:
        return 1;
    case TCM_HITTEST:
        return onHitTest(hwnd, reinterpret_cast<TCHITTESTINFO*>(lParam));
    default:
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

LRESULT TabControl::onNcCreate(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    Control::windows().setState(hwnd, std::make_unique<State>());
    return DefWindowProcW(hwnd, WM_NCCREATE, wParam, lParam);
}

LRESULT TabControl::onLayoutChange(HWND hwnd) {
    Control::withState<State>(hwnd, [&](State& s, WindowSystem& ws) { s.layout(ws, hwnd); });
    return 0;
}

LRESULT TabControl::onLButtonDown(HWND hwnd, LPARAM lParam) {
    POINT p{Control::pointX(lParam), Control::pointY(lParam)};
    // A tap on no tab yields -1, which choose ignores.
    choose(hwnd, Control::withState<State>(hwnd, -1, [&](State& s) { return s.hitTest(p); }));
    return 0;
}

LRESULT TabControl::onKeyDown(HWND hwnd, WPARAM vk) {
    if (vk != VK_LEFT && vk != VK_RIGHT)
        return 0;
    // The selection and count are copied out of the state first, and choose runs after withState
    // returns, because choose sends messages to the parent.
    auto [selected, count] = Control::withState<State>(hwnd, std::pair(-1, 0), [](State& s) {
        return std::pair(s.selected, static_cast<int>(s.tabs.size()));
    });
    int next = selected + (vk == VK_RIGHT ? 1 : -1);
    // There is no wrap-around: left on the first tab or right on the last does nothing.
    if (count > 0 && next >= 0 && next < count)
        choose(hwnd, next);
    return 0;
}

// Returns the parent's answer to WM_NOTIFY, or 0 without a parent. For TCN_SELCHANGING a nonzero
// answer refuses the change.
LRESULT TabControl::notifyParent(HWND hwnd, UINT code) {
    HWND parent = GetParent(hwnd);
    if (!parent)
        return 0;
    NMHDR nm{hwnd, static_cast<UINT_PTR>(GetDlgCtrlID(hwnd)), code};
    return SendMessageW(parent, WM_NOTIFY, nm.idFrom, reinterpret_cast<LPARAM>(&nm));
}

// A negative index or the current tab changes nothing. The bound is checked again under the state
// after TCN_SELCHANGING returns, and TCN_SELCHANGE follows only when the selection was actually
// set.
void TabControl::choose(HWND hwnd, int index) {
    int current = Control::withState<State>(hwnd, -1, [](State& s) { return s.selected; });
    if (index < 0 || index == current)
        return;
    if (notifyParent(hwnd, TCN_SELCHANGING))
        return;
    bool changed = Control::withState<State>(hwnd, false, [&](State& s) {
        if (index >= static_cast<int>(s.tabs.size()))
            return false;
        // Focus always moves with the selection here.
        s.selected = s.focused = index;
        return true;
    });
    if (changed)
        notifyParent(hwnd, TCN_SELCHANGE);
}

LRESULT TabControl::onGetItemCount(HWND hwnd) {
    return Control::withState<State>(hwnd, 0,
                                     [](State& s) { return static_cast<LRESULT>(s.tabs.size()); });
}

// A null item fails with -1. Only the fields named in mask are taken, and the state only within
// dwStateMask.
LRESULT TabControl::onInsertItem(HWND hwnd, WPARAM index, const TCITEMW* item) {
    if (!item)
        return -1;
    Tab tab;
    if ((item->mask & TCIF_TEXT) && item->pszText)
        tab.text = view(item->pszText);
    if (item->mask & TCIF_PARAM)
        tab.param = item->lParam;
    if (item->mask & TCIF_IMAGE)
        tab.image = item->iImage;
    if (item->mask & TCIF_STATE)
        tab.state = item->dwState & item->dwStateMask;
    return Control::withState<State>(hwnd, -1, [&](State& s, WindowSystem& ws) {
        // An index past the end appends. The first tab inserted becomes selected, and a selection
        // at or after the insert point shifts down: selected 2, insert at 1 gives 3.
        std::size_t i = std::min<std::size_t>(index, s.tabs.size());
        s.tabs.insert(s.tabs.begin() + static_cast<std::ptrdiff_t>(i), std::move(tab));
        if (s.tabs.size() == 1)
            s.selected = s.focused = 0;
        else if (s.selected >= static_cast<int>(i))
            ++s.selected;
        s.layout(ws, hwnd);
        return static_cast<LRESULT>(i);
    });
}

LRESULT TabControl::onGetItem(HWND hwnd, WPARAM index, TCITEMW* item) {
    if (!item)
        return FALSE;
    return Control::withState<State>(hwnd, FALSE, [&](State& s) -> LRESULT {
        if (index >= s.tabs.size())
            return FALSE;
        const Tab& tab = s.tabs[index];
        // At most cchTextMax - 1 characters are copied, then a terminator: cchTextMax 4 turns
        // "General" into "Gen".
        if ((item->mask & TCIF_TEXT) && item->pszText && item->cchTextMax > 0) {
            std::size_t n = std::min<std::size_t>(tab.text.size(),
                                                  static_cast<std::size_t>(item->cchTextMax - 1));
            std::copy_n(tab.text.data(), n, item->pszText);
            item->pszText[n] = 0;
        }
        if (item->mask & TCIF_PARAM)
            item->lParam = tab.param;
        if (item->mask & TCIF_IMAGE)
            item->iImage = tab.image;
        if (item->mask & TCIF_STATE)
            item->dwState = tab.state & item->dwStateMask;
        return TRUE;
    });
}

LRESULT TabControl::onSetItem(HWND hwnd, WPARAM index, const TCITEMW* item) {
    if (!item)
        return FALSE;
    return Control::withState<State>(hwnd, FALSE, [&](State& s, WindowSystem& ws) -> LRESULT {
        if (index >= s.tabs.size())
            return FALSE;
        Tab& tab = s.tabs[index];
        // TCIF_TEXT with a null pszText clears the caption.
        if (item->mask & TCIF_TEXT)
            tab.text = item->pszText ? std::u16string(view(item->pszText)) : std::u16string();
        if (item->mask & TCIF_PARAM)
            tab.param = item->lParam;
        if (item->mask & TCIF_IMAGE)
            tab.image = item->iImage;
        if (item->mask & TCIF_STATE)
            tab.state = (tab.state & ~item->dwStateMask) | (item->dwState & item->dwStateMask);
        s.layout(ws, hwnd);
        return TRUE;
    });
}

LRESULT TabControl::onDeleteItems(HWND hwnd, std::optional<WPARAM> index) {
    return Control::withState<State>(hwnd, FALSE, [&](State& s, WindowSystem& ws) -> LRESULT {
        // No index means every tab. This clears the selection and focus without a layout, since no
        // tabs are left.
        if (!index) {
            s.tabs.clear();
            s.selected = s.focused = -1;
            return TRUE;
        }
        if (*index >= s.tabs.size())
            return FALSE;
        int i = static_cast<int>(*index);
        s.tabs.erase(s.tabs.begin() + i);
        // Deleting the selected tab leaves none selected, and a later selection shifts up. Focus
        // falls back to the selection. Example: four tabs, selected and focused 3, delete 1 gives
        // selected 2, and focus 3 is now past the end so it becomes 2.
        if (s.selected == i)
            s.selected = -1;
        else if (s.selected > i)
            --s.selected;
        if (s.focused >= static_cast<int>(s.tabs.size()) || s.focused == i)
            s.focused = s.selected;
        s.layout(ws, hwnd);
        return TRUE;
    });
}

LRESULT TabControl::onGetCurSel(HWND hwnd) {
    return Control::withState<State>(hwnd, -1, [](State& s) { return LRESULT(s.selected); });
}

// Returns the previous selection, or -1 for an index past the end, and sends no notification.
LRESULT TabControl::onSetCurSel(HWND hwnd, WPARAM index) {
    return Control::withState<State>(hwnd, -1, [&](State& s) -> LRESULT {
        if (index >= s.tabs.size())
            return -1;
        int previous = s.selected;
        s.selected = s.focused = static_cast<int>(index);
        return previous;
    });
}

LRESULT TabControl::onGetCurFocus(HWND hwnd) {
    return Control::withState<State>(hwnd, -1, [](State& s) { return LRESULT(s.focused); });
}

LRESULT TabControl::onGetItemRect(HWND hwnd, WPARAM index, RECT* out) {
    if (!out)
        return FALSE;
    return Control::withState<State>(hwnd, FALSE, [&](State& s) -> LRESULT {
        if (index >= s.tabs.size())
            return FALSE;
        const RECT& r = s.tabs[index].rect;
        *out = {r.left / s.scale, r.top / s.scale, r.right / s.scale, r.bottom / s.scale};
        return TRUE;
    });
}

// With larger FALSE the window rectangle shrinks to the page area; with TRUE a page area grows to
// the window rectangle. Example: a 24-pixel tab row, a 4-pixel margin, scale 1 and tabs on top
// move left and right in by 4, top down by 28 and bottom up by 4. Returns 0.
LRESULT TabControl::onAdjustRect(HWND hwnd, BOOL larger, RECT* r) {
    if (!r)
        return 0;
    // A scale of 1 is used when the window has no tab state.
    int scale = Control::withState<State>(hwnd, 1, [](State& s) { return s.scale; });
    WindowSystem& ws = Control::windows();
    int dpi = ws.logicalDpi();
    int tabHeight = metrics::scaled(kTabHeight96, dpi) / scale;
    int margin = metrics::scaled(kPageMargin96, dpi) / scale;
    bool bottom = (Control::style(hwnd) & TCS_BOTTOM) != 0;
    int sign = larger ? -1 : 1;
    r->left += sign * margin;
    r->right -= sign * margin;
    if (bottom) {
        r->top += sign * margin;
        r->bottom -= sign * (tabHeight + margin);
    } else {
        r->top += sign * (tabHeight + margin);
        r->bottom -= sign * margin;
    }
    return 0;
}

LRESULT TabControl::onHitTest(HWND hwnd, TCHITTESTINFO* info) {
    if (!info)
        return -1;
    POINT p = info->pt;
    int i = Control::withState<State>(hwnd, -1, [&](State& s) { return s.hitTest(p); });
    // Any hit is reported as on the item's label.
    info->flags = i < 0 ? TCHT_NOWHERE : TCHT_ONITEMLABEL;
    return i;
}

HWND TabControl::find(WindowSystem& ws, HWND window) {
    std::lock_guard lock(ws.lock());
    // Returns the first descendant whose class name matches kClassName, ignoring case.
    return ws.findDescendantLocked(
        window, [](const Window& w) { return equalsIgnoringCase(w.windowClass->name, kClassName); },
        true);
}

std::optional<POINT> TabControl::tabPoint(WindowSystem& ws, HWND tabControl,
                                          std::u16string_view caption) {
    std::lock_guard lock(ws.lock());
    Window* w = ws.windowLocked(tabControl, false);
    auto* s = ws.stateLocked<State>(tabControl);
    if (!w || !s)
        return std::nullopt;
    RECT client = ws.clientScreenRectLocked(*w);
    auto centre = [&](const Tab& t) {
        return POINT{client.left + (t.rect.left + t.rect.right) / 2,
                     client.top + (t.rect.top + t.rect.bottom) / 2};
    };
    // An exact caption match is tried before sameLabel, which ignores case and '&' markers, so
    // "&General" is also found as "general".
    for (const Tab& t : s->tabs) {
        if (t.text == caption)
            return centre(t);
    }
    // Returns nullopt when the window, its tab state or a matching caption is missing. The point
    // is the tab's centre offset by the client area's screen origin.
    for (const Tab& t : s->tabs) {
        if (MnemonicText::sameLabel(t.text, caption))
            return centre(t);
    }
    return std::nullopt;
}

} // namespace device
