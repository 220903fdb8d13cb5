#pragma once

// The open registry key handles: 32-bit values below the root keys' 0x80000000, never 0, each
// naming one slot of the table and a generation of that slot, so that a closed handle stays
// invalid for a long time after its slot is reused.

#include <cstdint>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <vector>

#include "device/registry/RegKey.h"
#include "platform/types.h"

namespace device {

class KeyHandleTable {
public:
    // A new handle for key, owned by process owner (0: the host), or a null handle when every
    // slot is in use.
    HKEY add(std::shared_ptr<RegKey> key, std::uint32_t owner = 0);
    // The key of an open handle, or null.
    std::shared_ptr<RegKey> find(HKEY handle) const;
    // Closes the handle; false when it is not open.
    bool remove(HKEY handle);
    // Closes every handle that process owner holds.
    void removeOwnedBy(std::uint32_t owner);
    std::size_t size() const;

private:
    static constexpr unsigned kSlotBits = 20;
    static constexpr std::uint32_t kSlotMask = (1u << kSlotBits) - 1;
    static constexpr std::uint32_t kGenerations = 1u << (31 - kSlotBits);

    struct Slot {
        std::uint32_t generation = 0;
        std::shared_ptr<RegKey> key; // null while free
        std::uint32_t owner = 0;
    };
    // Slot index of a handle value that is in range, or -1.
    long slotOf(HKEY handle) const;
    // Frees the slot; its key is moved to out, to be released outside the lock.
    void freeSlotLocked(std::uint32_t index, std::vector<std::shared_ptr<RegKey>>& out);

    mutable std::shared_mutex m_mutex;
    std::vector<Slot> m_slots;
    std::vector<std::uint32_t> m_free;
    std::size_t m_open = 0;
};

} // namespace device
