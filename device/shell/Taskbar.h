#pragma once

// The taskbar: a top-level window of class HHTaskbar across the top of the panel, as high as
// the menu bar (MenuBarHeight), owned by the shell's own process. It is topmost and never takes
// the activation when it appears; until the panel draws it, it is a plain strip.

#include <cstdint>

#include "platform/window.h"

namespace device {

class Device;
class WindowSystem;

class Taskbar {
public:
    static constexpr const char16_t* kClassName = u"HHTaskbar";
    // The program path of the shell's process.
    static constexpr const char16_t* kShellPath = u"\\Windows\\shell32.exe";

    static void registerClass(WindowSystem& windows);
    static LRESULT proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    // Starts the shell's process, which makes the taskbar and waits for messages until it is
    // stopped. The process id, or 0 when it could not start.
    static std::uint32_t startShell(Device& device);
};

} // namespace device
