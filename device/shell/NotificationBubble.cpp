/*
 * Keeps at most one notification bubble on the panel. show finds an existing bubble under the
 * window lock, then removes it, retexts it and raises it, or creates it with the ShellSettings
 * passed as the create parameter. WM_CREATE reads those settings to store the system font height
 * in the window's State. paint uses that height to draw the window text inside a frame. findLocked
 * recognises the bubble by its State type rather than by class name.
 */
#include "device/shell/NotificationBubble.h"

#include <mutex>

#include "device/core/Metrics.h"
#include "device/kernel/ApiEntry.h"
#include "device/paint/AppearanceHash.h"
#include "device/paint/PaintContext.h"
#include "device/paint/PaintRegistry.h"
#include "device/shell/ShellMetrics.h"
#include "device/shell/ShellPaint.h"
#include "device/shell/ShellSettings.h"
#include "device/window/WindowSystem.h"

namespace device {

std::uint64_t NotificationBubble::State::appearance(WindowSystem&) const {
    return AppearanceHash().add(fontPixels).value();
}

void NotificationBubble::registerClass(WindowSystem& windows) {
    windows.registerSystemClass(kClassName, proc);
    PaintRegistry::add(kClassName, paint);
}

LRESULT NotificationBubble::proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE: {
        auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        // Expects lpCreateParams to be a ShellSettings, which show always supplies.
        const auto& settings = *static_cast<const ShellSettings*>(cs->lpCreateParams);
        auto state = std::make_unique<State>();
        state->fontPixels =
            ShellSettings::fontPixels(settings.systemFontHeight, settings.logicalDpi);
        bootedParts()->windows->setState(hwnd, std::move(state));
        return 0;
    }
    case WM_CLOSE:
        // Swallowing WM_CLOSE keeps the window alive, so only DestroyWindow from show removes it.
        return 0; // it goes when the shell is asked to remove it
    default:
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

void NotificationBubble::paint(PaintContext& c) {
    c.fill(c.bounds(), 0xFFFFE1);
    c.frame(c.bounds(), Theme::kFrame, c.scale());
    const auto* s = dynamic_cast<const State*>(c.window().state.get());
    // A zero height, or a missing state, falls back to the theme font size at the current scale.
    int pixels = s && s->fontPixels > 0 ? s->fontPixels : c.px(Theme::kFontSize96);
    RECT inside{c.px(6), c.px(4), c.width() - c.px(6), c.height() - c.px(4)};
    ShellPaint::text(c, inside, c.window().text, pixels, false, Align::Center, Theme::kText);
}

void NotificationBubble::show(const std::optional<std::u16string>& text,
                              const ShellSettings& settings) {
    WindowSystem& ws = *bootedParts()->windows;
    HWND bubble;
    {
        // The lock is held only for the search. The window calls below run without it.
        std::lock_guard lock(ws.lock());
        bubble = findLocked(ws);
    }
    if (!text) {
        if (bubble)
            DestroyWindow(bubble);
        return;
    }
    if (bubble) {
        SetWindowTextW(bubble, text->c_str());
        // Only the z-order changes: the bubble goes back to the top of the topmost windows without
        // moving, resizing or activating.
        SetWindowPos(bubble, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        return;
    }
    int top = ShellMetrics::menuBarHeight(ws);
    int margin = metrics::scaled(kMargin96, ws.logicalDpi());
    int height = metrics::scaled(kHeight96, ws.logicalDpi());
    // The bubble starts at y = menuBarHeight, directly below the taskbar strip, and is inset by
    // margin from both sides. It has no owner.
    bubble = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kClassName,
                             text->c_str(), WS_POPUP, margin, top,
                             WindowSystem::kPanelWidth - 2 * margin, height, HWND{}, HMENU{},
                             HINSTANCE{}, const_cast<ShellSettings*>(&settings));
    if (bubble)
        ShowWindow(bubble, SW_SHOWNA);
}

HWND NotificationBubble::findLocked(WindowSystem& windows) {
    for (HWND h : windows.topLevelLocked()) {
        Window* w = windows.windowLocked(h, false);
        if (w && dynamic_cast<State*>(w->state.get()))
            return h;
    }
    return {};
}

} // namespace device
