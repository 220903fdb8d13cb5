#pragma once

// The Today screen: the whole panel below the taskbar, at the bottom of the Z order, never
// taking the activation. It shows the date and the device owner's name in the system font at
// the Today DPI, so that a change of display mode is plain to see after the soft reset. With the
// panel turned by 90 or 270 degrees the lines are laid out across the panel's height.

#include <string>
#include <vector>

#include "device/window/Window.h"
#include "platform/window.h"

namespace device {

class WindowSystem;
struct ShellSettings;

class TodayState : public WindowState {
public:
    struct Line {
        std::u16string text;
        RECT rect{}; // client coordinates of the unturned panel
    };
    std::vector<Line> lines; // the date, then the owner (when one is set)
    int fontPixels = 0;      // the system font at the Today DPI
    bool fontBold = false;
    int todayDpi = 0;
    int rotation = 0; // degrees: 0, 90, 180, 270
    std::uint64_t appearance(WindowSystem& windows) const override;
};

class TodayScreen {
public:
    static constexpr const char16_t* kClassName = u"DesktopExplorerWindow";

    static void registerClass(WindowSystem& windows);
    static LRESULT proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    // Makes and shows the Today screen on the calling (the shell's) thread; null on failure.
    static HWND create(const ShellSettings& settings);

    // The Today screen of the running shell, or null (locked).
    static HWND findLocked(WindowSystem& windows);
    // The date line: "Monday, 5 January 2026".
    static std::u16string formatDate(int year, int month, int day, int weekday);
};

} // namespace device
