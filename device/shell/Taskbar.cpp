#include "device/shell/Taskbar.h"

#include "device/core/Device.h"
#include "device/kernel/Kernel.h"
#include "device/kernel/Process.h"
#include "device/shell/ShellMetrics.h"
#include "device/window/WindowSystem.h"

namespace device {

namespace {

// The shell's primary thread: the taskbar, then its messages.
int shellMain() {
    {
        // The shell draws for the panel's true resolution.
        Kernel& kernel = *Kernel::current();
        std::lock_guard lock(kernel.lock());
        if (auto process = kernel.processLocked(Kernel::currentProcessId()))
            process->hiResAware = true;
    }
    WindowSystem& ws = *WindowSystem::current();
    int height = ShellMetrics::menuBarHeight(ws);
    HWND bar =
        CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, Taskbar::kClassName, u"", WS_POPUP, 0, 0,
                        WindowSystem::kPanelWidth, height, HWND{}, HMENU{}, HINSTANCE{}, nullptr);
    if (!bar)
        return 1;
    ShowWindow(bar, SW_SHOWNA);
    MSG msg;
    while (GetMessageW(&msg, HWND{}, 0, 0))
        DispatchMessageW(&msg);
    return 0;
}

} // namespace

void Taskbar::registerClass(WindowSystem& windows) {
    windows.registerSystemClass(kClassName, proc);
}

LRESULT Taskbar::proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CLOSE:
        return 0; // the taskbar stays as long as the shell runs
    default:
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

std::uint32_t Taskbar::startShell(Device& device) {
    std::uint32_t pid = 0;
    if (device.kernel().startProcess(kShellPath, u"", shellMain, pid))
        return 0;
    return pid;
}

} // namespace device
