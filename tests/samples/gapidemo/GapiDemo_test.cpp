// "GAPI Demo" end to end: `pocket run --script` with the ROM display driver. The panel shows the
// demo's frames doubled, the frame counter advances, C closes the display and leaves the last
// frame on the panel, ESC ends the program with 0.

#include <fstream>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "samples/gapidemo/DemoFrame.h"
#include "tests/support/PanelShot.h"
#include "tests/tools/pocket/PocketRunner.h"

namespace {

using testing_support::PanelShot;
using testing_support::Rgb;
using testing_support::shown;

// The counter the panel shows in its doubled counter row.
std::uint32_t counterOf(const PanelShot& shot) {
    std::uint32_t f = 0;
    for (int x = 0; x < gapidemo::kCounterBits; ++x)
        f = f << 1 |
            (shot.at(2 * x, 2 * gapidemo::kCounterRow) == shown(gapidemo::kWhite) ? 1u : 0u);
    return f;
}

// Whether every panel pixel from GAPI row `top` down is frame f's pixel doubled.
bool showsFrame(const PanelShot& shot, std::uint32_t f, int top) {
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

    auto s1 = testing_support::readPanelShot(dir / "s1.png");
    auto s2 = testing_support::readPanelShot(dir / "s2.png");
    auto s3 = testing_support::readPanelShot(dir / "s3.png");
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
