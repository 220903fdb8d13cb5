#pragma once

// The shell's start-up for the window system: the classes of its windows (menu bar, taskbar,
// Today screen, launcher, Control Panel, notification bubble) and their paint routines.
// Device::boot calls it after the controls have registered theirs.

namespace device {

class WindowSystem;

class ShellClasses {
public:
    static void registerClasses(WindowSystem& windows);
};

} // namespace device
