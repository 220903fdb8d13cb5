/*
 * Derives shell geometry from the display, where a menu bar height of zero falls back to the
 * DPI-scaled taskbar height. The work area spans the full panel width, from below the taskbar down
 * to the bottom edge.
 */
#include "device/shell/ShellMetrics.h"

#include "device/core/Metrics.h"
#include "device/display/Display.h"
#include "device/window/WindowSystem.h"

namespace device {

int ShellMetrics::menuBarHeight(const Display& display) {
    int height = display.menuBarHeight();
    return height
               ? height
               : metrics::scaled(metrics::kTaskbarHeight, static_cast<int>(display.logicalDpi()));
}

int ShellMetrics::menuBarHeight(WindowSystem& windows) {
    return menuBarHeight(windows.display());
}

RECT ShellMetrics::workArea(WindowSystem& windows) {
    return {0, menuBarHeight(windows), WindowSystem::kPanelWidth, WindowSystem::kPanelHeight};
}

} // namespace device
