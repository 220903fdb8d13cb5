#pragma once

// What "GAPI Demo" draws: frame f is a function of (x, y, f) over the 240 x 320 GAPI buffer.
//
//   rows 0 to 15 (kStatusRows): never written; the window's status bar lies there and the
//     system draws its text.
//   rows 16 to 19: the frame counter, the same in each row: pixel x < 32 is white (0xFFFF) when
//     bit 31 - x of f is set, else black (0x0000); pixels x >= 32 are black.
//   rows 240 to 319, columns 160 to 239 (the checkerboard): white where x + y is odd, black where
//     it is even, every frame, so that pixel doubling shows as 2 x 2 blocks.
//   every other pixel from row 20 on (the moving pattern), RGB565 with
//     red = (x + f) mod 32, green = (y + 2 f) mod 64, blue = ((x xor y) + f) mod 32.

#include <cstddef>
#include <cstdint>

namespace gapidemo {

inline constexpr int kWidth = 240;
inline constexpr int kHeight = 320;
inline constexpr int kStatusRows = 16;
inline constexpr int kCounterRow = 16;
inline constexpr int kCounterRows = 4;
inline constexpr int kCounterBits = 32;
inline constexpr int kCheckerLeft = 160;
inline constexpr int kCheckerTop = 240;
inline constexpr std::uint16_t kWhite = 0xFFFF;
inline constexpr std::uint16_t kBlack = 0x0000;

// The pixel at (x, y) of frame f, for rows from kStatusRows on.
inline std::uint16_t demoPixel(int x, int y, std::uint32_t f) {
    if (y < kCounterRow + kCounterRows) {
        if (x >= kCounterBits)
            return kBlack;
        return (f >> (kCounterBits - 1 - x)) & 1 ? kWhite : kBlack;
    }
    if (x >= kCheckerLeft && y >= kCheckerTop)
        return (x + y) & 1 ? kWhite : kBlack;
    std::uint32_t red = (std::uint32_t(x) + f) & 31;
    std::uint32_t green = (std::uint32_t(y) + 2 * f) & 63;
    std::uint32_t blue = (std::uint32_t(x ^ y) + f) & 31;
    return std::uint16_t(red << 11 | green << 5 | blue);
}

// Draws frame f into a 240 x 320 buffer with pitch bytes per line, rows below the status bar.
inline void drawDemoFrame(std::uint8_t* buffer, std::ptrdiff_t pitch, std::uint32_t f) {
    for (int y = kStatusRows; y < kHeight; ++y) {
        auto* line = reinterpret_cast<std::uint16_t*>(buffer + y * pitch);
        for (int x = 0; x < kWidth; ++x)
            line[x] = demoPixel(x, y, f);
    }
}

// The frame number written in the counter rows of a buffer (the inverse of demoPixel there).
inline std::uint32_t demoCounter(const std::uint8_t* buffer, std::ptrdiff_t pitch) {
    const auto* line = reinterpret_cast<const std::uint16_t*>(buffer + kCounterRow * pitch);
    std::uint32_t f = 0;
    for (int x = 0; x < kCounterBits; ++x)
        f = f << 1 | (line[x] == kWhite ? 1u : 0u);
    return f;
}

} // namespace gapidemo
