#pragma once

// Just enough of an ELF64 reader to check that a module file is a shared object for this host
// and to find its non-loaded sections (the resources travel in ".rsrc"). Every offset and size
// comes from the file and is checked against the file's length before use.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace device {

class ElfImage {
public:
    // A view: bytes must outlive the image. Null when bytes are not a little-endian ELF64 shared
    // object for x86-64 whose section headers and section contents all lie inside bytes.
    static std::optional<ElfImage> parse(std::span<const std::uint8_t> bytes);

    // The contents of the section with this name: an empty optional when there is none, an
    // empty span for a section that occupies no bytes in the file.
    std::optional<std::span<const std::uint8_t>> section(std::string_view name) const;

private:
    explicit ElfImage(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

    std::span<const std::uint8_t> m_bytes;
    std::uint64_t m_sectionOffset = 0; // file offset of the section header table
    std::uint16_t m_sectionCount = 0;
    std::uint16_t m_sectionSize = 0;
    std::span<const std::uint8_t> m_names; // the section name string table
};

} // namespace device
