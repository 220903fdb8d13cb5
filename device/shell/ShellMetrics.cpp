#include "device/shell/ShellMetrics.h"

#include <mutex>

#include "device/core/Device.h"
#include "device/registry/Registry.h"
#include "device/window/WindowSystem.h"
#include "platform/registry.h"

namespace device {

namespace {

int readMenuBarHeight(Device& device, int fallback) {
    Registry& registry = device.registry();
    HKEY key;
    if (registry.openKey(HKEY_CURRENT_USER, u"ControlPanel\\Sip", key) != ERROR_SUCCESS)
        return fallback;
    DWORD value = 0, type = 0, size = sizeof value;
    LONG result =
        registry.queryValue(key, u"MenuBarHeight", &type, reinterpret_cast<BYTE*>(&value), &size);
    registry.closeKey(key);
    // A bar that would take more than a quarter of the panel is not a setting the shell honours.
    if (result != ERROR_SUCCESS || size != sizeof value || value == 0 ||
        value > static_cast<DWORD>(WindowSystem::kPanelHeight / 4))
        return fallback;
    return static_cast<int>(value);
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
