#pragma once

// Device contexts of the screen handed out by GetDC(null). Each belongs to the process that got
// it and goes away with ReleaseDC or the end of that process. Values are 32-bit, from a range
// of their own, and not reused until the counter wraps.

#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace device {

class DcTable {
public:
    static constexpr std::uint32_t kBase = 0x0DC00000;
    static constexpr std::uint32_t kRange = 0x00400000; // values kBase + 1 to kBase + kRange - 1
    static constexpr std::size_t kCapacity = 4096;      // live contexts on the whole device

    // A new context for process pid (0 for a host thread); 0 when the table is full.
    std::uint32_t open(std::uint32_t pid);
    // False when dc is no live context of process pid.
    bool release(std::uint32_t dc, std::uint32_t pid);
    bool isOpen(std::uint32_t dc) const;
    void processEnded(std::uint32_t pid);
    void clear();
    std::size_t size() const;

private:
    mutable std::mutex m_lock;
    std::unordered_map<std::uint32_t, std::uint32_t> m_owners; // context -> process id
    std::uint32_t m_next = 1;
};

} // namespace device
