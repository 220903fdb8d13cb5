/*
 * Hands out screen device contexts and keeps each one's owning process in a map under one mutex;
 * release and isOpen check that map, and processEnded drops every context a process still holds.
 */
#include "device/display/DcTable.h"

namespace device {

std::uint32_t DcTable::open(std::uint32_t pid) {
    std::lock_guard lock(m_lock);
    if (m_owners.size() >= kCapacity)
        return 0;
    // Skips values that are still live. kCapacity is far below the range, so a free value is
    // always found. After kBase + kRange - 1 the counter wraps to 1.
    for (;;) {
        std::uint32_t dc = kBase + m_next;
        m_next = m_next + 1 < kRange ? m_next + 1 : 1;
        if (m_owners.emplace(dc, pid).second)
            return dc;
    }
}

bool DcTable::release(std::uint32_t dc, std::uint32_t pid) {
    std::lock_guard lock(m_lock);
    auto it = m_owners.find(dc);
    if (it == m_owners.end() || it->second != pid)
        return false;
    m_owners.erase(it);
    return true;
}

bool DcTable::isOpen(std::uint32_t dc) const {
    std::lock_guard lock(m_lock);
    return m_owners.contains(dc);
}

void DcTable::processEnded(std::uint32_t pid) {
    std::lock_guard lock(m_lock);
    std::erase_if(m_owners, [pid](const auto& entry) { return entry.second == pid; });
}

void DcTable::clear() {
    std::lock_guard lock(m_lock);
    m_owners.clear();
}

std::size_t DcTable::size() const {
    std::lock_guard lock(m_lock);
    return m_owners.size();
}

} // namespace device
