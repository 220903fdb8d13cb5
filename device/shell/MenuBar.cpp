#include "device/shell/MenuBar.h"

#include <algorithm>
#include <cstring>

#include "device/controls/MnemonicText.h"
#include "device/core/Text.h"
#include "device/paint/AppearanceHash.h"
#include "device/paint/PaintContext.h"
#include "device/paint/PaintRegistry.h"
#include "device/shell/ShellMetrics.h"
#include "device/window/AutomationRegistry.h"
#include "device/window/WindowSystem.h"
#include "platform/commctrl.h"
#include "platform/loader.h"

namespace device {

namespace {

// What SHCreateMenuBar hands the new window through CREATESTRUCTW::lpCreateParams.
struct MenuBarInit {
    std::vector<MenuBar::Button> buttons;
    WORD menuId = 0;
    DWORD flags = 0;
};

struct PlacedButton {
    MenuBar::Button button;
    RECT rect{}; // panel pixels, relative to the bar
};

class MenuBarState : public WindowState {
public:
    std::uint64_t appearance(WindowSystem&) const override {
        AppearanceHash h;
        h.add(buttons.size()).add(pressed);
        for (const PlacedButton& b : buttons)
            h.add(b.button.state)
                .add(std::u16string_view(b.button.label))
                .add(b.rect.left)
                .add(b.rect.top)
                .add(b.rect.right)
                .add(b.rect.bottom);
        return h.value();
    }
    std::optional<std::vector<std::u16string>> items() const override {
        std::vector<std::u16string> labels;
        for (const PlacedButton& b : buttons)
            labels.push_back(b.button.label);
        return labels;
    }

    std::optional<RECT> itemRect(std::size_t index) const override {
        if (index >= buttons.size() || (buttons[index].button.style & TBSTYLE_SEP))
            return std::nullopt;
        return buttons[index].rect;
    }

    std::vector<PlacedButton> buttons;
    WORD menuId = 0;  // the record's menu resource
    DWORD flags = 0;  // SHCMBF_*
    int pressed = -1; // the button the stylus went down on
    int scale = 1;
};

WindowSystem& windows() {
    return *WindowSystem::current();
}

template <class F> auto withState(HWND hwnd, F f) {
    WindowSystem& ws = windows();
    std::lock_guard lock(ws.lock());
    return f(ws.stateLocked<MenuBarState>(hwnd), ws);
}

void layoutLocked(WindowSystem& ws, HWND hwnd, MenuBarState& s) {
    Window* w = ws.windowLocked(hwnd, false);
    if (!w)
        return;
    s.scale = w->scale;
    RECT r = ws.screenRectLocked(*w);
    int height = r.bottom - r.top;
    int dpi = ws.logicalDpi();
    int charWidth = 6 * dpi / 96, margin = 6 * dpi / 96;
    int x = 0;
    for (PlacedButton& b : s.buttons) {
        int width =
            std::max(height, static_cast<int>(b.button.label.size()) * charWidth + 2 * margin);
        if (b.button.style & TBSTYLE_SEP)
            width = 6 * dpi / 96;
        b.rect = {x, 0, x + width, height};
        x += width;
    }
}

int hitTest(HWND hwnd, LPARAM lParam) {
    return withState(hwnd, [&](MenuBarState* s, WindowSystem&) {
        if (!s)
            return -1;
        POINT p{static_cast<short>(LOWORD(lParam)) * s->scale,
                static_cast<short>(HIWORD(lParam)) * s->scale};
        for (std::size_t i = 0; i < s->buttons.size(); ++i) {
            const PlacedButton& b = s->buttons[i];
            if (!(b.button.style & TBSTYLE_SEP) && p.x >= b.rect.left && p.x < b.rect.right &&
                p.y >= b.rect.top && p.y < b.rect.bottom)
                return static_cast<int>(i);
        }
        return -1;
    });
}

// The window the bar gives the foreground back to: its owner, or the topmost enabled window
// that the owner owns (its modal dialog) while the owner is disabled.
HWND foregroundAfterTap(HWND bar, HWND owner) {
    WindowSystem& ws = windows();
    std::lock_guard lock(ws.lock());
    Window* o = ws.windowLocked(owner, false);
    if (!o)
        return {};
    if (!(o->style & WS_DISABLED))
        return owner;
    for (HWND h : ws.topLevelLocked()) {
        Window* w = ws.windowLocked(h, false);
        if (!w || h == bar || !(w->style & WS_VISIBLE) || (w->style & WS_DISABLED))
            continue;
        for (Window* up = w; up && up->owner; up = ws.windowLocked(up->owner, false)) {
            if (up->owner == owner)
                return h;
        }
    }
    return owner;
}

LRESULT onButtonDown(HWND hwnd, LPARAM lParam) {
    HWND owner = GetWindow(hwnd, GW_OWNER);
    if (HWND back = foregroundAfterTap(hwnd, owner))
        SetForegroundWindow(back);
    if (!owner || !IsWindowEnabled(owner))
        return 0;
    int hit = hitTest(hwnd, lParam);
    bool pressed = withState(hwnd, [&](MenuBarState* s, WindowSystem&) {
        if (!s || hit < 0 ||
            !(s->buttons[static_cast<std::size_t>(hit)].button.state & TBSTATE_ENABLED))
            return false;
        s->pressed = hit;
        return true;
    });
    if (pressed)
        SetCapture(hwnd);
    return 0;
}

LRESULT onButtonUp(HWND hwnd, LPARAM lParam) {
    int hit = hitTest(hwnd, lParam);
    auto [fire, command] = withState(hwnd, [&](MenuBarState* s, WindowSystem&) {
        if (!s || s->pressed < 0)
            return std::pair(false, 0);
        bool same = hit == s->pressed;
        int cmd = s->buttons[static_cast<std::size_t>(s->pressed)].button.command;
        s->pressed = -1;
        return std::pair(same, cmd);
    });
    if (GetCapture() == hwnd)
        ReleaseCapture();
    HWND owner = GetWindow(hwnd, GW_OWNER);
    if (fire && owner && IsWindowEnabled(owner))
        SendMessageW(owner, WM_COMMAND, MAKELONG(static_cast<WORD>(command), BN_CLICKED),
                     static_cast<LPARAM>(hwnd.value));
    return 0;
}

LRESULT onNcCreate(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    auto state = std::make_unique<MenuBarState>();
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
    if (auto* init = static_cast<MenuBarInit*>(cs->lpCreateParams)) {
        for (const MenuBar::Button& b : init->buttons)
            state->buttons.push_back({b, {}});
        state->menuId = init->menuId;
        state->flags = init->flags;
    }
    windows().setState(hwnd, std::move(state));
    return DefWindowProcW(hwnd, WM_NCCREATE, wParam, lParam);
}

} // namespace

void MenuBar::registerClass(WindowSystem& windows) {
    windows.registerSystemClass(kClassName, proc);
    PaintRegistry::add(kClassName, paint);
    AutomationRoutines automation;
    automation.menuPoint = labelPoint;
    AutomationRegistry::add(kClassName, automation);
}

LRESULT MenuBar::proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_NCCREATE:
        return onNcCreate(hwnd, wParam, lParam);
    case WM_SIZE:
        withState(hwnd, [&](MenuBarState* s, WindowSystem& ws) {
            if (s)
                layoutLocked(ws, hwnd, *s);
            return 0;
        });
        return 0;
    case WM_LBUTTONDOWN:
        return onButtonDown(hwnd, lParam);
    case WM_LBUTTONUP:
        return onButtonUp(hwnd, lParam);
    case TB_BUTTONCOUNT:
        return withState(hwnd, [](MenuBarState* s, WindowSystem&) -> LRESULT {
            return s ? static_cast<LRESULT>(s->buttons.size()) : 0;
        });
    case TB_GETBUTTON:
        return withState(hwnd, [&](MenuBarState* s, WindowSystem&) -> LRESULT {
            auto* tb = reinterpret_cast<TBBUTTON*>(lParam);
            if (!s || !tb || wParam >= s->buttons.size())
                return FALSE;
            const Button& b = s->buttons[wParam].button;
            *tb = TBBUTTON{b.image, b.command, b.state, b.style, {0, 0}, 0, -1};
            return TRUE;
        });
    default:
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

std::optional<std::vector<MenuBar::Button>> MenuBar::parseRecord(const std::uint8_t* data,
                                                                 std::size_t size, WORD& menuId) {
    auto word = [&](std::size_t index) {
        WORD w;
        std::memcpy(&w, data + index * 2, 2);
        return w;
    };
    if (!data || size < 4)
        return std::nullopt;
    menuId = word(0);
    std::size_t count = word(1);
    constexpr std::size_t kWordsPerButton = 7;
    if (size < 4 + count * kWordsPerButton * 2)
        return std::nullopt;
    std::vector<Button> buttons;
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t at = 2 + i * kWordsPerButton;
        Button b;
        b.image = static_cast<short>(word(at));
        b.command = word(at + 1);
        b.state = static_cast<BYTE>(word(at + 2));
        b.style = static_cast<BYTE>(word(at + 3));
        b.stringId = word(at + 4);
        b.subMenu = word(at + 6);
        buttons.push_back(std::move(b));
    }
    return buttons;
}

DWORD MenuBar::create(SHMENUBARINFO& info) {
    if (info.cbSize != sizeof(SHMENUBARINFO))
        return ERROR_INVALID_PARAMETER;
    if (!IsWindow(info.hwndParent))
        return ERROR_INVALID_WINDOW_HANDLE;
    MenuBarInit init;
    init.flags = info.dwFlags;
    // SHCMBF_HMENU names a menu handle; this device makes no menus, so such a bar is empty.
    if (!(info.dwFlags & (SHCMBF_EMPTYBAR | SHCMBF_HMENU))) {
        HRSRC found = FindResourceW(
            info.hInstRes, MAKEINTRESOURCEW(static_cast<WORD>(info.nToolBarId)), RT_RCDATA);
        if (!found)
            return ERROR_RESOURCE_NAME_NOT_FOUND;
        HGLOBAL loaded = LoadResource(info.hInstRes, found);
        auto* bytes = loaded ? static_cast<const std::uint8_t*>(LockResource(loaded)) : nullptr;
        auto buttons =
            parseRecord(bytes, bytes ? SizeofResource(info.hInstRes, found) : 0, init.menuId);
        if (!buttons)
            return ERROR_INVALID_DATA;
        for (Button& b : *buttons) {
            WCHAR text[128] = {};
            if (b.stringId) {
                int n = LoadStringW(info.hInstRes, b.stringId, text, 128);
                if (n > 0)
                    b.label.assign(text, static_cast<std::size_t>(n));
            }
        }
        init.buttons = std::move(*buttons);
    }
    WindowSystem& ws = windows();
    int s = ws.callerScale();
    int h = ShellMetrics::menuBarHeight(ws);
    HWND bar = CreateWindowExW(0, kClassName, nullptr, WS_POPUP, 0,
                               (WindowSystem::kPanelHeight - h) / s, WindowSystem::kPanelWidth / s,
                               h / s, info.hwndParent, HMENU{}, info.hInstRes, &init);
    if (!bar)
        return GetLastError() ? GetLastError() : ERROR_INVALID_PARAMETER;
    if (!(info.dwFlags & SHCMBF_HIDDEN))
        ShowWindow(bar, SW_SHOWNA);
    info.hwndMB = bar;
    return 0;
}

HWND MenuBar::find(WindowSystem& ws, HWND owner) {
    if (!owner)
        return {};
    auto isMenuBar = [](const Window& w) {
        return equalsIgnoringCase(w.windowClass->name, kClassName);
    };
    std::lock_guard lock(ws.lock());
    for (HWND h : ws.topLevelLocked()) {
        Window* w = ws.windowLocked(h, false);
        if (w && w->owner == owner && isMenuBar(*w))
            return h;
    }
    // A program may also keep its bar as a child.
    if (Window* w = ws.windowLocked(owner, false)) {
        for (HWND h : w->children) {
            Window* c = ws.windowLocked(h, false);
            if (c && isMenuBar(*c))
                return h;
        }
    }
    return {};
}

std::optional<POINT> MenuBar::buttonPoint(WindowSystem& ws, HWND bar, int command) {
    std::lock_guard lock(ws.lock());
    Window* w = ws.windowLocked(bar, false);
    auto* s = ws.stateLocked<MenuBarState>(bar);
    if (!w || !s)
        return std::nullopt;
    RECT r = ws.screenRectLocked(*w);
    for (const PlacedButton& b : s->buttons) {
        if (b.button.command == command && !(b.button.style & TBSTYLE_SEP))
            return POINT{r.left + (b.rect.left + b.rect.right) / 2,
                         r.top + (b.rect.top + b.rect.bottom) / 2};
    }
    return std::nullopt;
}

std::optional<POINT> MenuBar::labelPoint(WindowSystem& ws, HWND bar, std::u16string_view label) {
    std::lock_guard lock(ws.lock());
    Window* w = ws.windowLocked(bar, false);
    auto* s = ws.stateLocked<MenuBarState>(bar);
    if (!w || !s)
        return std::nullopt;
    RECT r = ws.screenRectLocked(*w);
    for (const PlacedButton& b : s->buttons) {
        if (!(b.button.style & TBSTYLE_SEP) && MnemonicText::sameLabel(b.button.label, label))
            return POINT{r.left + (b.rect.left + b.rect.right) / 2,
                         r.top + (b.rect.top + b.rect.bottom) / 2};
    }
    return std::nullopt;
}

void MenuBar::paint(PaintContext& c) {
    c.fill(c.bounds(), Theme::kFace);
    c.fill({0, 0, c.width(), c.scale()}, Theme::kShadow);
    const auto* s = dynamic_cast<const MenuBarState*>(c.window().state.get());
    if (!s)
        return;
    c.setFont(true);
    for (std::size_t i = 0; i < s->buttons.size(); ++i) {
        const PlacedButton& b = s->buttons[i];
        if (static_cast<int>(i) == s->pressed)
            c.fill(b.rect, Theme::kFacePressed);
        Color text = (b.button.state & TBSTATE_ENABLED) ? Theme::kText : Theme::kGrayText;
        MnemonicText::parse(b.button.label).draw(c, b.rect, Align::Center, text);
    }
    c.setFont(false);
}

} // namespace device
