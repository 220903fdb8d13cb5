#pragma once

// The attribute words of RAM files and folders that differ from the default, keyed by the
// folded device path and kept in one host file beside the RAM files. Host files have no place
// for HIDDEN or SYSTEM, and a table keeps every bit in one form. Not locked: the file system
// calls it under its own lock.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace device {

class AttributeTable {
public:
    // The host file's name: it holds a character no device name may, so no path reaches it.
    static constexpr const char* kFileName = ":attributes";

    explicit AttributeTable(std::filesystem::path store);

    std::optional<std::uint32_t> find(const std::u16string& key) const;
    // Records a word; 0 or a Win32 error when the table cannot be saved (nothing changes then).
    std::uint32_t set(const std::u16string& key, std::uint32_t attributes);
    // Forgets key and, with its subtree, everything below it. Best effort: a stale entry is
    // harmless, because every new file or folder clears its key.
    void erase(const std::u16string& key, bool subtree = false);
    // Moves the entries of a renamed file or folder (and everything below it).
    void move(const std::u16string& from, const std::u16string& to);

private:
    std::uint32_t save() const;

    std::filesystem::path m_store;
    std::map<std::u16string, std::uint32_t> m_entries;
};

} // namespace device
