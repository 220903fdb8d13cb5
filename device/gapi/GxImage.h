#pragma once

// The image of gx.dll that its attach hook lays out in each process's device memory, the way a
// game runtime of this platform lies in memory: a read-only code area with the exports' entries
// (GXOpenDisplay's followed by a literal pool holding the display record's address), a
// read-write data area with the display record {format, frame pointer, 480, 240, 320} and the
// pointer slot through which the runtime calls SHFullScreen, a read-only constants page, and
// the runtime's own 240 x 320 RGB565 frame.
//
// The code area is filled with ARM no-op words (0xE1A00000, bit 31 set), so that nothing but the
// literals looks like a data address. The layouts other than Standard move these words to reach
// every branch of a scan of the image; unreadable stretches are 1 KiB guarded sub-pages whose
// bytes still hold a trap (a record or SHFullScreen's address) that only a reader skipping its
// probes would take.

#include <cstdint>
#include <optional>
#include <vector>

#include "device/core/TestFaults.h"

namespace device {

class Memory;

struct GxImageAddresses {
    std::uint32_t openDisplayEntry = 0; // code address of GXOpenDisplay (0 when no export)
    std::uint32_t literal = 0;          // the word holding the record's address (0: none in window)
    std::uint32_t record = 0;           // the display record
    std::uint32_t secondRecord = 0;     // TwoRecords: the second one
    std::uint32_t slot = 0;             // the SHFullScreen pointer slot (0: none)
    std::uint32_t frameBuffer = 0;      // the runtime's own 240x320 RGB565 buffer
    std::vector<std::uint32_t> decoys;  // addresses of decoy words, in scan order
};

class GxImage {
public:
    static constexpr std::uint32_t kWidth = 240;
    static constexpr std::uint32_t kHeight = 320;
    static constexpr std::uint32_t kPitch = kWidth * 2;
    static constexpr std::uint32_t kFrameBytes = kPitch * kHeight; // 153,600
    static constexpr std::uint32_t kFormat = 0x00A0;               // kfDirect | kfDirect565
    static constexpr std::uint32_t kScanBytes = 4096;
    static constexpr std::uint32_t kArmNop = 0xE1A00000;
    // Code addresses of the exports other than GXOpenDisplay, in the code area's first words.
    static constexpr std::uint32_t kFirstEntry = 0x40;
    static constexpr std::uint32_t kEntryStep = 0x20;

    // Lays out the image; nullopt when device memory has no room. shFullScreen is what the slot
    // holds from the start (SHFullScreen's code address in the process, or 0).
    static std::optional<GxImage> layOut(Memory& memory, GxLayout layout,
                                         std::uint32_t shFullScreen);

    // Releases every region of the image.
    void release(Memory& memory) const;

    // The code address of the i-th export other than GXOpenDisplay.
    std::uint32_t entry(unsigned index) const { return m_base + kFirstEntry + kEntryStep * index; }
    // GXOpenDisplay's entry, whether or not the layout exports it.
    std::uint32_t openDisplayEntry() const { return m_openDisplay; }
    // The word through which the runtime calls SHFullScreen (outside the scanned window in
    // NoSlot, where addresses().slot is 0).
    std::uint32_t slotWord() const { return m_slot; }
    const GxImageAddresses& addresses() const { return m_addresses; }

private:
    std::uint32_t m_base = 0;
    std::uint32_t m_openDisplay = 0;
    std::uint32_t m_slot = 0;
    std::vector<std::uint32_t> m_regions; // start addresses of the regions to release
    GxImageAddresses m_addresses;
};

} // namespace device
