#pragma once

// The LCD controller: four 32-bit registers in device memory that say which part of memory the
// panel shows, and how. Programs reprogram it with plain stores; the panel image is composed
// from whatever the registers hold at that moment, as the controller's scan-out would.
//
// Registers, at fixed offsets from the 32 MB-aligned base of the frame buffer:
//   size     bits 21..11 width - 1, bits 10..0 height - 1 (source pixels); bits 31..22 unused
//   control  bits 31 and 29 both set: every source pixel is shown as a 2 x 2 block
//   start    bits 22..0 (source address - base) / 16; bits 31..23 unused
//   pitch    bits 31..22 bytes per source line / 16 - 1; the rest unused
// Unused bits keep what was written to them and mean nothing to the scan-out.

#include <cstdint>
#include <vector>

#include "device/core/Metrics.h"

namespace device {

class Memory;

class LcdController {
public:
    using DevAddr = std::uint32_t;

    static constexpr std::uint32_t kSizeOffset = 0x03FE2000;
    static constexpr std::uint32_t kControlOffset = 0x03FE2040;
    static constexpr std::uint32_t kStartOffset = 0x03FE2060;
    static constexpr std::uint32_t kPitchOffset = 0x03FE20C0;
    // The page that holds the four registers, relative to the base.
    static constexpr std::uint32_t kRegisterPage = 0x03FE2000;
    static constexpr std::uint32_t kRegisterPageSize = 0x1000;

    static constexpr std::uint32_t kDoubleBits = 0xA0000000;
    static constexpr std::uint32_t kSizeMask = 0x003FFFFF;
    static constexpr std::uint32_t kStartMask = 0x007FFFFF;

    static constexpr std::uint32_t kPanelWidth = metrics::kPanelWidth;
    static constexpr std::uint32_t kPanelHeight = metrics::kPanelHeight;
    // The frame line at which the QVGA back buffer begins.
    static constexpr std::uint32_t kBackBufferLine = 240;

    // The four registers as they are.
    struct Registers {
        std::uint32_t size = 0;
        std::uint32_t control = 0;
        std::uint32_t start = 0;
        std::uint32_t pitch = 0;
    };

    // Which of its two programmed states the controller is in: native scan-out of the frame
    // buffer, the 240 x 320 back buffer 240 lines below the frame start shown doubled, or
    // anything else.
    enum class State { Vga, Qvga, Other };

    // What the registers select, decoded.
    struct ScanOut {
        std::uint64_t start = 0;  // device address of source pixel (0, 0); may lie past 4 GiB
        std::uint32_t width = 0;  // source pixels per line, 1 to 2048
        std::uint32_t height = 0; // source lines, 1 to 2048
        std::uint32_t pitch = 0;  // bytes from one source line to the next, 16 to 16384
        bool doubled = false;     // each source pixel covers 2 x 2 panel pixels
    };

    LcdController(Memory& memory, DevAddr base) : m_memory(memory), m_base(base) {}

    DevAddr base() const { return m_base; }
    // Commits the register page (read-write, all registers zero).
    bool map();

    std::uint32_t read(std::uint32_t offset) const;
    void write(std::uint32_t offset, std::uint32_t value);

    // Native scan-out of a frame buffer, written as the driver's VGA switch does it: only the
    // fields change, unused bits keep their values.
    void setNative(DevAddr frame, std::uint32_t width, std::uint32_t height, std::uint32_t pitch);

    ScanOut scanOut() const;
    Registers registers() const;
    // The state for a frame buffer at frame with this pitch. Only the fields count; unused bits
    // may hold anything. The pitch register must hold exactly its one field.
    State state(DevAddr frame, std::uint32_t framePitch) const;
    static State classify(const Registers& r, DevAddr base, DevAddr frame,
                          std::uint32_t framePitch);
    // "vga", "qvga", "other".
    static const char* stateName(State state);
    static ScanOut decode(DevAddr base, std::uint32_t size, std::uint32_t control,
                          std::uint32_t start, std::uint32_t pitch);

    // The panel image, kPanelWidth x kPanelHeight RGB565 pixels, row by row. Panel pixels that
    // the source does not cover, and source pixels outside readable memory, are black.
    void compose(std::vector<std::uint16_t>& out) const;

private:
    // Copies `pixels` 16-bit pixels from address; those outside readable memory read as black.
    void readSpan(std::uint64_t address, std::uint32_t pixels, std::uint16_t* to) const;

    Memory& m_memory;
    DevAddr m_base;
};

} // namespace device
