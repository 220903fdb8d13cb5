/*
 * Lookup and upkeep for one registry key's children. Subkeys stay sorted by name ignoring case and
 * are found by binary search. Values stay in creation order, with a case-insensitive hash index
 * from name to position. insertValue and eraseValue keep that index in step by shifting the
 * recorded position of every value after the changed one.
 */
#include "device/registry/RegKey.h"

#include <algorithm>

#include "device/core/Text.h"

namespace device {

std::size_t RegNameHash::operator()(std::u16string_view name) const {
    // This is FNV-1a over the case-folded units, so names differing only in case hash alike, as
    // RegNameEqual requires.
    std::size_t hash = 14695981039346656037ull;
    for (char16_t c : name) {
        hash ^= foldCase(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

bool RegNameEqual::operator()(std::u16string_view a, std::u16string_view b) const {
    return equalsIgnoringCase(a, b);
}

std::size_t RegKey::subKeyPosition(std::u16string_view keyName) const {
    auto it = std::lower_bound(subKeys.begin(), subKeys.end(), keyName,
                               [](const std::shared_ptr<RegKey>& key, std::u16string_view n) {
                                   return compareIgnoringCase(key->name, n) < 0;
                               });
    return std::size_t(it - subKeys.begin());
}

std::size_t RegKey::subKeyPosition(const RegKey* key) const {
    std::size_t position = subKeyPosition(key->name);
    // Only the key at the name's lower bound is checked; the pointer test tells the object apart
    // from another key with the same name.
    if (position < subKeys.size() && subKeys[position].get() == key)
        return position;
    return npos;
}

RegKey* RegKey::findSubKey(std::u16string_view keyName) const {
    std::size_t position = subKeyPosition(keyName);
    // The lower bound is only where the name would go, so the name is compared to tell a match
    // from the next larger name.
    if (position < subKeys.size() && equalsIgnoringCase(subKeys[position]->name, keyName))
        return subKeys[position].get();
    return nullptr;
}

std::size_t RegKey::findValue(std::u16string_view valueName) const {
    auto it = valueIndex.find(valueName);
    return it == valueIndex.end() ? npos : it->second;
}

void RegKey::insertValue(std::size_t position, RegValue value) {
    // Room first, so that once the index holds the name the insertion cannot fail.
    if (values.size() == values.capacity())
        values.reserve(std::max<std::size_t>(4, values.capacity() * 2));
    // Positions at and after position shift up by one. For example, inserting at 1 into [a, b]
    // moves b's entry from 1 to 2 before the vector moves b.
    valueIndex.emplace(value.name, position);
    for (std::size_t i = position; i < values.size(); ++i)
        ++valueIndex.find(values[i].name)->second;
    values.insert(values.begin() + std::ptrdiff_t(position), std::move(value));
}

RegValue RegKey::eraseValue(std::size_t position) {
    RegValue value = std::move(values[position]);
    values.erase(values.begin() + std::ptrdiff_t(position));
    valueIndex.erase(value.name);
    // The later values move down one place, so their index entries drop by one to keep pointing at
    // them.
    for (std::size_t i = position; i < values.size(); ++i)
        --valueIndex.find(values[i].name)->second;
    return value;
}

void RegKey::markDeleted(bool value) {
    // The recursion reaches every descendant, so the whole subtree ends up with the same flag.
    deleted = value;
    for (auto& key : subKeys)
        key->markDeleted(value);
}

} // namespace device
