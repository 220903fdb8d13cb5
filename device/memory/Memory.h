#pragma once

// The device's flat 32-bit address space: one 4 GiB host reservation, device address a at host
// address base() + a. Nothing is reachable until a region is committed; address 0 and the
// kernel half (bit 31 set) never are. The region table answers IsBadReadPtr/IsBadWritePtr;
// faults are never caught.
//
// allocate() hands out regions from kAllocBase up; the addresses below it are left for
// commits at fixed addresses (the frame buffer, the LCD controller's registers). Code addresses
// come from a read-only region of their own, which a soft reset keeps, as it keeps the ROM.

#include <cstddef>
#include <cstdint>
#include <map>
#include <shared_mutex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace device {

enum class Protection { Read, ReadWrite };

class Memory {
public:
    using DevAddr = std::uint32_t;
    using CodeFn = void (*)();

    static constexpr std::uint64_t kSpaceSize = 1ull << 32;
    static constexpr std::uint32_t kPageSize = 4096;
    static constexpr std::uint32_t kSubPageSize = 1024;
    static constexpr DevAddr kKernelSpace = 0x80000000;
    static constexpr DevAddr kAllocBase = 0x10000000;
    static constexpr DevAddr kCodeBase = 0x7E000000;
    static constexpr std::uint32_t kCodeSize = 0x01000000;
    static constexpr std::uint32_t kCodeSlot = 16; // bytes between two code addresses

    // Throws DeviceError when the host refuses the reservation.
    Memory();
    ~Memory();
    Memory(const Memory&) = delete;
    Memory& operator=(const Memory&) = delete;

    std::uint8_t* base() const { return m_base; }
    // The device address of a host pointer into the reservation, 0 for any other pointer.
    DevAddr addressOf(const void* p) const;
    bool contains(const void* p) const;

    // Commits size bytes (rounded up to pages) somewhere at or above kAllocBase; 0 when there
    // is no room. The memory reads as zeros.
    DevAddr allocate(std::uint32_t size, Protection protection);
    // Commits [address, address + size) at a given page-aligned address; false when it is not
    // aligned, reaches address 0 or kernel space, or overlaps a committed region.
    bool commit(DevAddr address, std::uint32_t size, Protection protection);
    // Commits regions of the given sizes (each rounded up to pages) one after another, from one
    // address at or above kAllocBase; the address of the first, 0 when there is no room. A
    // module's image is laid out this way: code and data regions side by side.
    DevAddr allocateAdjacent(const std::vector<std::pair<std::uint32_t, Protection>>& regions);
    // Makes [address, address + size) inside committed memory unreadable and unwritable to
    // probes (IsBadReadPtr, IsBadWritePtr), as an ARM sub-page of 1 KiB can be: address and size
    // multiples of kSubPageSize. The host keeps the bytes mapped. Dropped with its region.
    bool guard(DevAddr address, std::uint32_t size);
    // Changes the protection of the region that starts at address.
    bool protect(DevAddr address, Protection protection);
    // Drops the region that starts at address.
    bool release(DevAddr address);

    // Whether every byte of [address, address + size) lies in committed regions that allow it.
    // An empty range always does.
    bool isReadable(DevAddr address, std::uint64_t size) const;
    bool isWritable(DevAddr address, std::uint64_t size) const;

    // The code address of a host function: the same one every time for the same function.
    // 0 when the code region is full.
    DevAddr registerCode(CodeFn fn);
    // Binds a code address inside a committed region (a module's image) to fn; false when the
    // address lies in no region or is taken by another function.
    bool bindCode(DevAddr address, CodeFn fn);
    // The function at a code address, or null.
    CodeFn codeAt(DevAddr address) const;
    // Forgets every code address of a host function in [begin, end): the code of a module
    // being unloaded. A call through one of them then finds no code, as a jump to freed code
    // on the device would; the addresses are never handed out again.
    void unregisterCode(std::uintptr_t begin, std::uintptr_t end);
    // Number of code addresses bound to a function.
    std::size_t codeAddresses() const;

    // Soft reset and power-off: drops every region except the code region.
    void reset();

private:
    struct Region {
        std::uint32_t size = 0;
        Protection protection = Protection::Read;
    };

    bool coveredLocked(DevAddr address, std::uint64_t size, bool write) const;
    bool overlapsLocked(DevAddr address, std::uint32_t size) const;
    bool guardedLocked(DevAddr address, std::uint64_t size) const;
    // First fit for size bytes (page-rounded) at or above kAllocBase, skipping the code region;
    // 0 when there is no room.
    DevAddr findRoomLocked(std::uint64_t rounded) const;
    void mapLocked(DevAddr address, std::uint32_t size, Protection protection);
    void unmapLocked(DevAddr address, std::uint32_t size);

    std::uint8_t* m_base = nullptr;
    mutable std::shared_mutex m_lock;
    std::map<DevAddr, Region> m_regions;       // by start address; never overlapping
    std::map<DevAddr, std::uint32_t> m_guards; // guarded ranges by start address: their sizes
    std::unordered_map<CodeFn, DevAddr> m_codeAddresses;
    std::unordered_map<DevAddr, CodeFn> m_code;
    std::uint32_t m_codeUsed = 0;      // slots handed out in the code region
    std::uint32_t m_codeCommitted = 0; // bytes of the code region committed so far
};

} // namespace device
