/*
 * Registers the window classes of the shell in one call: menu bar, taskbar, Today screen,
 * launcher, Control Panel and notification bubble. Each class's own registerClass adds its window
 * procedure and any paint or automation routines.
 */
#include "device/shell/ShellClasses.h"

#include "device/paint/PaintRegistry.h"
#include "device/shell/ControlPanel.h"
#include "device/shell/Launcher.h"
#include "device/shell/MenuBar.h"
#include "device/shell/NotificationBubble.h"
#include "device/shell/Taskbar.h"
#include "device/shell/TodayScreen.h"
#include "device/window/WindowSystem.h"

namespace device {

void ShellClasses::registerClasses(WindowSystem& windows) {
    MenuBar::registerClass(windows);
    Taskbar::registerClass(windows);
    TodayScreen::registerClass(windows);
    Launcher::registerClass(windows);
    ControlPanel::registerClasses(windows);
    NotificationBubble::registerClass(windows);
}

} // namespace device
