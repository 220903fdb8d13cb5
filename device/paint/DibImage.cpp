/*
 * Decodes a packed device-independent bitmap (an info header, its palette, then pixel rows) into
 * top-down 0xRRGGBB pixels, and decodes icon images on top of that. decode checks the header, the
 * palette size and that every row lies inside the buffer before reading any pixel. decodeIcon
 * halves the height in a copy of the header so decode sees only the colour image. It then reads
 * the 1-bit mask that follows the colour rows and paints masked pixels with the given background.
 */
#include "device/paint/DibImage.h"

#include <cstdlib>
#include <cstring>

namespace device {

namespace {

constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kBiRgb = 0;
// Caps each side at 4096, which bounds the pixel buffer at 16M entries.
constexpr std::int32_t kMaxSide = 4096;

// Little-endian reads; the top byte is widened first so that shifting it by 24 stays unsigned.
std::uint32_t u32(const std::uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24;
}

std::uint16_t u16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

} // namespace

std::optional<DibImage> DibImage::decode(std::span<const std::uint8_t> packed) {
    if (packed.size() < kInfoHeaderSize)
        return std::nullopt;
    const std::uint8_t* h = packed.data();
    // Header fields by offset: size at 0, width 4, height 8, bit count 14, compression 16, colours
    // used 32.
    std::uint32_t headerSize = u32(h);
    auto width = static_cast<std::int32_t>(u32(h + 4));
    auto height = static_cast<std::int32_t>(u32(h + 8));
    std::uint16_t bits = u16(h + 14);
    std::uint32_t compression = u32(h + 16);
    std::uint32_t colorsUsed = u32(h + 32);
    // A negative height means rows are stored top row first; taking llabs in 64 bits also handles
    // INT32_MIN.
    bool topDown = height < 0;
    std::int64_t rows = std::llabs(std::int64_t(height));
    if (headerSize < kInfoHeaderSize || headerSize > packed.size() || compression != kBiRgb ||
        width <= 0 || width > kMaxSide || rows == 0 || rows > kMaxSide)
        return std::nullopt;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        return std::nullopt;

    // Only depths up to 8 bits have a palette: colorsUsed when it is set, else 2^bits (256 at 8
    // bits); more than 256 entries fails.
    std::uint64_t paletteSize = bits <= 8 ? (colorsUsed ? colorsUsed : 1u << bits) : 0;
    if (paletteSize > 256)
        return std::nullopt;
    std::uint64_t paletteOffset = headerSize;
    std::uint64_t pixelOffset = paletteOffset + paletteSize * 4;
    // Rows are padded to four bytes: width 10 at 4 bits is 40 bits, rounded up to 64, giving 8
    // bytes.
    std::uint64_t stride = (std::uint64_t(width) * bits + 31) / 32 * 4;
    if (pixelOffset + stride * rows > packed.size())
        return std::nullopt;

    // An index past the palette, possible when colorsUsed is small, reads as black.
    auto colour = [&](std::uint32_t index) -> std::uint32_t {
        if (index >= paletteSize)
            return 0;
        const std::uint8_t* q = h + paletteOffset + index * 4; // blue, green, red, reserved
        return std::uint32_t(q[2]) << 16 | q[1] << 8 | q[0];
    };

    DibImage image;
    image.m_width = width;
    image.m_height = static_cast<int>(rows);
    image.m_pixels.resize(std::size_t(width) * rows);
    for (std::int64_t y = 0; y < rows; ++y) {
        // A bottom-up image stores the last output row first.
        std::int64_t stored = topDown ? y : rows - 1 - y;
        const std::uint8_t* row = h + pixelOffset + stride * stored;
        std::uint32_t* out = image.m_pixels.data() + y * width;
        for (std::int32_t x = 0; x < width; ++x) {
            switch (bits) {
            case 1:
                // The leftmost pixel sits in the high bit of each byte; at 4 bits, in the high
                // nibble.
                out[x] = colour(row[x / 8] >> (7 - x % 8) & 1);
                break;
            case 4:
                out[x] = colour(row[x / 2] >> (x % 2 ? 0 : 4) & 0xF);
                break;
            case 8:
                out[x] = colour(row[x]);
                break;
            case 24: {
                const std::uint8_t* p = row + x * 3;
                out[x] = std::uint32_t(p[2]) << 16 | p[1] << 8 | p[0];
                break;
            }
            // 32-bit pixels ignore their fourth byte.
            default: {
                const std::uint8_t* p = row + x * 4;
                out[x] = std::uint32_t(p[2]) << 16 | p[1] << 8 | p[0];
                break;
            }
            }
        }
    }
    return image;
}

std::optional<DibImage> DibImage::decodeIcon(std::span<const std::uint8_t> icon,
                                             std::uint32_t background) {
    if (icon.size() < kInfoHeaderSize)
        return std::nullopt;
    // The header counts colour and mask rows together: the colour image is the top half.
    std::vector<std::uint8_t> colours(icon.begin(), icon.end());
    auto both = static_cast<std::int32_t>(u32(colours.data() + 8));
    if (both <= 0 || both % 2)
        return std::nullopt;
    std::int32_t half = both / 2;
    std::memcpy(colours.data() + 8, &half, sizeof half);
    auto image = decode(colours);
    if (!image)
        return std::nullopt;
    // Reread from the original header to find where the mask starts, after the palette and the
    // colour rows.
    std::uint32_t headerSize = u32(icon.data());
    std::uint16_t bits = u16(icon.data() + 14);
    std::uint32_t colorsUsed = u32(icon.data() + 32);
    std::uint64_t paletteSize = bits <= 8 ? (colorsUsed ? colorsUsed : 1u << bits) : 0;
    std::uint64_t width = static_cast<std::uint64_t>(image->m_width);
    std::uint64_t rows = static_cast<std::uint64_t>(image->m_height);
    // For a 32x32 4-bit icon with 16 colours and a 40-byte header: 40 + 64 + 16 × 32 = 616.
    std::uint64_t maskOffset = headerSize + paletteSize * 4 + (width * bits + 31) / 32 * 4 * rows;
    // The mask has one bit per pixel, with rows padded to four bytes: width 32 gives 4.
    std::uint64_t maskStride = (width + 31) / 32 * 4;
    if (maskOffset + maskStride * rows > icon.size())
        return image; // no mask: every pixel shows
    for (std::uint64_t y = 0; y < rows; ++y) {
        // Mask rows are read bottom row first.
        const std::uint8_t* row = icon.data() + maskOffset + maskStride * (rows - 1 - y);
        for (std::uint64_t x = 0; x < width; ++x) {
            // A set mask bit makes the pixel transparent, so it shows the background.
            if (row[x / 8] >> (7 - x % 8) & 1)
                image->m_pixels[y * width + x] = background;
        }
    }
    return image;
}

} // namespace device
