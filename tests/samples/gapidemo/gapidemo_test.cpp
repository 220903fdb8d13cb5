// "GAPI Demo" end to end: `pocket run --script` with the ROM display driver. The panel shows the
// demo's frames doubled, the frame counter advances, C closes the display and leaves the last
// frame on the panel, ESC ends the program with 0.

#include <png.h>

#include <fstream>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "samples/gapidemo/DemoFrame.h"
#include "tests/tools/pocket/PocketRunner.h"

namespace {

struct Rgb {
    std::uint8_t r, g, b;
    bool operator==(const Rgb&) const = default;
};

// As the panel's PNG shows an RGB565 pixel.
Rgb shown(std::uint16_t p) {
    auto e5 = [](std::uint32_t v) { return std::uint8_t(v << 3 | v >> 2); };
    auto e6 = [](std::uint32_t v) { return std::uint8_t(v << 2 | v >> 4); };
    return {e5(p >> 11), e6((p >> 5) & 63), e5(p & 31)};
}

struct Shot {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
    Rgb at(int x, int y) const {
        const auto* p = &rgb[(std::size_t(y) * width + x) * 3];
        return {p[0], p[1], p[2]};
    }
};

std::optional<Shot> readShot(const std::filesystem::path& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return std::nullopt;
    image.format = PNG_FORMAT_RGB;
    Shot shot;
    shot.width = int(image.width);
    shot.height = int(image.height);
    shot.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, shot.rgb.data(), 0, nullptr))
        return std::nullopt;
    return shot;
}

// The counter the panel shows in its doubled counter row.
std::uint32_t counterOf(const Shot& shot) {
    std::uint32_t f = 0;
    for (int x = 0; x < gapidemo::kCounterBits; ++x)
        f = f << 1 |
            (shot.at(2 * x, 2 * gapidemo::kCounterRow) == shown(gapidemo::kWhite) ? 1u : 0u);
    return f;
}

// Whether every panel pixel from GAPI row `top` down is frame f's pixel doubled.
bool showsFrame(const Shot& shot, std::uint32_t f, int top) {
    for (int y = 2 * top; y < 640; ++y) {
        for (int x = 0; x < 480; ++x) {
            if (!(shot.at(x, y) == shown(gapidemo::demoPixel(x / 2, y / 2, f))))
                return false;
        }
    }
    return true;
}

TEST(GapiDemoTest, PanelShowsTheFramesDoubledUntilEsc) {
    testing_support::PocketRunner pocket;
    auto dir = pocket.dir();
    auto script = dir / "demo.txt";
    // The first composition of the panel paints every window once, the game's over its frame;
    // the frames after it show.
    std::ofstream(script) << "wait \"GAPI Demo\"\n"
                             "shot "
                          << (dir / "s0.png").string()
                          << "\n"
                             "sleep 300\n"
                             "shot "
                          << (dir / "s1.png").string()
                          << "\n"
                             "sleep 500\n"
                             "shot "
                          << (dir / "s2.png").string()
                          << "\n"
                             "key C\n"
                             "sleep 300\n"
                             "shot "
                          << (dir / "s3.png").string()
                          << "\n"
                             "key ESC\n";
    auto r = pocket({"run", "--timeout", "60", "--script", script.string(), "gapidemo"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "exited 0\n") << r.err;

    auto s1 = readShot(dir / "s1.png");
    auto s2 = readShot(dir / "s2.png");
    auto s3 = readShot(dir / "s3.png");
    ASSERT_TRUE(s1 && s2 && s3);
    ASSERT_EQ(s3->width, 480);
    ASSERT_EQ(s3->height, 640);
    const std::uint32_t f2 = counterOf(*s2);
    EXPECT_GT(f2, counterOf(*s1)) << "the counter advances";

    // After C no frame comes any more: the last one stays, doubled. Its counter rows may lie
    // under the shell's taskbar once the display is closed, so the frame is found from the
    // pattern below them.
    const int top = 40;
    std::optional<std::uint32_t> last;
    for (std::uint32_t f = f2; f < f2 + 300 && !last; ++f) {
        if (showsFrame(*s3, f, top))
            last = f;
    }
    EXPECT_TRUE(last) << "the panel shows no frame of the demo from " << f2 << " on, doubled";
}

} // namespace
