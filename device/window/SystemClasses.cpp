#include "device/window/SystemClasses.h"

#include "device/controls/CommandBar.h"
#include "device/controls/MenuBar.h"
#include "device/controls/TabControl.h"
#include "device/controls/UpDown.h"
#include "device/shell/Taskbar.h"
#include "device/window/BasicControls.h"
#include "device/window/DialogManager.h"
#include "device/window/WindowSystem.h"

namespace device {

void registerSystemClasses(WindowSystem& windows) {
    DialogManager::registerClasses(windows);
    // Placeholders for the standard controls: a push/check/radio button and a static text,
    // enough for message boxes and dialog tests. The controls component replaces them by
    // registering classes of the same names after these lines.
    registerBasicControls(windows);
    UpDown::registerClass(windows);
    TabControl::registerClass(windows);
    CommandBar::registerClass(windows);
    MenuBar::registerClass(windows);
    Taskbar::registerClass(windows);
}

} // namespace device
