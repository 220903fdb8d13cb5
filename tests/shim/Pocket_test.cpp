// End to end from `pocket`: the shim copied onto the display driver's file, the demo game run
// from a script through a notification, a suspend and its end.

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

// Panel pixels of the checkerboard that are not their GAPI pixel as a 2 x 2 block.
int checkerMisses(const PanelShot& shot) {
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
bool showsSomeFrame(const PanelShot& shot, int top) {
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

    auto doubled = testing_support::readPanelShot(dir / "doubled.png");
    auto last = testing_support::readPanelShot(dir / "last.png");
    ASSERT_TRUE(doubled && last);
    EXPECT_EQ(checkerMisses(*doubled), 0) << "the controller doubles the game";
    // The display closed, the window kept: the last frame at full size. Its counter rows may
    // lie under the taskbar again, so the frame is found from the pattern below them.
    EXPECT_TRUE(showsSomeFrame(*last, 40));
}

} // namespace
