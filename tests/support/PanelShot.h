#pragma once

// A panel picture as `pocket shot` writes it (8-bit RGB PNG), read back for pixel checks.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace testing_support {

struct Rgb {
    std::uint8_t r, g, b;
    bool operator==(const Rgb&) const = default;
};

// As the panel's PNG shows an RGB565 pixel.
Rgb shown(std::uint16_t pixel);

struct PanelShot {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
    Rgb at(int x, int y) const {
        const auto* p = &rgb[(std::size_t(y) * width + x) * 3];
        return {p[0], p[1], p[2]};
    }
};

// Null when the file is missing or no PNG.
std::optional<PanelShot> readPanelShot(const std::filesystem::path& path);

} // namespace testing_support
