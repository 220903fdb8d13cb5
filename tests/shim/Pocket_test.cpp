// End to end from `pocket`: the shim copied onto the display driver's file, the demo game run
// from a script through a notification, a suspend and its end.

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

// Panel pixels of the checkerboard that are not their GAPI pixel as a 2 x 2 block.
int checkerMisses(const Shot& shot) {
    int misses = 0;
    for (int y = gapidemo::kCheckerTop; y < gapidemo::kHeight; ++y)
        for (int x = gapidemo::kCheckerLeft; x < gapidemo::kWidth; ++x) {
            const Rgb want = shown((x + y) & 1 ? gapidemo::kWhite : gapidemo::kBlack);
            for (int d = 0; d < 4; ++d)
                misses += !(shot.at(2 * x + (d & 1), 2 * y + (d >> 1)) == want);
        }
    return misses;
}

// Whether every panel pixel from GAPI row `top` down is some frame f's pixel doubled.
bool showsSomeFrame(const Shot& shot, int top) {
    for (std::uint32_t f = 0; f < 100000; ++f) {
        bool all = true;
        for (int y = 2 * top; y < 640 && all; ++y)
            for (int x = 0; x < 480 && all; ++x)
                all = shot.at(x, y) == shown(gapidemo::demoPixel(x / 2, y / 2, f));
        if (all)
            return true;
    }
    return false;
}

TEST(ShimPocketTest, TheDemoGameThroughPopupSuspendAndItsEnd) {
    testing_support::PocketRunner pocket;
    const auto dir = pocket.dir();
    auto put = pocket({"fs", "put", std::string(POCKET_TEST_ROM) + "/Windows/quadel.dll",
                       "\\Windows\\gxdma.dll"});
    ASSERT_EQ(put.status, 0) << put.err;

    const auto script = dir / "demo.txt";
    // Each wait for QVGA is followed by time for the game to draw into the back buffer, which
    // the switch has just filled from the VGA picture.
    std::ofstream(script) << "wait \"GAPI Demo\"\n"
                             "wait lcd qvga\n"
                             "sleep 300\n"
                             "shot "
                          << (dir / "doubled.png").string()
                          << "\n"
                             "popup \"Battery low\"\n"
                             "wait lcd vga\n"
                             "dismiss\n"
                             "wait lcd qvga\n"
                             "suspend\n"
                             "resume\n"
                             "wait lcd qvga\n"
                             "sleep 300\n"
                             "key C\n"
                             "wait lcd vga\n"
                             "sleep 200\n"
                             "shot "
                          << (dir / "last.png").string()
                          << "\n"
                             "key ESC\n";
    auto r = pocket({"run", "--timeout", "60", "--script", script.string(), "gapidemo"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "exited 0\n") << r.err;

    auto doubled = readShot(dir / "doubled.png");
    auto last = readShot(dir / "last.png");
    ASSERT_TRUE(doubled && last);
    EXPECT_EQ(checkerMisses(*doubled), 0) << "the controller doubles the game";
    // The display closed, the window kept: the last frame at full size. Its counter rows may
    // lie under the taskbar again, so the frame is found from the pattern below them.
    EXPECT_TRUE(showsSomeFrame(*last, 40));
}

} // namespace
