#pragma once

// A table by window class name, ignoring case, that any thread may read and write: a component
// registers what it does for its classes from its start-up, the window system, the painter and
// automation look it up while the device runs. Adding a name again replaces its value.

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "device/core/Text.h"

namespace device {

template <class Value> class ClassTable {
public:
    void add(std::u16string_view className, const Value& value) {
        std::u16string key = foldCase(className);
        std::lock_guard lock(m_lock);
        m_values[std::move(key)] = value;
    }

    // The value for a class, or nothing.
    std::optional<Value> find(std::u16string_view className) const {
        std::u16string key = foldCase(className);
        std::lock_guard lock(m_lock);
        auto it = m_values.find(key);
        if (it == m_values.end())
            return std::nullopt;
        return it->second;
    }

private:
    mutable std::mutex m_lock;
    std::unordered_map<std::u16string, Value> m_values; // by folded name
};

} // namespace device
