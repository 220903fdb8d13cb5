#pragma once

// The shell's notification bubble (class "ShellBubble"): a top-level window of the shell's
// process over the upper part of the panel, just below the taskbar's place, above every other
// window (topmost, made last), that never takes the activation (WS_EX_NOACTIVATE, shown with
// SW_SHOWNA): the window in front stays in front. It shows one text, wrapped at the
// window's width. Automation asks for it (WindowSystem::requestBubble); the taskbar, told of the
// request, makes or removes it on the shell's thread.

#include <optional>
#include <string>

#include "device/window/WindowSystem.h"
#include "platform/window.h"

namespace device {

class PaintContext;
class WindowSystem;
struct ShellSettings;

class NotificationBubble {
public:
    static constexpr const char16_t* kClassName = WindowSystem::kBubbleClass;
    // The bubble's height on the panel, in 96-DPI pixels (doubled at 192 DPI).
    static constexpr int kHeight96 = 80;
    // Its distance from the panel's sides, at 96 DPI.
    static constexpr int kMargin96 = 8;

    class State : public WindowState {
    public:
        int fontPixels = 0; // the system font's height
        std::uint64_t appearance(WindowSystem& windows) const override;
    };

    static void registerClass(WindowSystem& windows);
    static LRESULT proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    static void paint(PaintContext& c);

    // On the shell's thread: shows the bubble with this text (made on first use, its text
    // replaced afterwards) or, for an empty optional, removes it.
    static void show(const std::optional<std::u16string>& text, const ShellSettings& settings);
    // The bubble of the running shell, or null (locked).
    static HWND findLocked(WindowSystem& windows);
};

} // namespace device
