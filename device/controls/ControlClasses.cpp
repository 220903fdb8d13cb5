/*
 * Registers each built-in control class with the window system, together with its window procedure
 * and paint routine, and adds automation routines for the classes a script can work on. The
 * command bar is registered under both CommandBar and ToolbarWindow32 with the same procedure,
 * painter and automation routines. A window created with either class name therefore behaves,
 * paints and answers a script's steps the same way. Only ListBox and ComboBox are given
 * CS_DBLCLKS, so only they receive double-click messages.
 */
#include "device/controls/ControlClasses.h"

#include "device/controls/Button.h"
#include "device/controls/ComboBox.h"
#include "device/controls/ComboList.h"
#include "device/controls/CommandBar.h"
#include "device/controls/Edit.h"
#include "device/controls/ListBox.h"
#include "device/controls/Static.h"
#include "device/controls/TabControl.h"
#include "device/controls/UpDown.h"
#include "device/paint/PaintRegistry.h"
#include "device/window/AutomationRegistry.h"
#include "device/window/WindowSystem.h"

namespace device {

void ControlClasses::registerClasses(WindowSystem& windows) {
    // The standard controls.
    windows.registerSystemClass(Button::kClassName, Button::proc);
    windows.registerSystemClass(Static::kClassName, Static::proc);
    windows.registerSystemClass(Edit::kClassName, Edit::proc);
    // CS_DBLCLKS lets the list box get double-click messages instead of two separate clicks.
    windows.registerSystemClass(ListBox::kClassName, ListBox::proc, CS_DBLCLKS);
    windows.registerSystemClass(ComboBox::kClassName, ComboBox::proc, CS_DBLCLKS);
    windows.registerSystemClass(ComboList::kClassName, ComboList::proc);
    // The common controls; the command bar answers to the toolbar's class name too.
    windows.registerSystemClass(UpDown::kClassName, UpDown::proc);
    windows.registerSystemClass(TabControl::kClassName, TabControl::proc);
    windows.registerSystemClass(CommandBar::kClassName, CommandBar::proc);
    windows.registerSystemClass(CommandBar::kToolbarClassName, CommandBar::proc);

    PaintRegistry::add(Button::kClassName, Button::paint);
    PaintRegistry::add(Static::kClassName, Static::paint);
    PaintRegistry::add(Edit::kClassName, Edit::paint);
    PaintRegistry::add(ListBox::kClassName, ListBox::paint);
    PaintRegistry::add(ComboBox::kClassName, ComboBox::paint);
    PaintRegistry::add(ComboList::kClassName, ComboList::paint);
    PaintRegistry::add(UpDown::kClassName, UpDown::paint);
    PaintRegistry::add(TabControl::kClassName, TabControl::paint);
    PaintRegistry::add(CommandBar::kClassName, CommandBar::paint);
    // Painters are looked up by class name, so the toolbar's name needs its own entry; without it
    // a ToolbarWindow32 bar would not be drawn by CommandBar::paint.
    PaintRegistry::add(CommandBar::kToolbarClassName, CommandBar::paint);

    // What a script's steps ask of them.
    AutomationRoutines list;
    // A script's choose step on a list box is carried out by tapping the chosen item.
    list.choose = ListBox::chooseByTap;
    AutomationRegistry::add(ListBox::kClassName, list);
    AutomationRoutines combo;
    combo.choose = ComboBox::chooseByTap;
    AutomationRegistry::add(ComboBox::kClassName, combo);
    AutomationRoutines upDown;
    // The stepping point is taken from UpDown::tapPoint for the control's rectangle and the
    // direction of the step.
    upDown.stepPoint = [](const RECT& r, bool up) { return UpDown::tapPoint(r, up); };
    AutomationRegistry::add(UpDown::kClassName, upDown);
    AutomationRoutines tabs;
    tabs.tabPoint = TabControl::tabPoint;
    AutomationRegistry::add(TabControl::kClassName, tabs);
    AutomationRoutines bar;
    // On a bar, the cancel point is the button labelled "Cancel", else the one with command
    // IDCANCEL.
    bar.cancelPoint = CommandBar::cancelButtonPoint;
    AutomationRegistry::add(CommandBar::kClassName, bar);
    // Without this second entry, a bar created as ToolbarWindow32 would have no cancel routine for
    // automation.
    AutomationRegistry::add(CommandBar::kToolbarClassName, bar);
}

} // namespace device
