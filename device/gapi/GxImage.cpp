#include "device/gapi/GxImage.h"

#include <cstring>

#include "device/memory/Memory.h"

namespace device {

namespace {

// Offsets from the image's base. Code: two read-only pages, GXOpenDisplay's entry in the middle
// of the first, so that its 4096 scanned bytes span both. Data: two read-write pages. Constants:
// one read-only page right after the data.
constexpr std::uint32_t kCode = 0x0000;
constexpr std::uint32_t kCodeSize = 0x2000;
constexpr std::uint32_t kData = 0x2000;
constexpr std::uint32_t kDataSize = 0x2000;
constexpr std::uint32_t kConst = 0x4000;
constexpr std::uint32_t kConstSize = 0x1000;
constexpr std::uint32_t kOpenDisplay = 0x0800;
constexpr std::uint32_t kLiteral = kOpenDisplay + 0x100;
constexpr std::uint32_t kDecoy = kOpenDisplay + 0x40;
constexpr std::uint32_t kRecord = kData + 0x200;
constexpr std::uint32_t kSlot = kRecord + 0x40;
// Where a guarded sub-page holds its trap record.
constexpr std::uint32_t kTrapRecord = 0x100;

// Where each piece of one layout goes (offsets from the base; 0: none).
struct Plan {
    std::uint32_t literal = kLiteral;
    bool literalCounts = true; // the literal stands within the scanned window
    std::uint32_t record = kRecord;
    std::uint32_t secondLiteral = 0;
    std::uint32_t secondRecord = 0;
    std::uint32_t slot = kSlot;
    bool slotCounts = true; // reported as the slot
    std::uint32_t decoy = 0;
    std::uint32_t decoyValue = 0; // offset it points at (absolute value when decoyAbsolute)
    bool decoyAbsolute = false;
    std::uint32_t candidate = 0; // a copy of the record the decoy leads to
    std::uint32_t guard = 0;     // a guarded 1 KiB sub-page
    enum class Trap { None, Record, ShFullScreen } trap = Trap::None;
    bool exportOpenDisplay = true;
};

Plan planOf(GxLayout layout) {
    Plan p;
    switch (layout) {
    case GxLayout::Standard:
        break;
    case GxLayout::LiteralAtWord1023:
        p.literal = kOpenDisplay + 1023 * 4;
        break;
    case GxLayout::LiteralAtWord1024:
        p.literal = kOpenDisplay + 1024 * 4;
        p.literalCounts = false;
        break;
    case GxLayout::UnmappedPageInScan:
        p.guard = kCode + 0x1000;
        p.trap = Plan::Trap::Record;
        p.literal = p.guard + 0x400;
        break;
    case GxLayout::DecoyKernelBit:
        p.decoy = kDecoy;
        p.decoyAbsolute = true; // the record's address with bit 31 set, filled in below
        break;
    case GxLayout::DecoyUnaligned:
        p.decoy = kDecoy;
        p.decoyValue = p.candidate = kData + 0x1102;
        break;
    case GxLayout::DecoyUnmapped:
        p.decoy = kDecoy;
        p.guard = kData + 0x1800;
        p.trap = Plan::Trap::Record;
        p.decoyValue = p.guard + kTrapRecord; // a whole record, but in guarded bytes
        break;
    case GxLayout::DecoyReadOnlyRecord:
        p.decoy = kDecoy;
        p.decoyValue = p.candidate = kConst + 0x100;
        break;
    case GxLayout::DecoyStraddling:
        p.decoy = kDecoy;
        p.decoyValue = p.candidate = kConst - 12; // words 12 and 16 fall in the read-only page
        break;
    case GxLayout::TwoRecords:
        p.secondLiteral = kLiteral + 0x80;
        p.secondRecord = kData + 0x1200;
        break;
    case GxLayout::NoSlot:
        p.slot = kData + 0x1400; // past the window of the record's 1 KiB boundary
        p.slotCounts = false;
        break;
    case GxLayout::ReadOnlySlot:
        p.record = kData + 0x1E00; // window [kData + 0x1C00, kConst + 0xC00)
        p.slot = kConst + 0x100;
        break;
    case GxLayout::SlotBelowRecord:
        p.record = kData + 0x300;
        p.slot = kData + 0x100;
        break;
    case GxLayout::SlotPastWindow:
        p.slot = kData + 0x1000; // the window is [kData, kData + 0x1000)
        break;
    case GxLayout::UnreadablePageInSlotWindow:
        p.guard = kData + 0x400;
        p.trap = Plan::Trap::ShFullScreen;
        p.slot = kData + 0x900;
        break;
    case GxLayout::NoOpenDisplayExport:
        p.exportOpenDisplay = false;
        p.literalCounts = false;
        break;
    }
    return p;
}

void put(std::uint8_t* at, std::uint32_t value) {
    std::memcpy(at, &value, sizeof value);
}

void putRecord(std::uint8_t* at, std::uint32_t frame) {
    const std::uint32_t words[5] = {GxImage::kFormat, frame, GxImage::kPitch, GxImage::kWidth,
                                    GxImage::kHeight};
    std::memcpy(at, words, sizeof words);
}

} // namespace

std::optional<GxImage> GxImage::layOut(Memory& memory, GxLayout layout,
                                       std::uint32_t shFullScreen) {
    // Everything is written while the image is still read-write; the read-only areas get their
    // protection at the end.
    const std::uint32_t base = memory.allocateAdjacent({{kCodeSize, Protection::ReadWrite},
                                                        {kDataSize, Protection::ReadWrite},
                                                        {kConstSize, Protection::ReadWrite}});
    if (!base)
        return std::nullopt;
    const std::uint32_t frame = memory.allocate(kFrameBytes, Protection::ReadWrite);
    if (!frame) {
        for (std::uint32_t region : {kCode, kData, kConst})
            memory.release(base + region);
        return std::nullopt;
    }
    GxImage image;
    image.m_base = base;
    image.m_regions = {base + kCode, base + kData, base + kConst, frame};
    image.m_openDisplay = base + kOpenDisplay;

    const Plan plan = planOf(layout);
    std::uint8_t* b = memory.base() + base;
    for (std::uint32_t at = kCode; at < kCode + kCodeSize; at += 4)
        put(b + at, kArmNop);

    auto& a = image.m_addresses;
    a.frameBuffer = frame;
    a.record = base + plan.record;
    putRecord(b + plan.record, frame);
    put(b + plan.literal, a.record);
    if (plan.literalCounts)
        a.literal = base + plan.literal;
    if (plan.exportOpenDisplay)
        a.openDisplayEntry = image.m_openDisplay;
    if (plan.secondRecord) {
        a.secondRecord = base + plan.secondRecord;
        putRecord(b + plan.secondRecord, frame);
        put(b + plan.secondLiteral, a.secondRecord);
    }
    image.m_slot = base + plan.slot;
    put(b + plan.slot, shFullScreen);
    if (plan.slotCounts)
        a.slot = image.m_slot;
    if (plan.decoy) {
        a.decoys.push_back(base + plan.decoy);
        put(b + plan.decoy, plan.decoyAbsolute ? a.record | 0x80000000u : base + plan.decoyValue);
    }
    if (plan.candidate)
        putRecord(b + plan.candidate, frame);
    if (plan.guard) {
        for (std::uint32_t at = plan.guard; at < plan.guard + Memory::kSubPageSize; at += 4) {
            if (plan.trap == Plan::Trap::ShFullScreen)
                put(b + at, shFullScreen);
            else
                put(b + at, base + plan.guard + kTrapRecord);
        }
        if (plan.trap == Plan::Trap::Record)
            putRecord(b + plan.guard + kTrapRecord, frame);
        memory.guard(base + plan.guard, Memory::kSubPageSize);
    }
    memory.protect(base + kCode, Protection::Read);
    memory.protect(base + kConst, Protection::Read);
    return image;
}

void GxImage::release(Memory& memory) const {
    for (std::uint32_t region : m_regions)
        memory.release(region);
}

} // namespace device
