#pragma once

// A bitmap resource (a packed device-independent bitmap: the info header, a colour table when
// the pixels index one, then the rows bottom-up unless the height is negative) decoded into
// rows of cairo's 32-bit pixels, top row first, ready to be drawn.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace device {

class DibImage {
public:
    // Uncompressed 1, 4, 8, 24 and 32 bits a pixel. Null for anything else, or for data too
    // short for what its header says.
    static std::optional<DibImage> decode(std::span<const std::uint8_t> packed);
    // An icon image (an RT_ICON resource: a packed bitmap of twice the icon's height, the colour
    // rows followed by a 1-bit mask whose set bits are transparent), its transparent pixels
    // given the colour background (0xRRGGBB).
    static std::optional<DibImage> decodeIcon(std::span<const std::uint8_t> icon,
                                              std::uint32_t background);

    int width() const { return m_width; }
    int height() const { return m_height; }
    // Row after row, top first, each width() pixels of 0x00RRGGBB.
    const std::vector<std::uint32_t>& pixels() const { return m_pixels; }

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<std::uint32_t> m_pixels;
};

} // namespace device
