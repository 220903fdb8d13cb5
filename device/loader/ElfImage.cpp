#include "device/loader/ElfImage.h"

#include <elf.h>

#include <cstring>

namespace device {

namespace {

// A copy of the record at offset, which the file need not align.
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

bool isHostSharedObject(const Elf64_Ehdr& header) {
    return std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 &&
           header.e_ident[EI_CLASS] == ELFCLASS64 && header.e_ident[EI_DATA] == ELFDATA2LSB &&
           header.e_ident[EI_VERSION] == EV_CURRENT && header.e_type == ET_DYN &&
           header.e_machine == EM_X86_64;
}

} // namespace

std::optional<ElfImage> ElfImage::parse(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < sizeof(Elf64_Ehdr))
        return std::nullopt;
    const auto header = readAt<Elf64_Ehdr>(bytes, 0);
    if (!isHostSharedObject(header))
        return std::nullopt;

    ElfImage image(bytes);
    image.m_sectionOffset = header.e_shoff;
    image.m_sectionSize = header.e_shentsize;
    image.m_sectionCount = header.e_shnum;
    if (image.m_sectionCount == 0)
        return image; // stripped of section headers: no sections to find
    if (image.m_sectionSize < sizeof(Elf64_Shdr) || header.e_shstrndx >= image.m_sectionCount ||
        !slice(bytes, image.m_sectionOffset,
               std::uint64_t(image.m_sectionSize) * image.m_sectionCount))
        return std::nullopt;

    const auto names = readAt<Elf64_Shdr>(
        bytes, image.m_sectionOffset + std::size_t(header.e_shstrndx) * image.m_sectionSize);
    auto table = slice(bytes, names.sh_offset, names.sh_size);
    if (!table)
        return std::nullopt;
    image.m_names = *table;
    // Every section with file contents must lie inside the file, so that a lookup never meets
    // a header that points elsewhere.
    for (std::uint16_t i = 0; i < image.m_sectionCount; ++i) {
        const auto h =
            readAt<Elf64_Shdr>(bytes, image.m_sectionOffset + std::size_t(i) * image.m_sectionSize);
        if (h.sh_type != SHT_NOBITS && !slice(bytes, h.sh_offset, h.sh_size))
            return std::nullopt;
    }
    return image;
}

std::optional<std::span<const std::uint8_t>> ElfImage::section(std::string_view name) const {
    for (std::uint16_t i = 0; i < m_sectionCount; ++i) {
        const auto h =
            readAt<Elf64_Shdr>(m_bytes, m_sectionOffset + std::size_t(i) * m_sectionSize);
        if (h.sh_name >= m_names.size())
            continue;
        auto* text = reinterpret_cast<const char*>(m_names.data() + h.sh_name);
        std::size_t room = m_names.size() - h.sh_name;
        std::string_view sectionName(text, strnlen(text, room));
        if (sectionName.size() == room || sectionName != name)
            continue; // an unterminated name matches nothing
        if (h.sh_type == SHT_NOBITS)
            return std::span<const std::uint8_t>();     // occupies no file space
        return m_bytes.subspan(h.sh_offset, h.sh_size); // checked by parse()
    }
    return std::nullopt;
}

} // namespace device
