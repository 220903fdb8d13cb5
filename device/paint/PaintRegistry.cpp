/*
 * One function-local static ClassTable is shared by add and find. find turns a name with no
 * routine into null.
 */
#include "device/paint/PaintRegistry.h"

#include "device/core/ClassTable.h"

namespace device {

namespace {

ClassTable<PaintRoutine>& table() {
    static ClassTable<PaintRoutine> t;
    return t;
}

} // namespace

void PaintRegistry::add(std::u16string_view className, PaintRoutine routine) {
    table().add(className, routine);
}

PaintRoutine PaintRegistry::find(std::u16string_view className) {
    return table().find(className).value_or(nullptr);
}

} // namespace device
