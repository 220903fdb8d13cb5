#include "device/shell/ShellProcess.h"

#include <mutex>

#include "device/kernel/Kernel.h"
#include "device/kernel/Process.h"
#include "device/shell/Launcher.h"
#include "device/shell/ShellSettings.h"
#include "device/shell/Taskbar.h"
#include "device/shell/TodayScreen.h"
#include "device/window/WindowSystem.h"

namespace device {

int ShellProcess::run(Kernel& kernel, WindowSystem& ws, Registry& registry) {
    {
        // The shell draws for the panel's true resolution.
        std::lock_guard lock(kernel.lock());
        if (auto process = kernel.processLocked(Kernel::currentProcessId()))
            process->hiResAware = true;
    }
    ShellSettings settings = ShellSettings::read(registry, ws.display());
    // Bottom first: the Today screen lies under everything, the taskbar over everything.
    if (!TodayScreen::create(settings) || !Taskbar::create(settings) || !Launcher::create(settings))
        return 1;
    {
        std::lock_guard lock(ws.lock());
        ws.shellLocked().shellReady = Kernel::currentProcessId();
        ws.changed().notify_all();
    }
    MSG msg;
    while (GetMessageW(&msg, HWND{}, 0, 0))
        DispatchMessageW(&msg);
    return 0;
}

} // namespace device
