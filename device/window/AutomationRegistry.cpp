#include "device/window/AutomationRegistry.h"

#include <mutex>
#include <string>
#include <unordered_map>

#include "device/core/Text.h"

namespace device {

namespace {

struct Table {
    std::mutex lock;
    std::unordered_map<std::u16string, AutomationRoutines> routines; // by folded name
};

Table& table() {
    static Table t;
    return t;
}

} // namespace

void AutomationRegistry::add(std::u16string_view className, const AutomationRoutines& routines) {
    Table& t = table();
    std::lock_guard lock(t.lock);
    t.routines[foldCase(className)] = routines;
}

std::optional<AutomationRoutines> AutomationRegistry::find(std::u16string_view className) {
    Table& t = table();
    std::u16string key = foldCase(className);
    std::lock_guard lock(t.lock);
    auto it = t.routines.find(key);
    if (it == t.routines.end())
        return std::nullopt;
    return it->second;
}

} // namespace device
