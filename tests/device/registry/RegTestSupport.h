/*
 * Builds value payloads and drives a device::Registry through its public calls, as the registry
 * tests need. dword and sz make the raw bytes that a REG_DWORD or REG_SZ value holds. OpenKey
 * opens a key and closes it when it goes out of scope, and read, write and subKeys wrap the query,
 * create-and-set and enumerate calls. read queries twice, first for the size and then for the
 * bytes, so each Value carries the exact stored type and data for comparison.
 */
#pragma once

// Small helpers shared by the registry tests.

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "device/registry/Registry.h"
#include "platform/registry.h"

namespace regtest {

using Bytes = std::vector<BYTE>;

inline Bytes dword(DWORD v) {
    // Least significant byte first, as REG_DWORD is stored: dword(0xc0) gives c0,00,00,00.
    return {BYTE(v), BYTE(v >> 8), BYTE(v >> 16), BYTE(v >> 24)};
}

// UTF-16 units and a terminator, as REG_SZ is stored.
inline Bytes sz(std::u16string_view text) {
    // Two bytes per unit plus two zero bytes for the terminator, so sz(u"ab") is six bytes and the
    // last two are zero.
    Bytes out((text.size() + 1) * 2, 0);
    std::memcpy(out.data(), text.data(), text.size() * 2);
    return out;
}

struct Value {
    DWORD type;
    Bytes data;
    // Defaulted equality compares type and bytes, so tests can compare whole values and optionals
    // of them directly.
    friend bool operator==(const Value&, const Value&) = default;
};

// A key of root by path through the registry's own calls; null when it cannot be opened.
class OpenKey {
public:
    OpenKey(device::Registry& registry, HKEY root, std::u16string_view path)
        : m_registry(registry) {
        // A failed open leaves a null handle, which both the bool conversion and the destructor
        // test before using it.
        if (registry.openKey(root, path, m_key) != ERROR_SUCCESS)
            m_key = HKEY();
    }
    ~OpenKey() {
        if (m_key)
            m_registry.closeKey(m_key);
    }
    explicit operator bool() const { return bool(m_key); }
    HKEY get() const { return m_key; }

private:
    device::Registry& m_registry;
    HKEY m_key;
};

inline std::optional<Value> read(device::Registry& registry, HKEY root, std::u16string_view path,
                                 std::u16string_view name) {
    OpenKey key(registry, root, path);
    if (!key)
        return std::nullopt;
    DWORD size = 0, type = 0;
    if (registry.queryValue(key.get(), name, &type, nullptr, &size) != ERROR_SUCCESS)
        return std::nullopt;
    // The buffer is sized from the length the first query reported.
    Value value{type, Bytes(size)};
    if (registry.queryValue(key.get(), name, &type, value.data.data(), &size) != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

inline LONG write(device::Registry& registry, HKEY root, std::u16string_view path,
                  std::u16string_view name, DWORD type, const Bytes& data) {
    HKEY key;
    DWORD disposition;
    // Opens the key, creating any missing keys along path, so a write can set up a whole chain;
    // the class is empty and the disposition is ignored.
    LONG result = registry.createKey(root, path, u"", key, disposition);
    if (result != ERROR_SUCCESS)
        return result;
    // The key is closed whether or not setValue succeeds, and setValue's result is what the caller
    // gets.
    result = registry.setValue(key, name, type, data.data(), DWORD(data.size()));
    registry.closeKey(key);
    return result;
}

// Names of the subkeys of a key, in enumeration order.
inline std::vector<std::u16string> subKeys(device::Registry& registry, HKEY key) {
    std::vector<std::u16string> names;
    for (DWORD i = 0;; ++i) {
        WCHAR name[256];
        // Length goes in as the buffer's capacity in units and comes back as the name's length, so
        // it is reset on every pass.
        DWORD length = 256;
        // Any failure ends the list, including running past the last subkey.
        if (registry.enumKey(key, i, name, length, nullptr, nullptr) != ERROR_SUCCESS)
            return names;
        names.emplace_back(name, length);
    }
}

} // namespace regtest
