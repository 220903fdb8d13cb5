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

namespace {

TEST(DibIcon, ColourRowsWithTheMaskMakingPixelsTransparent) {
    constexpr std::uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kBack = 0x123456;
    // 4 x 2 pixels of 4 bits: the header says 4 rows (colours and mask). Rows bottom-up, each
    // padded to 4 bytes; bottom row blue blue red red, top row red red red blue.
    std::vector<std::uint8_t> rows = {0x22, 0x11, 0, 0, 0x11, 0x12, 0, 0};
    // The mask, bottom-up: bottom row no bit; top row the first pixel transparent.
    std::vector<std::uint8_t> mask = {0x00, 0, 0, 0, 0x80, 0, 0, 0};
    std::vector<std::uint32_t> palette = {0, kRed, kBlue};
    auto withMask = rows;
    withMask.insert(withMask.end(), mask.begin(), mask.end());
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        bool decodes;
        std::vector<std::uint32_t> pixels;
    } cases[] = {
        {"mask",
         dib(4, 4, 4, palette, withMask),
         true,
         {kBack, kRed, kRed, kBlue, kBlue, kBlue, kRed, kRed}},
        {"no mask: every pixel shows",
         dib(4, 4, 4, palette, rows),
         true,
         {kRed, kRed, kRed, kBlue, kBlue, kBlue, kRed, kRed}},
        {"an odd height is no icon", dib(4, 3, 4, palette, withMask), false, {}},
        {"colour rows missing", dib(4, 4, 4, palette, {0x11}), false, {}},
        {"too short for a header", {1, 2, 3}, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = DibImage::decodeIcon(c.bytes, kBack);
        ASSERT_EQ(image.has_value(), c.decodes);
        if (!image)
            continue;
        EXPECT_EQ(image->width(), 4);
        EXPECT_EQ(image->height(), 2);
        EXPECT_EQ(image->pixels(), c.pixels);
    }
}

} // namespace
