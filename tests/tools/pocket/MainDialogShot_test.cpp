// `pocket shot` of YqVGA's main dialog (template 102 of switcher/res/YqVGA.rc): every control is
// drawn where its template rectangle puts it, in dialog units of the 8-point font at the logical
// DPI the ROM sets (192: 12 x 26 pixels a base unit for this hi-res aware program).

#include <cstdint>
#include <fstream>
#include <vector>

#include <gtest/gtest.h>
#include <png.h>

#include "tests/tools/pocket/PocketRunner.h"

using testing_support::PocketRunner;

namespace {

struct Shot {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;

    bool load(const std::filesystem::path& path) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&image, path.c_str()))
            return false;
        image.format = PNG_FORMAT_RGB;
        width = static_cast<int>(image.width);
        height = static_cast<int>(image.height);
        rgb.resize(PNG_IMAGE_SIZE(image));
        return png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) != 0;
    }
    const std::uint8_t* at(int x, int y) const {
        return &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
    }
    bool black(int x, int y) const {
        auto p = at(x, y);
        return p[0] < 16 && p[1] < 16 && p[2] < 16;
    }
    bool white(int x, int y) const {
        auto p = at(x, y);
        return p[0] > 240 && p[1] > 240 && p[2] > 240;
    }
    bool captionBlue(int x, int y) const {
        auto p = at(x, y);
        return p[2] > 150 && p[0] < 80;
    }
};

int units(int v, int base, int per) {
    return (v * base + per / 2) / per;
}

TEST(MainDialogShot, EveryControlOfTheMainDialogIsWhereItsRectangleSays) {
    PocketRunner pocket;
    auto png = pocket.dir() / "main.png";
    auto script = pocket.dir() / "steps.txt";
    std::ofstream(script) << "wait \"YqVGA\"\nshot " << png.string() << "\nkey ESC\n";
    auto r = pocket({"run", "--timeout", "30", "--script", script.string(), "YqVGA"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    Shot shot;
    ASSERT_TRUE(shot.load(png));
    ASSERT_EQ(shot.width, 480);
    ASSERT_EQ(shot.height, 640);

    // The shell's navigation bar is a band in the title bar's colour across the top,
    // MenuBarHeight (52 in the ROM's SE mode) high, with the dialog's title in it; the
    // full-screen dialog has no caption band of its own and begins right below it.
    constexpr int kTaskbarHeight = 52;
    for (int y = 0; y < kTaskbarHeight; ++y)
        ASSERT_TRUE(shot.captionBlue(240, y)) << "taskbar at " << y;
    EXPECT_FALSE(shot.captionBlue(240, kTaskbarHeight)) << "a caption band below the bar";
    // In the bar: the dialog's title after the Start icon, and its "ok" at the right edge.
    auto whiteIn = [&](int x0, int x1) {
        int n = 0;
        for (int y = 0; y < kTaskbarHeight; ++y)
            for (int x = x0; x < x1; ++x)
                n += shot.white(x, y) ? 1 : 0;
        return n;
    };
    EXPECT_GT(whiteIn(80, 200), 40) << "the title";
    EXPECT_GT(whiteIn(480 - 50, 480), 40) << "the ok button";
    // The client area begins below the dialog's border.
    int clientTop = kTaskbarHeight;
    while (clientTop < kTaskbarHeight + 8 && !shot.white(240, clientTop))
        ++clientTop;
    ASSERT_LT(clientTop, kTaskbarHeight + 8);
    int clientLeft = 0;
    while (clientLeft < 40 && !shot.white(clientLeft, clientTop + 4))
        ++clientLeft;
    ASSERT_LT(clientLeft, 40);

    struct Control {
        const char* what;
        int x, y, cx, cy; // dialog units
        bool framed;      // push buttons show a black frame on their rectangle's edges
    } controls[] = {
        {"Switch!", 7, 97, 71, 14, true},
        {"Cancel", 83, 97, 69, 14, true},
        {"Settings...", 54, 44, 50, 14, true},
        {"Apply && Reset", 54, 61, 50, 14, true},
        {"version and warning", 7, 10, 121, 18, false},
        {"Changes apply after reset", 37, 85, 86, 8, false},
        {"fonts scaling factor", 7, 28, 145, 8, false},
    };
    for (const Control& c : controls) {
        SCOPED_TRACE(c.what);
        int left = clientLeft + units(c.x, 12, 4), top = clientTop + units(c.y, 26, 8);
        int right = left + units(c.cx, 12, 4), bottom = top + units(c.cy, 26, 8);
        int midY = (top + bottom) / 2;
        if (c.framed) {
            EXPECT_TRUE(shot.black(left, midY));
            EXPECT_TRUE(shot.white(left - 1, midY));
            EXPECT_TRUE(shot.black(right - 1, midY));
            EXPECT_TRUE(shot.white(right, midY));
            EXPECT_TRUE(shot.black(left + 3, top));
            EXPECT_TRUE(shot.white(left + 3, top - 1));
            EXPECT_TRUE(shot.black(left + 3, bottom - 1));
            EXPECT_TRUE(shot.white(left + 3, bottom));
        } else {
            // Text: ink inside the rectangle, nothing on the line just outside it.
            int ink = 0;
            for (int y = top; y < bottom; ++y)
                for (int x = left; x < right; ++x)
                    ink += shot.black(x, y) ? 1 : 0;
            EXPECT_GT(ink, 20);
            for (int x = left - 1; x <= right; ++x) {
                EXPECT_TRUE(shot.white(x, top - 1)) << "at " << x;
                EXPECT_TRUE(shot.white(x, bottom)) << "at " << x;
            }
        }
    }
}

// The settings sheet's command bar shows its Cancel button's bitmap: a white X on red.
TEST(MainDialogShot, TheSettingsSheetsCancelButtonShowsItsBitmap) {
    PocketRunner pocket;
    auto png = pocket.dir() / "sheet.png";
    auto script = pocket.dir() / "steps.txt";
    std::ofstream(script) << "wait \"YqVGA\"\ntap 1003\nwait \"Settings\"\nshot " << png.string()
                          << "\ncancel\nkey ESC\n";
    auto r = pocket({"run", "--timeout", "30", "--script", script.string(), "YqVGA"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    Shot shot;
    ASSERT_TRUE(shot.load(png));
    // The bar lies right below the navigation bar; count red and white pixels in its first
    // button.
    int red = 0, white = 0;
    for (int y = 52; y < 110; ++y) {
        for (int x = 0; x < 60; ++x) {
            auto p = shot.at(x, y);
            if (p[0] > 200 && p[1] < 60 && p[2] < 60)
                ++red;
            else if (shot.white(x, y))
                ++white;
        }
    }
    EXPECT_GT(red, 28 * 28 / 2) << "the red square (a hi-res aware program: not doubled)";
    EXPECT_GT(white, 28) << "the X";
}

} // namespace
