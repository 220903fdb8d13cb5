#include "device/display/LcdController.h"

#include <algorithm>
#include <cstring>

#include "device/memory/Memory.h"

#if defined(__SANITIZE_THREAD__)
extern "C" void AnnotateIgnoreReadsBegin(const char* file, int line);
extern "C" void AnnotateIgnoreReadsEnd(const char* file, int line);
#endif

namespace device {

namespace {

// The scan-out reads device memory as the controller's DMA does: while programs draw and
// reprogram the registers, with no lock between them. A torn frame is what the hardware shows
// too, so the thread sanitizer is told not to count these reads.
class UnsynchronisedReads {
public:
#if defined(__SANITIZE_THREAD__)
    UnsynchronisedReads() {
        AnnotateIgnoreReadsBegin(__FILE__, __LINE__);
    }
    ~UnsynchronisedReads() {
        AnnotateIgnoreReadsEnd(__FILE__, __LINE__);
    }
#endif
};

} // namespace

bool LcdController::map() {
    return m_memory.commit(m_base + kRegisterPage, kRegisterPageSize, Protection::ReadWrite);
}

std::uint32_t LcdController::read(std::uint32_t offset) const {
    std::uint32_t value;
    std::memcpy(&value, m_memory.base() + m_base + offset, sizeof value);
    return value;
}

void LcdController::write(std::uint32_t offset, std::uint32_t value) {
    std::memcpy(m_memory.base() + m_base + offset, &value, sizeof value);
}

void LcdController::setNative(DevAddr frame, std::uint32_t width, std::uint32_t height,
                              std::uint32_t pitch) {
    // The difference is shifted as a signed value, as the driver computes it.
    auto field = static_cast<std::uint32_t>(static_cast<std::int32_t>(frame - m_base) >> 4);
    write(kStartOffset, (read(kStartOffset) & ~kStartMask) | (field & kStartMask));
    write(kControlOffset, read(kControlOffset) & ~kDoubleBits);
    write(kPitchOffset, static_cast<std::uint32_t>(static_cast<std::int32_t>(pitch) / 16 - 1)
                            << 22);
    std::uint32_t size = (((width - 1) & 0x7FF) << 11) | ((height - 1) & 0x7FF);
    write(kSizeOffset, (read(kSizeOffset) & ~kSizeMask) | size);
}

LcdController::ScanOut LcdController::scanOut() const {
    return decode(m_base, read(kSizeOffset), read(kControlOffset), read(kStartOffset),
                  read(kPitchOffset));
}

LcdController::ScanOut LcdController::decode(DevAddr base, std::uint32_t size,
                                             std::uint32_t control, std::uint32_t start,
                                             std::uint32_t pitch) {
    ScanOut s;
    s.width = ((size >> 11) & 0x7FF) + 1;
    s.height = (size & 0x7FF) + 1;
    s.doubled = (control & kDoubleBits) == kDoubleBits;
    s.start = std::uint64_t(base) + (std::uint64_t(start & kStartMask) << 4);
    s.pitch = ((pitch >> 22) + 1) * 16;
    return s;
}

void LcdController::compose(std::vector<std::uint16_t>& out) const {
    out.assign(std::size_t(kPanelWidth) * kPanelHeight, 0);
    UnsynchronisedReads unsynchronised;
    const ScanOut s = scanOut();
    const std::uint32_t shift = s.doubled ? 1 : 0;
    const std::uint32_t shownWidth = std::min<std::uint32_t>(kPanelWidth, s.width << shift);
    const std::uint32_t shownHeight = std::min<std::uint32_t>(kPanelHeight, s.height << shift);
    // Source pixels and lines that reach the panel.
    const std::uint32_t columns = (shownWidth + shift) >> shift;
    const std::uint32_t lines = (shownHeight + shift) >> shift;
    const std::uint8_t* memory = m_memory.base();
    std::uint16_t line[kPanelWidth];

    for (std::uint32_t sy = 0; sy < lines; ++sy) {
        const std::uint64_t address = s.start + std::uint64_t(sy) * s.pitch;
        const std::uint64_t bytes = std::uint64_t(columns) * 2;
        if (address + bytes <= Memory::kSpaceSize &&
            m_memory.isReadable(static_cast<DevAddr>(address), bytes)) {
            std::memcpy(line, memory + address, bytes);
        } else {
            // A line that leaves readable memory shows what it can; the rest stays black.
            for (std::uint32_t sx = 0; sx < columns; ++sx) {
                std::uint64_t pixel = address + std::uint64_t(sx) * 2;
                line[sx] = 0;
                if (pixel + 2 <= Memory::kSpaceSize &&
                    m_memory.isReadable(static_cast<DevAddr>(pixel), 2))
                    std::memcpy(&line[sx], memory + pixel, 2);
            }
        }
        std::uint16_t* row = out.data() + std::size_t(sy << shift) * kPanelWidth;
        if (!s.doubled) {
            std::memcpy(row, line, bytes);
            continue;
        }
        for (std::uint32_t x = 0; x < shownWidth; ++x)
            row[x] = line[x >> 1];
        if ((sy << 1) + 1 < shownHeight)
            std::memcpy(row + kPanelWidth, row, shownWidth * 2);
    }
}

} // namespace device
