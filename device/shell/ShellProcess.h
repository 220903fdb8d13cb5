#pragma once

// The shell's process: its primary thread reads the display settings, makes the Today screen,
// the taskbar and the (hidden) launcher, says it is ready, and handles their messages until the
// device stops it.

namespace device {

class Kernel;
class Registry;
class WindowSystem;

class ShellProcess {
public:
    // The process body (in place of a program's WinMain).
    static int run(Kernel& kernel, WindowSystem& windows, Registry& registry);
};

} // namespace device
