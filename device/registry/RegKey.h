#pragma once

// One key of the in-memory registry tree. Every field is guarded by the registry's lock.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/types.h"

namespace device {

struct RegValue {
    std::u16string name;
    DWORD type = 0;
    std::vector<std::uint8_t> data;
    std::int64_t rowId = 0; // its row in the store
};

// Hash and equality of names ignoring case; both take string views, so that a lookup does not
// build a string.
struct RegNameHash {
    using is_transparent = void;
    std::size_t operator()(std::u16string_view name) const;
};
struct RegNameEqual {
    using is_transparent = void;
    bool operator()(std::u16string_view a, std::u16string_view b) const;
};

struct RegKey : std::enable_shared_from_this<RegKey> {
    static constexpr std::size_t npos = std::size_t(-1);

    std::int64_t rowId = 0; // its row in the store
    std::u16string name;
    std::u16string className;
    RegKey* parent = nullptr; // null for a root; not to be followed once deleted
    std::size_t depth = 0;    // 0 for a root
    bool deleted = false;     // set on every key of a deleted subtree
    std::vector<std::shared_ptr<RegKey>> subKeys; // in name order, ignoring case
    std::vector<RegValue> values;                 // in creation order
    std::unordered_map<std::u16string, std::size_t, RegNameHash, RegNameEqual>
        valueIndex; // name -> position in values

    RegKey* findSubKey(std::u16string_view name) const;
    // Where a subkey of this name is or would be inserted.
    std::size_t subKeyPosition(std::u16string_view name) const;
    // Position of the subkey object itself, or npos.
    std::size_t subKeyPosition(const RegKey* key) const;

    // Position of the value in values, or npos.
    std::size_t findValue(std::u16string_view name) const;
    void insertValue(std::size_t position, RegValue value);
    RegValue eraseValue(std::size_t position);

    // Sets or clears deleted on this key and every key below it.
    void markDeleted(bool value);
};

} // namespace device
