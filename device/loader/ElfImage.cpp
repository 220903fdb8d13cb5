#include "device/loader/ElfImage.h"

#include <cstring>

namespace device {

namespace {

constexpr std::uint16_t kTypeShared = 3;     // ET_DYN
constexpr std::uint16_t kMachineX86_64 = 62; // EM_X86_64
constexpr std::uint32_t kSectionNoBits = 8;  // SHT_NOBITS: occupies no file space
constexpr std::size_t kHeaderSize = 64;
constexpr std::size_t kMinSectionHeaderSize = 64;

template <class T> T readAt(std::span<const std::uint8_t> bytes, std::size_t offset) {
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

// The [offset, offset + size) slice of bytes, or nothing when it does not lie inside.
std::optional<std::span<const std::uint8_t>> slice(std::span<const std::uint8_t> bytes,
                                                   std::uint64_t offset, std::uint64_t size) {
    if (offset > bytes.size() || size > bytes.size() - offset)
        return std::nullopt;
    return bytes.subspan(offset, size);
}

struct SectionHeader {
    std::uint32_t name;
    std::uint32_t type;
    std::uint64_t offset;
    std::uint64_t size;
};

SectionHeader sectionHeaderAt(std::span<const std::uint8_t> bytes, std::size_t at) {
    SectionHeader h;
    h.name = readAt<std::uint32_t>(bytes, at + 0);
    h.type = readAt<std::uint32_t>(bytes, at + 4);
    h.offset = readAt<std::uint64_t>(bytes, at + 24);
    h.size = readAt<std::uint64_t>(bytes, at + 32);
    return h;
}

} // namespace

std::optional<ElfImage> ElfImage::parse(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kHeaderSize)
        return std::nullopt;
    static const std::uint8_t kIdent[] = {0x7F, 'E', 'L', 'F', 2 /* 64-bit */, 1 /* LE */, 1};
    if (std::memcmp(bytes.data(), kIdent, sizeof kIdent) != 0)
        return std::nullopt;
    if (readAt<std::uint16_t>(bytes, 16) != kTypeShared ||
        readAt<std::uint16_t>(bytes, 18) != kMachineX86_64)
        return std::nullopt;

    ElfImage image(bytes);
    image.m_sectionOffset = readAt<std::uint64_t>(bytes, 40);
    image.m_sectionSize = readAt<std::uint16_t>(bytes, 58);
    image.m_sectionCount = readAt<std::uint16_t>(bytes, 60);
    std::uint16_t namesIndex = readAt<std::uint16_t>(bytes, 62);
    if (image.m_sectionCount == 0)
        return image; // stripped of section headers: no sections to find
    if (image.m_sectionSize < kMinSectionHeaderSize || namesIndex >= image.m_sectionCount ||
        !slice(bytes, image.m_sectionOffset,
               std::uint64_t(image.m_sectionSize) * image.m_sectionCount))
        return std::nullopt;

    auto names = sectionHeaderAt(bytes, image.m_sectionOffset +
                                            std::size_t(namesIndex) * image.m_sectionSize);
    auto table = slice(bytes, names.offset, names.size);
    if (!table)
        return std::nullopt;
    image.m_names = *table;
    // Every section with file contents must lie inside the file, so that a lookup never meets
    // a header that points elsewhere.
    for (std::uint16_t i = 0; i < image.m_sectionCount; ++i) {
        auto h =
            sectionHeaderAt(bytes, image.m_sectionOffset + std::size_t(i) * image.m_sectionSize);
        if (h.type != kSectionNoBits && !slice(bytes, h.offset, h.size))
            return std::nullopt;
    }
    return image;
}

std::optional<std::span<const std::uint8_t>> ElfImage::section(std::string_view name) const {
    for (std::uint16_t i = 0; i < m_sectionCount; ++i) {
        auto h = sectionHeaderAt(m_bytes, m_sectionOffset + std::size_t(i) * m_sectionSize);
        if (h.name >= m_names.size())
            continue;
        auto* text = reinterpret_cast<const char*>(m_names.data() + h.name);
        std::size_t room = m_names.size() - h.name;
        std::string_view sectionName(text, strnlen(text, room));
        if (sectionName.size() == room || sectionName != name)
            continue; // an unterminated name matches nothing
        if (h.type == kSectionNoBits)
            return std::span<const std::uint8_t>();
        return m_bytes.subspan(h.offset, h.size); // checked by parse()
    }
    return std::nullopt;
}

} // namespace device
