/*
 * Maps folded device paths to attribute words, loaded from a text file at construction and
 * rewritten whole after every change. set saves and, when saving fails, rolls the map back to its
 * exact earlier state. erase and move change the map and save without reporting errors. isBelow
 * decides which keys a folder's subtree covers, for both erase and move.
 */
#include "device/files/AttributeTable.h"

#include <cstdio>
#include <vector>

#include "device/core/Text.h"
#include "device/files/HostIo.h"

namespace device {

namespace {

// True only for keys strictly under folder. key must be longer, start with folder, and either
// folder ends in a backslash (as the root "\" does) or the next unit is one. So "\a\b" is below
// "\a", but "\ab" is not.
bool isBelow(const std::u16string& key, const std::u16string& folder) {
    return key.size() > folder.size() && key.starts_with(folder) &&
           (folder.back() == u'\\' || key[folder.size()] == u'\\');
}

} // namespace

AttributeTable::AttributeTable(std::filesystem::path store) : m_store(std::move(store)) {
    // One entry a line: eight hex digits, a tab, the folded path in UTF-8. A damaged line is
    // skipped; its file shows the default attributes.
    std::vector<std::uint8_t> bytes;
    // Any read error, a missing file included, leaves the table empty.
    if (HostIo::readAll(m_store, bytes) != 0)
        return;
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // A valid line needs eight digits, the tab and at least one path unit.
        if (line.size() < 10 || line[8] != '\t')
            continue;
        std::uint32_t value = 0;
        bool ok = true;
        // Only lowercase hex is accepted, as save writes it, so "0000002a" gives 42. A bad digit
        // clears ok but the loop still finishes, and the line is dropped below.
        for (char c : line.substr(0, 8)) {
            int digit = (c >= '0' && c <= '9')   ? c - '0'
                        : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                                                 : -1;
            ok = ok && digit >= 0;
            value = (value << 4) | std::uint32_t(digit & 0xF);
        }
        std::u16string key;
        // A key must be valid UTF-8 and start with a backslash. A later line for the same key
        // overwrites an earlier one.
        if (ok && tryToUtf16(line.substr(9), key) && key.starts_with(u"\\"))
            m_entries[key] = value;
    }
}

std::optional<std::uint32_t> AttributeTable::find(const std::u16string& key) const {
    auto it = m_entries.find(key);
    if (it == m_entries.end())
        return std::nullopt;
    return it->second;
}

std::uint32_t AttributeTable::set(const std::u16string& key, std::uint32_t attributes) {
    // The whole map is copied so that a failed save can restore it exactly.
    auto previous = m_entries;
    m_entries[key] = attributes;
    std::uint32_t error = save();
    if (error)
        m_entries = std::move(previous);
    return error;
}

void AttributeTable::erase(const std::u16string& key, bool subtree) {
    bool changed = m_entries.erase(key) > 0;
    if (subtree) {
        for (auto it = m_entries.begin(); it != m_entries.end();) {
            if (isBelow(it->first, key)) {
                it = m_entries.erase(it);
                changed = true;
            } else {
                ++it;
            }
        }
    }
    if (changed)
        save();
}

void AttributeTable::move(const std::u16string& from, const std::u16string& to) {
    std::map<std::u16string, std::uint32_t> moved;
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it->first == from || isBelow(it->first, from)) {
            // The part after from is kept, so moving "\a" to "\c" turns "\a\b" into "\c\b".
            moved[to + it->first.substr(from.size())] = it->second;
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
    // Whatever the destination held before is stale: it did not exist on the device.
    for (auto it = m_entries.begin(); it != m_entries.end();)
        it = (it->first == to || isBelow(it->first, to)) ? m_entries.erase(it) : std::next(it);
    bool changed = !moved.empty();
    m_entries.merge(moved);
    if (changed)
        save();
}

std::uint32_t AttributeTable::save() const {
    std::string text;
    for (const auto& [key, value] : m_entries) {
        char hex[10];
        // Ten bytes hold the eight hex digits, the tab and the terminator, in the form the
        // constructor parses.
        std::snprintf(hex, sizeof hex, "%08x\t", value);
        text += hex;
        text += toUtf8(key);
        text += '\n';
    }
    // Returns 0 or the Win32 error from the atomic write; set passes that error on to its caller.
    return HostIo::writeAtomically(
        m_store, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

} // namespace device
