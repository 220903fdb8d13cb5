/*
 * Runs the shell menu bar window. create reads the bar's resource record with parseRecord, loads
 * each button's label and passes the buttons through CreateWindowExW's create parameter, where
 * onNcCreate copies them into the window's State. WM_SIZE lays the buttons out left to right. A
 * tap first hands the foreground back through foregroundAfterTap, then lets BarButtons press and
 * release the button, and the released command goes to the owner as WM_COMMAND. find locates a bar
 * from its owner, and centreOfButton turns a button into a panel point for automation.
 */
#include "device/shell/MenuBar.h"

#include <algorithm>
#include <cstring>

#include "device/controls/Control.h"
#include "device/core/Metrics.h"
#include "device/core/Text.h"
#include "device/paint/MnemonicText.h"
#include "device/paint/PaintRegistry.h"
#include "device/shell/ShellMetrics.h"
#include "device/window/AutomationRegistry.h"
#include "device/window/WindowSystem.h"
#include "platform/commctrl.h"
#include "platform/loader.h"

namespace device {

namespace {

// At 96 DPI: the room left and right of a label.
constexpr int kLabelMargin96 = 6;

// What SHCreateMenuBar hands the new window through CREATESTRUCTW::lpCreateParams.
struct MenuBarInit {
    std::vector<MenuBar::Button> buttons;
    WORD menuId = 0;
    DWORD flags = 0;
};

} // namespace

// Never returns nothing. Separators keep their position in the list, so index i here matches index
// i in itemRect.
std::optional<std::vector<std::u16string>> MenuBar::State::items() const {
    std::vector<std::u16string> labels;
    for (const BarButton& b : buttons)
        labels.push_back(b.label);
    return labels;
}

// A separator has a rect after layout but reports none, so it cannot be targeted as an item.
std::optional<RECT> MenuBar::State::itemRect(std::size_t index) const {
    if (index >= buttons.size() || buttons[index].separator())
        return std::nullopt;
    return buttons[index].rect;
}

// The rects are relative to the bar, with x starting at 0 and every button spanning the bar's full
// height.
void MenuBar::State::layout(WindowSystem& ws, HWND hwnd) {
    Window* w = ws.windowLocked(hwnd, false);
    if (!w)
        return;
    scale = w->scale;
    RECT r = ws.screenRectLocked(*w);
    int height = r.bottom - r.top;
    int dpi = ws.logicalDpi();
    int charWidth = metrics::scaled(metrics::kDialogBaseX, dpi);
    int margin = metrics::scaled(kLabelMargin96, dpi);
    int x = 0;
    for (BarButton& b : buttons) {
        // A button is at least as wide as the bar is high. For example, with a height of 26, a
        // charWidth of 4 and a margin of 6, the label "Menu" gets max(26, 4*4+12) = 28. The width
        // is computed before the separator check, which then overrides it.
        int width = std::max(height, static_cast<int>(b.label.size()) * charWidth + 2 * margin);
        if (b.separator())
            width = metrics::scaled(metrics::kBarSeparator, dpi);
        b.rect = {x, 0, x + width, height};
        x += width;
    }
}

// Called before the tap is handled, and it takes the window lock itself.
HWND MenuBar::foregroundAfterTap(HWND bar, HWND owner) {
    WindowSystem& ws = Control::windows();
    std::lock_guard lock(ws.lock());
    Window* o = ws.windowLocked(owner, false);
    if (!o)
        return {};
    if (!(o->style & WS_DISABLED))
        return owner;
    // An owned window matches when the owner appears anywhere up its chain of owners, so a dialog
    // of a dialog also qualifies. The first match in topLevelLocked's order wins. If nothing
    // matches, the disabled owner is returned anyway.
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

LRESULT MenuBar::onLButtonDown(HWND hwnd, LPARAM lParam) {
    HWND owner = GetWindow(hwnd, GW_OWNER);
    // The foreground moves even when the tap is then ignored, so the bar does not keep the
    // activation.
    if (HWND back = foregroundAfterTap(hwnd, owner))
        SetForegroundWindow(back);
    // The press is only recorded while the owner exists and is enabled.
    if (owner && IsWindowEnabled(owner))
        BarButtons::press(hwnd, lParam);
    return 0;
}

LRESULT MenuBar::onLButtonUp(HWND hwnd, LPARAM lParam) {
    std::optional<int> command = BarButtons::release(hwnd, lParam);
    HWND owner = GetWindow(hwnd, GW_OWNER);
    // The owner's state is checked again at release, because it may have been disabled between
    // down and up. The command is truncated to a WORD for the low half of wParam, BN_CLICKED fills
    // the high half, and lParam carries the bar's handle.
    if (command && owner && IsWindowEnabled(owner))
        SendMessageW(owner, WM_COMMAND, MAKELONG(static_cast<WORD>(*command), BN_CLICKED),
                     static_cast<LPARAM>(hwnd.value));
    return 0;
}

// The state is attached even when there is no MenuBarInit, which happens for a window of this
// class made by other means; such a bar has no buttons.
LRESULT MenuBar::onNcCreate(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    auto state = std::make_unique<State>();
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
    // lpCreateParams points at the caller's stack MenuBarInit in create, which stays valid only
    // for the duration of CreateWindowExW.
    if (auto* init = static_cast<MenuBarInit*>(cs->lpCreateParams)) {
        for (const Button& b : init->buttons) {
            BarButton placed;
            placed.image = b.image;
            placed.command = b.command;
            placed.state = b.state;
            placed.style = b.style;
            placed.label = b.label;
            state->buttons.push_back(std::move(placed));
        }
        state->menuId = init->menuId;
        state->flags = init->flags;
    }
    Control::windows().setState(hwnd, std::move(state));
    // Returning DefWindowProcW's result lets creation go on.
    return DefWindowProcW(hwnd, WM_NCCREATE, wParam, lParam);
}

LRESULT MenuBar::onSize(HWND hwnd) {
    Control::withState<State>(hwnd, [&](State& s, WindowSystem& ws) { s.layout(ws, hwnd); });
    return 0;
}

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
        return onSize(hwnd);
    case WM_LBUTTONDOWN:
        return onLButtonDown(hwnd, lParam);
    case WM_LBUTTONUP:
        return onLButtonUp(hwnd, lParam);
    case TB_BUTTONCOUNT:
        return BarButtons::count(hwnd);
    case TB_GETBUTTON:
        return BarButtons::get(hwnd, wParam, reinterpret_cast<TBBUTTON*>(lParam));
    default:
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

// Words are read by position: word 0 is the menu id, word 1 the count, and button i starts at word
// 2 + 7*i. Word at+5 is skipped.
std::optional<std::vector<MenuBar::Button>> MenuBar::parseRecord(const std::uint8_t* data,
                                                                 std::size_t size, WORD& menuId) {
    // memcpy reads each WORD without assuming the resource bytes are aligned.
    auto word = [&](std::size_t index) {
        WORD w;
        std::memcpy(&w, data + index * 2, 2);
        return w;
    };
    // A null pointer, which covers a failed load, or a record shorter than its two header words is
    // rejected before anything is read.
    if (!data || size < 4)
        return std::nullopt;
    menuId = word(0);
    std::size_t count = word(1);
    constexpr std::size_t kWordsPerButton = 7;
    // For example, a count of 2 needs 4 + 2*7*2 = 32 bytes. A count of 0 yields an empty vector.
    if (size < 4 + count * kWordsPerButton * 2)
        return std::nullopt;
    std::vector<Button> buttons;
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t at = 2 + i * kWordsPerButton;
        Button b;
        // The cast through short makes an image word of 0xFFFF become -1.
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

// The steps are checked in order, and the first failure returns its error code. info.hwndMB is
// written only on success.
DWORD MenuBar::create(SHMENUBARINFO& info) {
    if (info.cbSize != sizeof(SHMENUBARINFO))
        return ERROR_INVALID_PARAMETER;
    if (!IsWindow(info.hwndParent))
        return ERROR_INVALID_WINDOW_HANDLE;
    MenuBarInit init;
    init.flags = info.dwFlags;
    // SHCMBF_HMENU names a menu handle; this device makes no menus, so such a bar is empty.
    if (!(info.dwFlags & (SHCMBF_EMPTYBAR | SHCMBF_HMENU))) {
        // Only the low WORD of nToolBarId is used as the resource id.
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
            // Labels longer than the buffer are cut to what LoadStringW copies. A zero id or a
            // failed load leaves the label empty.
            WCHAR text[128] = {};
            if (b.stringId) {
                int n = LoadStringW(info.hInstRes, b.stringId, text, 128);
                if (n > 0)
                    b.label.assign(text, static_cast<std::size_t>(n));
            }
        }
        init.buttons = std::move(*buttons);
    }
    WindowSystem& ws = Control::windows();
    int s = ws.callerScale();
    int h = ShellMetrics::menuBarHeight(ws);
    // The panel geometry is in panel pixels and is divided by the caller's scale, so the bar sits
    // flush with the panel's bottom edge at the full panel width in the caller's coordinates.
    HWND bar = CreateWindowExW(0, kClassName, nullptr, WS_POPUP, 0,
                               (WindowSystem::kPanelHeight - h) / s, WindowSystem::kPanelWidth / s,
                               h / s, info.hwndParent, HMENU{}, info.hInstRes, &init);
    // GetLastError is read twice. When creation failed without setting an error,
    // ERROR_INVALID_PARAMETER is returned, so the result is never 0 on failure.
    if (!bar)
        return GetLastError() ? GetLastError() : ERROR_INVALID_PARAMETER;
    // SW_SHOWNA shows the bar without activating it.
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
    // Bars owned as top-level windows are searched first. For each owner, the first window in that
    // list whose class name matches, ignoring case, is returned.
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

namespace {

// The panel point at the centre of the first button of the bar that matches, or nothing.
template <class Match>
std::optional<POINT> centreOfButton(WindowSystem& ws, HWND bar, Match matches) {
    // The lock is held across reading both the window and its state, so the rect and the button
    // layout come from the same moment.
    std::lock_guard lock(ws.lock());
    Window* w = ws.windowLocked(bar, false);
    auto* s = ws.stateLocked<MenuBar::State>(bar);
    if (!w || !s)
        return std::nullopt;
    // Button rects are relative to the bar, so the bar's screen origin is added. For example, a
    // bar at (0, 294) with a button at {0, 0, 28, 26} gives (14, 307), using integer halves.
    RECT r = ws.screenRectLocked(*w);
    for (const BarButton& b : s->buttons) {
        if (!b.separator() && matches(b))
            return POINT{r.left + (b.rect.left + b.rect.right) / 2,
                         r.top + (b.rect.top + b.rect.bottom) / 2};
    }
    return std::nullopt;
}

} // namespace

std::optional<POINT> MenuBar::buttonPoint(WindowSystem& ws, HWND bar, int command) {
    return centreOfButton(ws, bar, [&](const BarButton& b) { return b.command == command; });
}

// Separators are skipped, and the first matching button wins when labels repeat.
std::optional<POINT> MenuBar::labelPoint(WindowSystem& ws, HWND bar, std::u16string_view label) {
    return centreOfButton(
        ws, bar, [&](const BarButton& b) { return MnemonicText::sameLabel(b.label, label); });
}

} // namespace device
