/*
 * Manages the device address space inside one host reservation through three tables: committed
 * regions, guarded sub-ranges, and a two-way map between host functions and device code addresses.
 * commit, allocate and allocateAdjacent add regions and set host page protection to match;
 * protect, release and reset change or drop them. isReadable and isWritable answer from the tables
 * instead of touching memory. One shared_mutex covers all tables: mutators take it exclusively,
 * queries take it shared, and each *Locked helper expects its caller to hold it already.
 */
#include "device/memory/Memory.h"

#include <sys/mman.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>

#include "device/core/DeviceError.h"

namespace device {

namespace {

// Rounds to whole pages in 64 bits so sizes near 4 GiB don't wrap: 1 gives 4096, 4096 stays 4096,
// 4097 gives 8192.
std::uint64_t roundUp(std::uint64_t size) {
    return (size + Memory::kPageSize - 1) / Memory::kPageSize * Memory::kPageSize;
}

// Neither setting includes PROT_EXEC.
int hostProtection(Protection protection) {
    return protection == Protection::ReadWrite ? PROT_READ | PROT_WRITE : PROT_READ;
}

} // namespace

// Reserves all 4 GiB without backing: PROT_NONE makes every page fault until mapLocked opens it,
// and MAP_NORESERVE asks the host not to set aside swap for the whole range.
Memory::Memory() {
    void* p =
        ::mmap(nullptr, kSpaceSize, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED)
        throw DeviceError(std::string("cannot reserve the device address space: ") +
                          std::strerror(errno));
    m_base = static_cast<std::uint8_t*>(p);
}

Memory::~Memory() {
    ::munmap(m_base, kSpaceSize);
}

bool Memory::contains(const void* p) const {
    auto* b = static_cast<const std::uint8_t*>(p);
    return b >= m_base && b < m_base + kSpaceSize;
}

// A pointer outside the reservation gives 0, the one device address that is never committed.
Memory::DevAddr Memory::addressOf(const void* p) const {
    return contains(p) ? static_cast<DevAddr>(static_cast<const std::uint8_t*>(p) - m_base) : 0;
}

// Assigning into the table replaces any entry already at address; registerCode relies on this to
// grow the code region in place.
void Memory::mapLocked(DevAddr address, std::uint32_t size, Protection protection) {
    ::mprotect(m_base + address, size, hostProtection(protection));
    m_regions[address] = {size, protection};
}

// Leaves the table untouched; callers erase the entry themselves.
void Memory::unmapLocked(DevAddr address, std::uint32_t size) {
    // Gives the pages back to the host: the next commit here reads zeros again.
    ::mprotect(m_base + address, size, PROT_NONE);
    ::madvise(m_base + address, size, MADV_DONTNEED);
}

// Two checks catch every overlap: a region starting inside [address, end), or the last region
// starting before address reaching past it. Regions never overlap, so no earlier region can reach
// further than that one.
bool Memory::overlapsLocked(DevAddr address, std::uint32_t size) const {
    std::uint64_t end = std::uint64_t(address) + size;
    auto it = m_regions.lower_bound(address);
    if (it != m_regions.end() && it->first < end)
        return true;
    if (it != m_regions.begin()) {
        --it;
        if (std::uint64_t(it->first) + it->second.size > address)
            return true;
    }
    return false;
}

bool Memory::commit(DevAddr address, std::uint32_t size, Protection protection) {
    // Zero-size, unaligned and address-0 requests fail, and the rounded end may reach but not pass
    // kKernelSpace.
    std::uint64_t rounded = roundUp(size);
    if (address == 0 || size == 0 || address % kPageSize != 0 ||
        std::uint64_t(address) + rounded > kKernelSpace)
        return false;
    // The whole code range is refused, even the pages registerCode has not committed yet.
    if (address < kCodeBase + std::uint64_t(kCodeSize) && address + rounded > kCodeBase)
        return false; // the code region's own range, committed as it grows
    std::unique_lock lock(m_lock);
    if (overlapsLocked(address, static_cast<std::uint32_t>(rounded)))
        return false;
    mapLocked(address, static_cast<std::uint32_t>(rounded), protection);
    return true;
}

Memory::DevAddr Memory::findRoomLocked(std::uint64_t rounded) const {
    // First fit above kAllocBase, skipping the code region.
    std::uint64_t candidate = kAllocBase;
    // Starts at the first region at or above kAllocBase; the free gap before each region runs from
    // candidate to that region's start.
    for (auto it = m_regions.lower_bound(kAllocBase);; ++it) {
        std::uint64_t next = it == m_regions.end() ? kKernelSpace : it->first;
        // A candidate that would reach into the code range jumps past it: a two-page request at
        // kCodeBase - 4096 moves to 0x7F000000.
        if (candidate < kCodeBase + std::uint64_t(kCodeSize) && candidate + rounded > kCodeBase)
            candidate = kCodeBase + std::uint64_t(kCodeSize);
        // The overlap test also catches a region starting below kAllocBase that reaches above it,
        // which the walk from lower_bound would not see.
        if (candidate + rounded <= next && candidate + rounded <= kKernelSpace &&
            !overlapsLocked(static_cast<DevAddr>(candidate), static_cast<std::uint32_t>(rounded)))
            return static_cast<DevAddr>(candidate);
        if (it == m_regions.end())
            return 0;
        // max keeps candidate from moving back when the jump past the code range has already taken
        // it beyond this region.
        candidate = std::max<std::uint64_t>(candidate, it->first + std::uint64_t(it->second.size));
    }
}

Memory::DevAddr Memory::allocate(std::uint32_t size, Protection protection) {
    std::uint64_t rounded = roundUp(size);
    if (size == 0 || rounded > kKernelSpace - kAllocBase)
        return 0;
    std::unique_lock lock(m_lock);
    DevAddr address = findRoomLocked(rounded);
    if (address)
        mapLocked(address, static_cast<std::uint32_t>(rounded), protection);
    return address;
}

Memory::DevAddr
Memory::allocateAdjacent(const std::vector<std::pair<std::uint32_t, Protection>>& regions) {
    // Each size is rounded on its own, so two 100-byte regions take two pages, the second starting
    // 4096 bytes after the first.
    std::uint64_t total = 0;
    for (auto& [size, protection] : regions) {
        if (size == 0)
            return 0;
        total += roundUp(size);
    }
    // total is 0 only for an empty list.
    if (total == 0 || total > kKernelSpace - kAllocBase)
        return 0;
    std::unique_lock lock(m_lock);
    DevAddr address = findRoomLocked(total);
    if (!address)
        return 0;
    DevAddr at = address;
    for (auto& [size, protection] : regions) {
        auto rounded = static_cast<std::uint32_t>(roundUp(size));
        mapLocked(at, rounded, protection);
        at += rounded;
    }
    return address;
}

// Guards need only 1 KiB alignment, unlike commits; the range must be committed and must not touch
// an existing guard.
bool Memory::guard(DevAddr address, std::uint32_t size) {
    if (size == 0 || address % kSubPageSize != 0 || size % kSubPageSize != 0)
        return false;
    std::unique_lock lock(m_lock);
    if (!coveredLocked(address, size, false) || guardedLocked(address, size))
        return false;
    m_guards[address] = size;
    return true;
}

// The same two-sided test as overlapsLocked, applied to the guard table.
bool Memory::guardedLocked(DevAddr address, std::uint64_t size) const {
    if (m_guards.empty())
        return false;
    std::uint64_t end = std::uint64_t(address) + size;
    auto it = m_guards.lower_bound(address);
    if (it != m_guards.end() && it->first < end)
        return true;
    if (it != m_guards.begin()) {
        --it;
        if (std::uint64_t(it->first) + it->second > address)
            return true;
    }
    return false;
}

// Only a region's start address is accepted, and the code region's protection cannot be changed.
bool Memory::protect(DevAddr address, Protection protection) {
    std::unique_lock lock(m_lock);
    auto it = m_regions.find(address);
    if (it == m_regions.end() || address == kCodeBase)
        return false;
    ::mprotect(m_base + address, it->second.size, hostProtection(protection));
    it->second.protection = protection;
    return true;
}

// The region's entry is erased last, because both erase_if calls read its size through it.
bool Memory::release(DevAddr address) {
    std::unique_lock lock(m_lock);
    auto it = m_regions.find(address);
    if (it == m_regions.end() || address == kCodeBase)
        return false;
    unmapLocked(address, it->second.size);
    std::erase_if(m_code, [&](auto& entry) {
        // Written as a difference so that address + size cannot wrap past 2^32.
        return entry.first >= address && entry.first - address < it->second.size;
    });
    std::erase_if(m_guards, [&](auto& entry) {
        return entry.first >= address && entry.first - address < it->second.size;
    });
    m_regions.erase(it);
    return true;
}

// Steps through consecutive regions until the range is covered; a gap anywhere, or for a write a
// read-only region, fails it. Regions at 0x1000 and 0x2000, each one page, cover 0x1000 bytes from
// 0x1800.
bool Memory::coveredLocked(DevAddr address, std::uint64_t size, bool write) const {
    if (size == 0)
        return true;
    std::uint64_t at = address;
    std::uint64_t end = at + size;
    // Ranges that run past the end of the 32-bit space fail here.
    if (end > kSpaceSize)
        return false;
    // upper_bound followed by one step back finds the region starting at or before address.
    auto it = m_regions.upper_bound(address);
    if (it == m_regions.begin())
        return false;
    --it;
    // Walk adjacent regions until the range is covered.
    while (at < end) {
        if (it == m_regions.end() || it->first > at)
            return false;
        std::uint64_t regionEnd = std::uint64_t(it->first) + it->second.size;
        if (regionEnd <= at)
            return false;
        if (write && it->second.protection != Protection::ReadWrite)
            return false;
        at = regionEnd;
        ++it;
    }
    return true;
}

bool Memory::isReadable(DevAddr address, std::uint64_t size) const {
    std::shared_lock lock(m_lock);
    return coveredLocked(address, size, false) && !guardedLocked(address, size);
}

bool Memory::isWritable(DevAddr address, std::uint64_t size) const {
    std::shared_lock lock(m_lock);
    return coveredLocked(address, size, true) && !guardedLocked(address, size);
}

// Each new function gets the next 16-byte slot: the third one registered gets kCodeBase + 32.
Memory::DevAddr Memory::registerCode(CodeFn fn) {
    if (!fn)
        return 0;
    std::unique_lock lock(m_lock);
    auto it = m_codeAddresses.find(fn);
    if (it != m_codeAddresses.end())
        return it->second;
    std::uint32_t offset = m_codeUsed * kCodeSlot;
    // The code range holds kCodeSize / kCodeSlot = 1048576 slots; once they are spent, every new
    // function gets 0.
    if (offset + kCodeSlot > kCodeSize)
        return 0;
    if (offset + kCodeSlot > m_codeCommitted) {
        // The code region grows a page at a time; it stays one region in the table.
        m_codeCommitted += kPageSize;
        mapLocked(kCodeBase, m_codeCommitted, Protection::Read);
    }
    ++m_codeUsed;
    DevAddr address = kCodeBase + offset;
    m_codeAddresses[fn] = address;
    m_code[address] = fn;
    return address;
}

// Leaves m_codeAddresses alone, so registerCode for the same function still hands out a slot in
// the code region. Binding the same pair twice succeeds.
bool Memory::bindCode(DevAddr address, CodeFn fn) {
    if (!fn)
        return false;
    std::unique_lock lock(m_lock);
    if (!coveredLocked(address, 1, false))
        return false;
    auto [it, inserted] = m_code.emplace(address, fn);
    return inserted || it->second == fn;
}

// Matches on the host function's address, so an entry is dropped from both maps whichever device
// address it has.
void Memory::unregisterCode(std::uintptr_t begin, std::uintptr_t end) {
    auto inside = [&](CodeFn fn) {
        auto at = reinterpret_cast<std::uintptr_t>(fn);
        return at >= begin && at < end;
    };
    std::unique_lock lock(m_lock);
    std::erase_if(m_code, [&](const auto& entry) { return inside(entry.second); });
    std::erase_if(m_codeAddresses, [&](const auto& entry) { return inside(entry.first); });
}

std::size_t Memory::codeAddresses() const {
    std::shared_lock lock(m_lock);
    return m_code.size();
}

Memory::CodeFn Memory::codeAt(DevAddr address) const {
    std::shared_lock lock(m_lock);
    auto it = m_code.find(address);
    return it == m_code.end() ? nullptr : it->second;
}

// Keeps the code region's entry, its host pages and the code addresses inside its committed part;
// bindings inside other regions are dropped.
void Memory::reset() {
    std::unique_lock lock(m_lock);
    for (auto it = m_regions.begin(); it != m_regions.end();) {
        if (it->first == kCodeBase) {
            ++it;
            continue;
        }
        unmapLocked(it->first, it->second.size);
        it = m_regions.erase(it);
    }
    m_guards.clear();
    std::erase_if(m_code, [&](auto& entry) {
        return entry.first < kCodeBase || entry.first >= kCodeBase + m_codeCommitted;
    });
}

} // namespace device
