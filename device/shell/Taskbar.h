#pragma once

// The taskbar: a top-level window of class HHTaskbar across the top of the panel, as high as
// the menu bar (MenuBarHeight), in the system's title-bar colour, owned by the shell's own
// process. It is topmost and never takes the activation (WS_EX_NOACTIVATE): a tap on the Start
// button at its left shows or hides the launcher, and the clock at its right follows the
// minutes by a timer.
//
// It is the window system's shell listener (kWmShellPresentation): it hides while the
// foreground window's last SHFullScreen request says SHFS_HIDETASKBAR (the Start icon and the
// input-panel button go with it; this taskbar has no input-panel button of its own) and shows
// again when that window asks for it, goes or leaves the foreground; it also makes and removes
// the notification bubble that automation asks for.

#include <cstdint>
#include <string>

#include "device/shell/ShellSettings.h"
#include "device/window/Window.h"
#include "platform/window.h"

namespace device {

class Kernel;
class Registry;
class WindowSystem;

// The taskbar's record, read by automation and the painter.
class TaskbarState : public WindowState {
public:
    RECT startButton{}; // client coordinates (panel pixels)
    RECT clock{};       // client coordinates (panel pixels)
    std::u16string clockText;
    int fontPixels = 0; // the menu-bar font's height
    bool fontBold = true;
    // The foreground window asked for the Start icon hidden (SHFS_HIDESTARTICON): not drawn,
    // taps on its place do nothing.
    bool startIconHidden = false;
    ShellSettings settings; // as the shell read them at start-up
    std::uint64_t appearance(WindowSystem& windows) const override;
    // The foreground window's title, shown beside the Start icon (locked).
    static std::u16string title(WindowSystem& windows);
};

class Taskbar {
public:
    static constexpr const char16_t* kClassName = u"HHTaskbar";
    // The program path of the shell's process.
    static constexpr const char16_t* kShellPath = u"\\Windows\\shell32.exe";
    // How long the device waits for a starting shell to show its windows.
    static constexpr int kStartTimeoutMs = 5000;

    static void registerClass(WindowSystem& windows);
    static LRESULT proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    // Makes and shows the taskbar on the calling (the shell's) thread; null on failure.
    static HWND create(const ShellSettings& settings);
    // Starts the shell's process, which makes the taskbar, the Today screen and the launcher and
    // then waits for messages until it is stopped; returns once its windows are there. The
    // process id, or 0 when it could not start.
    static std::uint32_t startShell(Kernel& kernel, WindowSystem& windows, Registry& registry);

    // The taskbar of the running shell, or null (locked).
    static HWND findLocked(WindowSystem& windows);
    // The centre of the Start button on the panel, for a tap; {-1, -1} without a taskbar.
    static POINT startButtonPoint(WindowSystem& windows);
    // The clock's text as the taskbar shows it ("" without a taskbar).
    static std::u16string clockText(WindowSystem& windows);
    // The clock's text for a local time: hours and minutes, "9:05", "23:59".
    static std::u16string formatClock(int hour, int minute);
};

} // namespace device
