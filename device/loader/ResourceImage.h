#pragma once

// A module's resources: the .res image that windres compiles from the module's .rc file.
// The image is a run of records, each a header (sizes, type, name, language) followed by its
// data, both padded to four bytes. Every size is checked while parsing: a bad image is
// rejected as a whole, so lookups never read outside it.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace device {

// A resource type or name: a 16-bit id or a string. windres stores string names upper-cased;
// comparisons ignore case anyway.
struct ResourceName {
    bool isId = true;
    std::uint16_t id = 0;
    std::u16string text;

    static ResourceName fromId(std::uint16_t id) { return {true, id, {}}; }
    // A string of the form "#123" names id 123, as it does in Win32 calls.
    static ResourceName fromString(std::u16string_view text);

    bool matches(const ResourceName& other) const;
};

struct ResourceEntry {
    ResourceName type;
    ResourceName name;
    std::uint16_t language = 0;
    std::uint32_t offset = 0; // of the data within the image
    std::uint32_t size = 0;
};

class ResourceImage {
public:
    // Null when the image is malformed: a record that overruns the image, sizes that disagree,
    // an unterminated name. An empty image holds no resources.
    static std::optional<ResourceImage> parse(std::span<const std::uint8_t> bytes);

    const std::vector<ResourceEntry>& entries() const { return m_entries; }
    // The index of the first entry with this name and type, in any language.
    std::optional<std::size_t> find(const ResourceName& name, const ResourceName& type) const;
    std::span<const std::uint8_t> data(std::size_t index) const;

    // String uID of the string tables: block (uID >> 4) + 1 holds 16 strings, each a 16-bit
    // length and that many UTF-16 units. Null when the block or the string is missing; a
    // present but empty string is an empty view.
    std::optional<std::u16string_view> string(std::uint32_t id) const;

    // The program draws for the panel's true resolution: it carries HI_RES_AWARE of type CEUX.
    bool isHiResAware() const;

private:
    std::vector<std::uint8_t> m_bytes; // 4-byte aligned by the allocator, as record data needs
    std::vector<ResourceEntry> m_entries;
};

} // namespace device
