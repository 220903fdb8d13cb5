/*
 * Fills a new window system with the device's window classes. The dialog manager's classes come
 * first, then the standard controls, each bound to its class name and window procedure. After
 * those, the common controls and the shell's windows register themselves through their own
 * registerClass calls.
 */
#include "device/window/SystemClasses.h"

#include "device/controls/Button.h"
#include "device/controls/ComboBox.h"
#include "device/controls/ComboList.h"
#include "device/controls/CommandBar.h"
#include "device/controls/Edit.h"
#include "device/controls/ListBox.h"
#include "device/controls/MenuBar.h"
#include "device/controls/Static.h"
#include "device/controls/TabControl.h"
#include "device/controls/UpDown.h"
#include "device/shell/ControlPanel.h"
#include "device/shell/Launcher.h"
#include "device/shell/NotificationBubble.h"
#include "device/shell/Taskbar.h"
#include "device/shell/TodayScreen.h"
#include "device/window/DialogManager.h"
#include "device/window/WindowSystem.h"

namespace device {

void registerSystemClasses(WindowSystem& windows) {
    DialogManager::registerClasses(windows);
    // The standard controls.
    windows.registerSystemClass(Button::kClassName, Button::proc);
    windows.registerSystemClass(Static::kClassName, Static::proc);
    windows.registerSystemClass(Edit::kClassName, Edit::proc);
    // Only the list box and the combo box are registered with CS_DBLCLKS.
    windows.registerSystemClass(ListBox::kClassName, ListBox::proc, CS_DBLCLKS);
    windows.registerSystemClass(ComboBox::kClassName, ComboBox::proc, CS_DBLCLKS);
    windows.registerSystemClass(ComboList::kClassName, ComboList::proc);
    // The common controls and the shell's windows.
    UpDown::registerClass(windows);
    TabControl::registerClass(windows);
    CommandBar::registerClass(windows);
    MenuBar::registerClass(windows);
    Taskbar::registerClass(windows);
    TodayScreen::registerClass(windows);
    Launcher::registerClass(windows);
    ControlPanel::registerClasses(windows);
    NotificationBubble::registerClass(windows);
}

} // namespace device
