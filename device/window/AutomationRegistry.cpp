/*
 * Keeps one class-name-to-routines table for the process in a function-local static, built on
 * first use; add and find only pass calls on to it.
 */
#include "device/window/AutomationRegistry.h"

#include "device/core/ClassTable.h"

namespace device {

namespace {

ClassTable<AutomationRoutines>& table() {
    static ClassTable<AutomationRoutines> t;
    return t;
}

} // namespace

void AutomationRegistry::add(std::u16string_view className, const AutomationRoutines& routines) {
    table().add(className, routines);
}

std::optional<AutomationRoutines> AutomationRegistry::find(std::u16string_view className) {
    return table().find(className);
}

} // namespace device
