#include "device/controls/TabControl.h"

#include <algorithm>
#include <string>
#include <vector>

#include "device/controls/MnemonicText.h"
#include "device/core/Text.h"
#include "device/paint/AppearanceHash.h"
#include "device/paint/PaintContext.h"
#include "device/window/WindowSystem.h"
#include "platform/commctrl.h"

namespace device {

namespace {

struct TabItem {
    std::u16string text;
    LPARAM param = 0;
    int image = -1;
    DWORD state = 0;
    RECT rect{}; // panel pixels, relative to the control's client area
};

class TabControlState : public WindowState {
public:
    std::uint64_t appearance(WindowSystem&) const override {
        AppearanceHash h;
        h.add(tabs.size()).add(selected).add(focused);
        for (const TabItem& t : tabs)
            h.add(std::u16string_view(t.text))
                .add(t.rect.left)
                .add(t.rect.top)
                .add(t.rect.right)
                .add(t.rect.bottom);
        return h.value();
    }
    std::optional<std::vector<std::u16string>> items() const override {
        std::vector<std::u16string> captions;
        for (const TabItem& item : tabs)
            captions.push_back(item.text);
        return captions;
    }

    std::vector<TabItem> tabs;
    int selected = -1; // TCM_GETCURSEL
    int focused = -1;  // TCM_GETCURFOCUS
    int scale = 1;     // the owner's coordinates: panel pixels per program pixel
};

WindowSystem& windows() {
    return *WindowSystem::current();
}

// The caption without its mnemonic markers: "&&" shows one '&', a single '&' nothing.
std::u16string shownText(std::u16string_view text) {
    std::u16string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size())
            ++i;
        else if (text[i] == u'&')
            continue;
        out.push_back(text[i]);
    }
    return out;
}

// Lays the tabs out along the top or bottom edge of the client area (lock held).
void layoutLocked(WindowSystem& ws, HWND hwnd, TabControlState& s) {
    Window* w = ws.windowLocked(hwnd, false);
    if (!w)
        return;
    s.scale = w->scale;
    RECT client = ws.clientScreenRectLocked(*w);
    int height = client.bottom - client.top;
    int dpi = ws.logicalDpi();
    int tabHeight = TabControl::kTabHeight96 * dpi / 96;
    int margin = TabControl::kTabMargin96 * dpi / 96;
    int charWidth = 6 * dpi / 96;
    int top = (w->style & TCS_BOTTOM) ? height - tabHeight : 0;
    int x = 0;
    for (TabItem& item : s.tabs) {
        int width = static_cast<int>(shownText(item.text).size()) * charWidth + 2 * margin;
        item.rect = {x, top, x + width, top + tabHeight};
        x += width;
    }
}

template <class F> auto withState(HWND hwnd, F f) {
    WindowSystem& ws = windows();
    std::lock_guard lock(ws.lock());
    return f(ws.stateLocked<TabControlState>(hwnd), ws);
}

int hitTest(HWND hwnd, POINT program) {
    return withState(hwnd, [&](TabControlState* s, WindowSystem&) {
        if (!s)
            return -1;
        POINT p{program.x * s->scale, program.y * s->scale};
        for (std::size_t i = 0; i < s->tabs.size(); ++i) {
            const RECT& r = s->tabs[i].rect;
            if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom)
                return static_cast<int>(i);
        }
        return -1;
    });
}

LRESULT notifyParent(HWND hwnd, UINT code) {
    HWND parent = GetParent(hwnd);
    if (!parent)
        return 0;
    NMHDR nm{hwnd, static_cast<UINT_PTR>(GetDlgCtrlID(hwnd)), code};
    return SendMessageW(parent, WM_NOTIFY, nm.idFrom, reinterpret_cast<LPARAM>(&nm));
}

// A user's choice of tab: the parent may refuse it.
void choose(HWND hwnd, int index) {
    int current =
        withState(hwnd, [](TabControlState* s, WindowSystem&) { return s ? s->selected : -1; });
    if (index < 0 || index == current)
        return;
    if (notifyParent(hwnd, TCN_SELCHANGING))
        return;
    bool changed = withState(hwnd, [&](TabControlState* s, WindowSystem&) {
        if (!s || index >= static_cast<int>(s->tabs.size()))
            return false;
        s->selected = s->focused = index;
        return true;
    });
    windows().changed().notify_all();
    if (changed)
        notifyParent(hwnd, TCN_SELCHANGE);
}

LRESULT insertItem(HWND hwnd, WPARAM index, const TCITEMW* item) {
    if (!item)
        return -1;
    TabItem tab;
    if ((item->mask & TCIF_TEXT) && item->pszText)
        tab.text = view(item->pszText);
    if (item->mask & TCIF_PARAM)
        tab.param = item->lParam;
    if (item->mask & TCIF_IMAGE)
        tab.image = item->iImage;
    if (item->mask & TCIF_STATE)
        tab.state = item->dwState & item->dwStateMask;
    LRESULT at = withState(hwnd, [&](TabControlState* s, WindowSystem& ws) -> LRESULT {
        if (!s)
            return -1;
        std::size_t i = std::min<std::size_t>(index, s->tabs.size());
        s->tabs.insert(s->tabs.begin() + static_cast<std::ptrdiff_t>(i), std::move(tab));
        if (s->tabs.size() == 1)
            s->selected = s->focused = 0;
        else if (s->selected >= static_cast<int>(i))
            ++s->selected;
        layoutLocked(ws, hwnd, *s);
        return static_cast<LRESULT>(i);
    });
    windows().changed().notify_all();
    return at;
}

LRESULT getItem(HWND hwnd, WPARAM index, TCITEMW* item) {
    if (!item)
        return FALSE;
    return withState(hwnd, [&](TabControlState* s, WindowSystem&) -> LRESULT {
        if (!s || index >= s->tabs.size())
            return FALSE;
        const TabItem& tab = s->tabs[index];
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

LRESULT setItem(HWND hwnd, WPARAM index, const TCITEMW* item) {
    if (!item)
        return FALSE;
    LRESULT ok = withState(hwnd, [&](TabControlState* s, WindowSystem& ws) -> LRESULT {
        if (!s || index >= s->tabs.size())
            return FALSE;
        TabItem& tab = s->tabs[index];
        if (item->mask & TCIF_TEXT)
            tab.text = item->pszText ? std::u16string(view(item->pszText)) : std::u16string();
        if (item->mask & TCIF_PARAM)
            tab.param = item->lParam;
        if (item->mask & TCIF_IMAGE)
            tab.image = item->iImage;
        if (item->mask & TCIF_STATE)
            tab.state = (tab.state & ~item->dwStateMask) | (item->dwState & item->dwStateMask);
        layoutLocked(ws, hwnd, *s);
        return TRUE;
    });
    windows().changed().notify_all();
    return ok;
}

LRESULT deleteItems(HWND hwnd, std::optional<WPARAM> index) {
    LRESULT ok = withState(hwnd, [&](TabControlState* s, WindowSystem& ws) -> LRESULT {
        if (!s)
            return FALSE;
        if (!index) {
            s->tabs.clear();
            s->selected = s->focused = -1;
            return TRUE;
        }
        if (*index >= s->tabs.size())
            return FALSE;
        int i = static_cast<int>(*index);
        s->tabs.erase(s->tabs.begin() + i);
        if (s->selected == i)
            s->selected = -1;
        else if (s->selected > i)
            --s->selected;
        if (s->focused >= static_cast<int>(s->tabs.size()) || s->focused == i)
            s->focused = s->selected;
        layoutLocked(ws, hwnd, *s);
        return TRUE;
    });
    windows().changed().notify_all();
    return ok;
}

LRESULT setSelection(HWND hwnd, WPARAM index) {
    LRESULT old = withState(hwnd, [&](TabControlState* s, WindowSystem&) -> LRESULT {
        if (!s || index >= s->tabs.size())
            return -1;
        int previous = s->selected;
        s->selected = s->focused = static_cast<int>(index);
        return previous;
    });
    windows().changed().notify_all();
    return old;
}

LRESULT itemRect(HWND hwnd, WPARAM index, RECT* out) {
    if (!out)
        return FALSE;
    return withState(hwnd, [&](TabControlState* s, WindowSystem&) -> LRESULT {
        if (!s || index >= s->tabs.size())
            return FALSE;
        const RECT& r = s->tabs[index].rect;
        *out = {r.left / s->scale, r.top / s->scale, r.right / s->scale, r.bottom / s->scale};
        return TRUE;
    });
}

// TCM_ADJUSTRECT: between the control's window rectangle (larger) and its display area, in the
// caller's coordinates.
LRESULT adjustRect(HWND hwnd, BOOL larger, RECT* r) {
    if (!r)
        return 0;
    auto [tabHeight, bottom, margin] = withState(hwnd, [&](TabControlState* s, WindowSystem& ws) {
        Window* w = ws.windowLocked(hwnd, false);
        int scale = s ? s->scale : 1;
        int dpi = ws.logicalDpi();
        return std::tuple(TabControl::kTabHeight96 * dpi / 96 / scale, w && (w->style & TCS_BOTTOM),
                          2 * dpi / 96 / scale);
    });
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

LRESULT onKeyDown(HWND hwnd, WPARAM vk) {
    if (vk != VK_LEFT && vk != VK_RIGHT)
        return 0;
    auto [selected, count] = withState(hwnd, [](TabControlState* s, WindowSystem&) {
        return s ? std::pair(s->selected, static_cast<int>(s->tabs.size())) : std::pair(-1, 0);
    });
    int next = selected + (vk == VK_RIGHT ? 1 : -1);
    if (count > 0 && next >= 0 && next < count)
        choose(hwnd, next);
    return 0;
}

} // namespace

void TabControl::registerClass(WindowSystem& windows) {
    windows.registerSystemClass(kClassName, proc);
}

LRESULT TabControl::proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_NCCREATE:
        windows().setState(hwnd, std::make_unique<TabControlState>());
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    case WM_SIZE:
    case WM_STYLECHANGED:
        withState(hwnd, [&](TabControlState* s, WindowSystem& ws) {
            if (s)
                layoutLocked(ws, hwnd, *s);
            return 0;
        });
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS;
    case WM_LBUTTONDOWN:
        choose(hwnd, hitTest(hwnd, POINT{static_cast<short>(LOWORD(lParam)),
                                         static_cast<short>(HIWORD(lParam))}));
        return 0;
    case WM_KEYDOWN:
        return onKeyDown(hwnd, wParam);
    case TCM_GETITEMCOUNT:
        return withState(hwnd, [](TabControlState* s, WindowSystem&) -> LRESULT {
            return s ? static_cast<LRESULT>(s->tabs.size()) : 0;
        });
    case TCM_INSERTITEMW:
        return insertItem(hwnd, wParam, reinterpret_cast<const TCITEMW*>(lParam));
    case TCM_GETITEMW:
        return getItem(hwnd, wParam, reinterpret_cast<TCITEMW*>(lParam));
    case TCM_SETITEMW:
        return setItem(hwnd, wParam, reinterpret_cast<const TCITEMW*>(lParam));
    case TCM_DELETEITEM:
        return deleteItems(hwnd, wParam);
    case TCM_DELETEALLITEMS:
        return deleteItems(hwnd, std::nullopt);
    case TCM_GETCURSEL:
        return withState(hwnd, [](TabControlState* s, WindowSystem&) -> LRESULT {
            return s ? s->selected : -1;
        });
    case TCM_SETCURSEL:
        return setSelection(hwnd, wParam);
    case TCM_GETCURFOCUS:
        return withState(
            hwnd, [](TabControlState* s, WindowSystem&) -> LRESULT { return s ? s->focused : -1; });
    case TCM_SETCURFOCUS:
        choose(hwnd, static_cast<int>(wParam));
        return 0;
    case TCM_GETITEMRECT:
        return itemRect(hwnd, wParam, reinterpret_cast<RECT*>(lParam));
    case TCM_ADJUSTRECT:
        return adjustRect(hwnd, static_cast<BOOL>(wParam), reinterpret_cast<RECT*>(lParam));
    case TCM_GETROWCOUNT:
        return 1;
    case TCM_HITTEST: {
        auto* info = reinterpret_cast<TCHITTESTINFO*>(lParam);
        if (!info)
            return -1;
        int i = hitTest(hwnd, info->pt);
        info->flags = i < 0 ? TCHT_NOWHERE : TCHT_ONITEMLABEL;
        return i;
    }
    default:
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

HWND TabControl::find(WindowSystem& ws, HWND window) {
    std::lock_guard lock(ws.lock());
    return ws.findDescendantLocked(
        window, [](const Window& w) { return equalsIgnoringCase(w.windowClass->name, kClassName); },
        true);
}

std::optional<POINT> TabControl::tabPoint(WindowSystem& ws, HWND tabControl,
                                          std::u16string_view caption) {
    std::lock_guard lock(ws.lock());
    Window* w = ws.windowLocked(tabControl, false);
    auto* s = ws.stateLocked<TabControlState>(tabControl);
    if (!w || !s)
        return std::nullopt;
    RECT client = ws.clientScreenRectLocked(*w);
    auto centre = [&](const TabItem& t) {
        return POINT{client.left + (t.rect.left + t.rect.right) / 2,
                     client.top + (t.rect.top + t.rect.bottom) / 2};
    };
    for (const TabItem& t : s->tabs) {
        if (t.text == caption)
            return centre(t);
    }
    for (const TabItem& t : s->tabs) {
        if (equalsIgnoringCase(shownText(t.text), shownText(caption)))
            return centre(t);
    }
    return std::nullopt;
}

void TabControl::paint(PaintContext& c) {
    const auto* s = dynamic_cast<const TabControlState*>(c.window().state.get());
    if (!s || s->tabs.empty())
        return;
    bool bottom = (c.window().style & TCS_BOTTOM) != 0;
    RECT client = c.client();
    int t = c.scale();
    int strip = s->tabs.front().rect.top + client.top;
    int height = s->tabs.front().rect.bottom - s->tabs.front().rect.top;
    // The edge between the pages and the row of tabs.
    int edge = bottom ? strip : strip + height - t;
    c.fill({client.left, edge, client.right, edge + t}, Theme::kFrame);
    Color text = c.enabled() ? Theme::kText : Theme::kGrayText;
    for (std::size_t i = 0; i < s->tabs.size(); ++i) {
        const TabItem& item = s->tabs[i];
        RECT r{client.left + item.rect.left, client.top + item.rect.top,
               client.left + item.rect.right, client.top + item.rect.bottom};
        bool chosen = static_cast<int>(i) == s->selected;
        c.fill(r, chosen ? Theme::kWindow : Theme::kFace);
        c.frame(r, Theme::kFrame, t);
        if (chosen) // open towards the page it shows
            c.fill(bottom ? RECT{r.left + t, r.top, r.right - t, r.top + t}
                          : RECT{r.left + t, r.bottom - t, r.right - t, r.bottom},
                   Theme::kWindow);
        MnemonicText::parse(item.text).draw(c, r, Align::Center, text);
    }
}

} // namespace device
