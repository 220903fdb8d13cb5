/*
 * Parses a compiled resource image into a table of entries and answers lookups against it. parse
 * copies the bytes into the image and walks the records one by one. For each record it checks
 * every size against what is left before reading, then keeps the record's type, name, language and
 * the offset and size of its data. find scans that table in order, and data slices the copied
 * bytes by an entry's offset and size. string and isHiResAware are built on find and data.
 */
#include "device/loader/ResourceImage.h"

#include <cstring>

#include "device/core/Text.h"

namespace device {

namespace {

// Type id of string-table records, the type string() looks up.
constexpr std::uint16_t kStringTable = 6; // RT_STRING
constexpr std::size_t kFixedFields = 16;  // DataVersion .. Characteristics
// Smallest header there can be: the two sizes, a type and a name each given as an id (four bytes
// apiece), and the fixed fields; 8 + 4 + 4 + 16 = 32.
constexpr std::size_t kMinHeader = 8 + 4 + 4 + kFixedFields;

// Copies rather than casts, so an unaligned position is fine; the value is in host byte order, and
// the caller must already have checked that two bytes remain.
std::uint16_t word(std::span<const std::uint8_t> bytes, std::size_t at) {
    std::uint16_t v;
    std::memcpy(&v, bytes.data() + at, sizeof v);
    return v;
}

std::uint32_t dword(std::span<const std::uint8_t> bytes, std::size_t at) {
    std::uint32_t v;
    std::memcpy(&v, bytes.data() + at, sizeof v);
    return v;
}

// Rounds up to a multiple of four: 5 gives 8, 8 stays 8.
constexpr std::uint64_t align4(std::uint64_t v) {
    return (v + 3) & ~std::uint64_t(3);
}

// Reads a type or name field at 'at' inside header[0, end): 0xFFFF and an id, or a
// NUL-terminated UTF-16 string. Advances 'at' past the field; the name follows the type
// directly, and only after the name comes padding to four bytes.
bool readName(std::span<const std::uint8_t> bytes, std::size_t& at, std::size_t end,
              ResourceName& out) {
    // The caller keeps at <= end, so end - at never wraps, and each read below is preceded by a
    // check that its bytes lie before end.
    if (end - at < 2)
        return false;
    if (word(bytes, at) == 0xFFFF) {
        if (end - at < 4)
            return false;
        out = ResourceName::fromId(word(bytes, at + 2));
        at += 4;
        return true;
    }
    // For a text name out.id is left as it was; matches never looks at it when isId is false.
    out.isId = false;
    out.text.clear();
    for (;;) {
        if (end - at < 2)
            return false; // no terminator inside the header
        char16_t c = word(bytes, at);
        at += 2;
        if (c == 0)
            break;
        out.text += c;
    }
    return true;
}

} // namespace

// Only '#' followed by one to five decimal digits whose value fits 16 bits becomes an id: "#123"
// gives id 123, while "#70000" (above 0xFFFF) and "#12a" stay text with the '#' kept.
ResourceName ResourceName::fromString(std::u16string_view text) {
    if (text.size() >= 2 && text.size() <= 6 && text[0] == u'#') {
        std::uint32_t value = 0;
        bool digits = true;
        for (char16_t c : text.substr(1)) {
            if (c < u'0' || c > u'9') {
                digits = false;
                break;
            }
            value = value * 10 + (c - u'0');
        }
        if (digits && value <= 0xFFFF)
            return fromId(std::uint16_t(value));
    }
    return {false, 0, std::u16string(text)};
}

// An id never matches a text name; two ids compare by value, two texts with equalsIgnoringCase.
bool ResourceName::matches(const ResourceName& other) const {
    if (isId != other.isId)
        return false;
    return isId ? id == other.id : equalsIgnoringCase(text, other.text);
}

std::optional<ResourceImage> ResourceImage::parse(std::span<const std::uint8_t> bytes) {
    ResourceImage image;
    // The image keeps its own copy, so entry offsets index m_bytes and the views string() returns
    // depend on the image, not on the caller's buffer.
    image.m_bytes.assign(bytes.begin(), bytes.end());
    std::span<const std::uint8_t> all(image.m_bytes);
    std::uint64_t offset = 0;
    // Each pass reads one record; the loop ends when the padded end of a record reaches or passes
    // the end of the image, and fewer than eight leftover bytes fail it.
    while (offset < all.size()) {
        if (all.size() - offset < 8)
            return std::nullopt;
        std::uint64_t dataSize = dword(all, offset);
        std::uint64_t headerSize = dword(all, offset + 4);
        // Each subtraction runs only after the check before it shows its left side is large
        // enough, so none wraps: with 100 bytes left, headerSize 32 and dataSize 70, the record
        // fails because 70 > 68.
        if (headerSize < kMinHeader || headerSize % 4 != 0 || headerSize > all.size() - offset ||
            dataSize > all.size() - offset - headerSize)
            return std::nullopt;
        std::size_t headerEnd = offset + headerSize;
        std::size_t at = offset + 8;
        ResourceEntry entry;
        if (!readName(all, at, headerEnd, entry.type) || !readName(all, at, headerEnd, entry.name))
            return std::nullopt;
        // Padding after the name, then the fixed fields; the language is the 16-bit field six
        // bytes into them, after the 32-bit data version and the 16-bit memory flags.
        at = align4(at);
        if (at > headerEnd || headerEnd - at < kFixedFields)
            return std::nullopt;
        entry.language = word(all, at + 6);
        entry.offset = std::uint32_t(headerEnd);
        entry.size = std::uint32_t(dataSize);
        // windres begins every image with an empty record of type 0: a marker, not a resource.
        if (!(entry.type.isId && entry.type.id == 0))
            image.m_entries.push_back(std::move(entry));
        // The data is padded to four bytes as well; since headerSize is a multiple of four too,
        // every header and every entry.offset stays 4-byte aligned.
        offset = align4(headerEnd + dataSize);
    }
    return image;
}

std::optional<std::size_t> ResourceImage::find(const ResourceName& name,
                                               const ResourceName& type) const {
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].type.matches(type) && m_entries[i].name.matches(name))
            return i;
    }
    return std::nullopt;
}

// at() throws std::out_of_range for an index past the table; offset and size were checked in
// parse, so the subspan stays inside m_bytes.
std::span<const std::uint8_t> ResourceImage::data(std::size_t index) const {
    const auto& e = m_entries.at(index);
    return std::span<const std::uint8_t>(m_bytes).subspan(e.offset, e.size);
}

std::optional<std::u16string_view> ResourceImage::string(std::uint32_t id) const {
    // Strings come sixteen to a block: id 35 is in block 3 (35 >> 4 = 2, plus one) at position 3
    // (35 & 15).
    std::uint32_t block = (id >> 4) + 1;
    // Ids from 0xFFFF0 up would need block 0x10000, which no 16-bit name can hold.
    if (block > 0xFFFF)
        return std::nullopt;
    auto index =
        find(ResourceName::fromId(std::uint16_t(block)), ResourceName::fromId(kStringTable));
    if (!index)
        return std::nullopt;
    auto bytes = data(*index);
    std::size_t at = 0;
    // Walks the length-prefixed strings in order, skipping those before the wanted position; a
    // block that ends first gives null.
    for (std::uint32_t i = 0;; ++i) {
        if (bytes.size() - at < 2)
            return std::nullopt;
        std::size_t length = word(bytes, at);
        at += 2;
        // length is at most 0xFFFF, so doubling it cannot overflow.
        if (length * 2 > bytes.size() - at)
            return std::nullopt;
        if (i == (id & 15)) {
            // Record data starts 4-byte aligned in the image, so the units are aligned.
            return std::u16string_view(reinterpret_cast<const char16_t*>(bytes.data() + at),
                                       length);
        }
        at += length * 2;
    }
}

// Both names go through fromString, so they are text names and match regardless of case.
bool ResourceImage::isHiResAware() const {
    return find(ResourceName::fromString(u"HI_RES_AWARE"), ResourceName::fromString(u"CEUX"))
        .has_value();
}

} // namespace device
