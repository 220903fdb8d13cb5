/*
 * Hands out registry key handles that pack a slot number (index plus one) into the low 20 bits and
 * the slot's generation into the bits above it. Closing a handle bumps its slot's generation and
 * pushes the slot on a free list for reuse, so the old value then fails slotOf's generation check.
 * A shared mutex lets lookups run together, while adds and removals are exclusive.
 */
#include "device/registry/KeyHandleTable.h"

namespace device {

long KeyHandleTable::slotOf(HKEY handle) const {
    std::uint32_t number = handle.value & kSlotMask;
    // Slot numbers start at 1, so 0 is never a handle. Values with the top bit set are root keys,
    // not table entries.
    if (number == 0 || (handle.value & 0x80000000u) || number > m_slots.size())
        return -1;
    const Slot& slot = m_slots[number - 1];
    // A freed slot has no key, and a reused slot has a new generation. For example, slot 3 freed
    // once holds generation 1, so the old value 0x00000003 no longer matches, while the new handle
    // is 0x00100003.
    if (!slot.key || slot.generation != (handle.value >> kSlotBits))
        return -1;
    return long(number - 1);
}

HKEY KeyHandleTable::add(std::shared_ptr<RegKey> key, std::uint32_t owner) {
    std::unique_lock lock(m_mutex);
    std::uint32_t index;
    if (!m_free.empty()) {
        // Freed slots are reused last-in first-out, before the table grows.
        index = m_free.back();
        m_free.pop_back();
    } else {
        // Slot number kSlotMask would need index kSlotMask, whose number overflows the mask.
        if (m_slots.size() >= kSlotMask)
            return HKEY();
        m_slots.emplace_back();
        index = std::uint32_t(m_slots.size() - 1);
    }
    Slot& slot = m_slots[index];
    slot.key = std::move(key);
    slot.owner = owner;
    ++m_open;
    // kGenerations is 2^11, so the generation ends at bit 30 and every handle stays below
    // 0x80000000.
    return HKEY((slot.generation << kSlotBits) | (index + 1));
}

std::shared_ptr<RegKey> KeyHandleTable::find(HKEY handle) const {
    std::shared_lock lock(m_mutex);
    long index = slotOf(handle);
    return index < 0 ? nullptr : m_slots[std::size_t(index)].key;
}

void KeyHandleTable::freeSlotLocked(std::uint32_t index,
                                    std::vector<std::shared_ptr<RegKey>>& out) {
    Slot& slot = m_slots[index];
    out.push_back(std::move(slot.key));
    slot.key.reset();
    slot.owner = 0;
    // The generation wraps back to 0 after 2048 reuses of the slot.
    slot.generation = (slot.generation + 1) % kGenerations;
    m_free.push_back(index);
    --m_open;
}

bool KeyHandleTable::remove(HKEY handle) {
    // Released outside the lock: a key may free a deleted subtree.
    std::vector<std::shared_ptr<RegKey>> keys;
    std::unique_lock lock(m_mutex);
    long index = slotOf(handle);
    if (index < 0)
        return false;
    freeSlotLocked(std::uint32_t(index), keys);
    // Unlocking before keys goes out of scope means the removed keys are released with the lock no
    // longer held.
    lock.unlock();
    return true;
}

void KeyHandleTable::removeOwnedBy(std::uint32_t owner) {
    // Owner 0 is the host, and its handles are never swept here.
    if (owner == 0)
        return;
    std::vector<std::shared_ptr<RegKey>> keys;
    std::unique_lock lock(m_mutex);
    for (std::uint32_t index = 0; index < m_slots.size(); ++index) {
        if (m_slots[index].key && m_slots[index].owner == owner)
            freeSlotLocked(index, keys);
    }
    lock.unlock();
}

std::size_t KeyHandleTable::size() const {
    std::shared_lock lock(m_mutex);
    return m_open;
}

} // namespace device
