/*
 * Converts RGB565 pixels to the 8-bit colours a panel PNG holds, and loads such a PNG into an RGB
 * byte buffer through libpng's simplified API so that tests can compare pixels.
 */
#include "tests/support/PanelShot.h"

#include <png.h>

namespace testing_support {

Rgb shown(std::uint16_t pixel) {
    // Each channel's top bits are repeated into its low bits, which spreads 5 and 6 bits over 0 to
    // 255: 31 becomes 248 | 7 = 255, and 0 stays 0.
    auto e5 = [](std::uint32_t v) { return std::uint8_t(v << 3 | v >> 2); };
    auto e6 = [](std::uint32_t v) { return std::uint8_t(v << 2 | v >> 4); };
    return {e5(pixel >> 11), e6((pixel >> 5) & 63), e5(pixel & 31)};
}

std::optional<PanelShot> readPanelShot(const std::filesystem::path& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return std::nullopt;
    image.format = PNG_FORMAT_RGB;
    PanelShot shot;
    shot.width = int(image.width);
    shot.height = int(image.height);
    shot.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, shot.rgb.data(), 0, nullptr))
        return std::nullopt;
    return shot;
}

} // namespace testing_support
