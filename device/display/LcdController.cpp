#include "device/display/LcdController.h"

#include <algorithm>
#include <cstring>

#include "device/memory/Memory.h"

#if defined(__SANITIZE_THREAD__)
extern "C" void AnnotateIgnoreReadsBegin(const char* file, int line);
extern "C" void AnnotateIgnoreReadsEnd(const char* file, int line);
extern "C" void AnnotateIgnoreWritesBegin(const char* file, int line);
extern "C" void AnnotateIgnoreWritesEnd(const char* file, int line);
#endif

namespace device {

namespace {

// The controller's side of device memory: the scan-out reads the frame and the registers as
// its DMA does, and a resume resets the registers, while programs draw and reprogram them with
// no lock between them. A torn frame is what the hardware shows too, so the thread sanitizer is
// told not to count these accesses; the programs' own accesses are still checked.
class HardwareSide {
public:
    enum Access { Reads, ReadsAndWrites };
#if defined(__SANITIZE_THREAD__)
    explicit HardwareSide(Access access) : m_writes(access == ReadsAndWrites) {
        AnnotateIgnoreReadsBegin(__FILE__, __LINE__);
        if (m_writes)
            AnnotateIgnoreWritesBegin(__FILE__, __LINE__);
    }
    ~HardwareSide() {
        if (m_writes)
            AnnotateIgnoreWritesEnd(__FILE__, __LINE__);
        AnnotateIgnoreReadsEnd(__FILE__, __LINE__);
    }

private:
    bool m_writes;
#else
    explicit HardwareSide(Access) {}
#endif
};

} // namespace

void LcdController::readSpan(std::uint64_t address, std::uint32_t pixels, std::uint16_t* to) const {
    const std::uint64_t bytes = std::uint64_t(pixels) * 2;
    if (address + bytes <= Memory::kSpaceSize &&
        m_memory.isReadable(static_cast<DevAddr>(address), bytes)) {
        std::memcpy(to, m_memory.base() + address, bytes);
        return;
    }
    // Part of the span lies outside readable memory. Regions are whole pages, so a page is
    // readable or not as a whole: one look-up per page the span touches.
    auto* out = reinterpret_cast<std::uint8_t*>(to);
    for (std::uint64_t at = address, end = address + bytes; at < end;) {
        std::uint64_t next = std::min(end, (at / Memory::kPageSize + 1) * Memory::kPageSize);
        std::uint8_t* dst = out + (at - address);
        if (next <= Memory::kSpaceSize && m_memory.isReadable(static_cast<DevAddr>(at), next - at))
            std::memcpy(dst, m_memory.base() + at, next - at);
        else
            std::memset(dst, 0, next - at);
        at = next;
    }
}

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
    HardwareSide hardware(HardwareSide::ReadsAndWrites);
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

LcdController::Registers LcdController::registers() const {
    HardwareSide hardware(HardwareSide::Reads);
    return {read(kSizeOffset), read(kControlOffset), read(kStartOffset), read(kPitchOffset)};
}

LcdController::State LcdController::state(DevAddr frame, std::uint32_t framePitch) const {
    return classify(registers(), m_base, frame, framePitch);
}

LcdController::State LcdController::classify(const Registers& r, DevAddr base, DevAddr frame,
                                             std::uint32_t framePitch) {
    auto startField = [&](std::uint64_t address) {
        return static_cast<std::uint32_t>(static_cast<std::int32_t>(address - base) >> 4) &
               kStartMask;
    };
    auto pitchWord = [](std::uint32_t bytes) {
        return static_cast<std::uint32_t>(static_cast<std::int32_t>(bytes) / 16 - 1) << 22;
    };
    constexpr std::uint32_t kBackBufferPitch = kPanelWidth / 2 * 2;
    constexpr std::uint32_t kVgaSize = ((kPanelWidth - 1) << 11) | (kPanelHeight - 1);
    constexpr std::uint32_t kQvgaSize = ((kPanelWidth / 2 - 1) << 11) | (kPanelHeight / 2 - 1);
    std::uint32_t size = r.size & kSizeMask;
    std::uint32_t doubling = r.control & kDoubleBits;
    std::uint32_t start = r.start & kStartMask;
    if (size == kVgaSize && doubling == 0 && r.pitch == pitchWord(framePitch) &&
        start == startField(frame))
        return State::Vga;
    // The back buffer begins 240 frame lines below the frame start; its lines are 240 pixels
    // of 16 bits (480 bytes).
    std::uint64_t backBuffer = std::uint64_t(frame) + std::uint64_t(kBackBufferLine) * framePitch;
    if (size == kQvgaSize && doubling == kDoubleBits && r.pitch == pitchWord(kBackBufferPitch) &&
        start == startField(backBuffer))
        return State::Qvga;
    return State::Other;
}

const char* LcdController::stateName(State state) {
    switch (state) {
    case State::Vga:
        return "vga";
    case State::Qvga:
        return "qvga";
    case State::Other:
        break;
    }
    return "other";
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
    HardwareSide hardware(HardwareSide::Reads); // out is the caller's: its writes count
    const ScanOut s = scanOut();
    const std::uint32_t shift = s.doubled ? 1 : 0;
    const std::uint32_t shownWidth = std::min<std::uint32_t>(kPanelWidth, s.width << shift);
    const std::uint32_t shownHeight = std::min<std::uint32_t>(kPanelHeight, s.height << shift);
    // Source pixels and lines that reach the panel.
    const std::uint32_t columns = (shownWidth + shift) >> shift;
    const std::uint32_t lines = (shownHeight + shift) >> shift;
    std::uint16_t line[kPanelWidth];

    for (std::uint32_t sy = 0; sy < lines; ++sy) {
        const std::uint64_t address = s.start + std::uint64_t(sy) * s.pitch;
        const std::uint64_t bytes = std::uint64_t(columns) * 2;
        readSpan(address, columns, line);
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
