#include "device/shell/ShellMetrics.h"

#include <mutex>

#include "device/registry/Registry.h"
#include "device/system/Device.h"
#include "device/window/WindowSystem.h"
#include "platform/registry.h"

namespace device {

namespace {

int readMenuBarHeight(Device& device, int fallback) {
    auto value = device.registry().readDword(HKEY_CURRENT_USER, u"ControlPanel\\Sip",
                                             u"MenuBarHeight", false);
    // A bar that would take more than a quarter of the panel is not a setting the shell honours.
    if (!value || *value == 0 || *value > static_cast<DWORD>(WindowSystem::kPanelHeight / 4))
        return fallback;
    return static_cast<int>(*value);
}

} // namespace

int ShellMetrics::menuBarHeight(WindowSystem& windows) {
    Device* device = Device::current();
    if (!device)
        return windows.taskbarHeight();
    std::uint64_t boot = device->resetCount();
    {
        std::lock_guard lock(windows.lock());
        auto& shell = windows.shellLocked();
        if (shell.menuBarHeight > 0 && shell.menuBarBoot == boot)
            return shell.menuBarHeight;
    }
    int height = readMenuBarHeight(*device, windows.taskbarHeight());
    std::lock_guard lock(windows.lock());
    auto& shell = windows.shellLocked();
    if (shell.menuBarHeight == 0 || shell.menuBarBoot != boot) {
        shell.menuBarHeight = height;
        shell.menuBarBoot = boot;
    }
    return shell.menuBarHeight;
}

RECT ShellMetrics::workArea(WindowSystem& windows) {
    return {0, menuBarHeight(windows), WindowSystem::kPanelWidth, WindowSystem::kPanelHeight};
}

} // namespace device
