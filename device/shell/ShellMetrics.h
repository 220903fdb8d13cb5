#pragma once

// The shell's geometry: the taskbar along the top of the panel and the menu bar along the
// bottom are both MenuBarHeight high (HKCU\ControlPanel\Sip, panel pixels), read once per boot
// as the shell does, so that a changed value takes effect with the next start of the device.

#include "platform/types.h"

namespace device {

class Display;
class WindowSystem;

class ShellMetrics {
public:
    // Panel pixels; the DPI's taskbar height when the value is missing or unusable.
    static int menuBarHeight(const Display& display);
    static int menuBarHeight(WindowSystem& windows);
    // The panel below the taskbar: what a full-screen dialog gets.
    static RECT workArea(WindowSystem& windows);
};

} // namespace device
