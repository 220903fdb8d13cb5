#include "device/paint/PaintRegistry.h"

#include <mutex>
#include <string>
#include <unordered_map>

#include "device/core/Text.h"

namespace device {

namespace {

struct Table {
    std::mutex lock;
    std::unordered_map<std::u16string, PaintRoutine> routines; // by folded name
};

Table& table() {
    static Table t;
    return t;
}

} // namespace

void PaintRegistry::add(std::u16string_view className, PaintRoutine routine) {
    Table& t = table();
    std::lock_guard lock(t.lock);
    t.routines[foldCase(className)] = routine;
}

PaintRoutine PaintRegistry::find(std::u16string_view className) {
    Table& t = table();
    std::u16string key = foldCase(className);
    std::lock_guard lock(t.lock);
    auto it = t.routines.find(key);
    return it == t.routines.end() ? nullptr : it->second;
}

} // namespace device
