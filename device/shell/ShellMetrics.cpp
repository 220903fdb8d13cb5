#include "device/shell/ShellMetrics.h"

#include "device/display/Display.h"
#include "device/window/WindowSystem.h"

namespace device {

int ShellMetrics::menuBarHeight(WindowSystem& windows) {
    int height = windows.display().menuBarHeight();
    return height ? height : windows.taskbarHeight();
}

RECT ShellMetrics::workArea(WindowSystem& windows) {
    return {0, menuBarHeight(windows), WindowSystem::kPanelWidth, WindowSystem::kPanelHeight};
}

} // namespace device
