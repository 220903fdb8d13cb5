// Bitmap resources decoded for drawing: every depth the decoder takes, both row orders, and
// headers that promise more than the data holds.

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "device/paint/DibImage.h"

using device::DibImage;

namespace {

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A packed bitmap: info header, colour table (blue, green, red, 0), then rows as given.
std::vector<std::uint8_t> dib(int width, int height, int bits, std::vector<std::uint32_t> palette,
                              std::vector<std::uint8_t> rows, std::uint32_t compression = 0) {
    std::vector<std::uint8_t> out;
    put32(out, 40);
    put32(out, static_cast<std::uint32_t>(width));
    put32(out, static_cast<std::uint32_t>(height));
    out.push_back(1);
    out.push_back(0);
    out.push_back(static_cast<std::uint8_t>(bits));
    out.push_back(0);
    put32(out, compression);
    for (int i = 0; i < 3; ++i)
        put32(out, 0);
    put32(out, static_cast<std::uint32_t>(palette.size()));
    put32(out, 0);
    for (std::uint32_t c : palette)
        put32(out, c);
    out.insert(out.end(), rows.begin(), rows.end());
    return out;
}

struct DecodeCase {
    const char* what;
    std::vector<std::uint8_t> data;
    std::vector<std::uint32_t> pixels; // top row first; empty: refused
};

TEST(DibImage, DecodesEveryDepthAndRowOrder) {
    const std::uint32_t red = 0xFF0000, white = 0xFFFFFF, blue = 0x0000FF;
    const DecodeCase cases[] = {
        // 2 x 2, bottom-up: the stored first row is the bottom one. Rows pad to 4 bytes.
        {"24 bits, bottom-up",
         dib(2, 2, 24, {}, {0xFF, 0, 0, 0, 0, 0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0xFF, 0, 0}),
         {white, red, blue, red}},
        {"24 bits, top-down",
         dib(2, -2, 24, {}, {0xFF, 0, 0, 0, 0, 0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0xFF, 0, 0}),
         {blue, red, white, red}},
        {"32 bits", dib(1, 1, 32, {}, {0xFF, 0, 0, 0x7F}), {blue}},
        {"8 bits, indexed", dib(2, 1, 8, {red, white}, {1, 0, 0, 0}), {white, red}},
        {"4 bits, high nibble first", dib(2, 1, 4, {red, white}, {0x10, 0, 0, 0}), {white, red}},
        {"1 bit, high bit first", dib(3, 1, 1, {red, white}, {0xA0, 0, 0, 0}), {white, red, white}},
        {"index past the colour table is black", dib(1, 1, 8, {red}, {5, 0, 0, 0}), {0}},
        {"rows missing", dib(2, 2, 24, {}, {0, 0, 0, 0, 0, 0, 0, 0}), {}},
        {"compressed", dib(1, 1, 8, {red}, {0, 0, 0, 0}, 1), {}},
        {"16 bits", dib(1, 1, 16, {}, {0, 0, 0, 0}), {}},
        {"zero width", dib(0, 1, 24, {}, {0, 0, 0, 0}), {}},
        {"header only half there", std::vector<std::uint8_t>(20, 0), {}},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto image = DibImage::decode(c.data);
        if (c.pixels.empty()) {
            EXPECT_FALSE(image);
            continue;
        }
        ASSERT_TRUE(image);
        EXPECT_EQ(image->pixels(), c.pixels);
    }
}

} // namespace
