/*
 * Adds one PaintRegistry entry per system control class, pairing the class's name with that
 * control's static paint routine.
 */
#include "device/paint/SystemPainters.h"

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
#include "device/paint/PaintRegistry.h"

namespace device {

// Eleven registrations for ten control types, since CommandBar serves two class names.
void registerSystemPainters() {
    PaintRegistry::add(Button::kClassName, Button::paint);
    PaintRegistry::add(Static::kClassName, Static::paint);
    PaintRegistry::add(Edit::kClassName, Edit::paint);
    PaintRegistry::add(ListBox::kClassName, ListBox::paint);
    PaintRegistry::add(ComboBox::kClassName, ComboBox::paint);
    PaintRegistry::add(ComboList::kClassName, ComboList::paint);
    PaintRegistry::add(UpDown::kClassName, UpDown::paint);
    PaintRegistry::add(TabControl::kClassName, TabControl::paint);
    PaintRegistry::add(CommandBar::kClassName, CommandBar::paint);
    // The command bar's toolbar class is a second name for the same routine, so windows of either
    // class are drawn by CommandBar::paint.
    PaintRegistry::add(CommandBar::kToolbarClassName, CommandBar::paint);
    PaintRegistry::add(MenuBar::kClassName, MenuBar::paint);
}

} // namespace device
