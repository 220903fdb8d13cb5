// The shim installed as the game runtime's display driver, with the demo game: the panel shows
// the game doubled, and C (close the display, keep the window) leaves its last frame at full
// size.

#include <chrono>
#include <thread>

#include "device/files/FileSystem.h"
#include "device/gapi/GxRuntime.h"
#include "device/kernel/Kernel.h"
#include "device/window/Automation.h"
#include "samples/gapidemo/DemoFrame.h"
#include "tests/shim/ShimTest.h"
#include "tests/support/Wait.h"

namespace {

using namespace shim_test;
using namespace std::chrono_literals;

constexpr DWORD kPitch = 960;

class DemoTest : public testing_support::BareDeviceTest {
protected:
    void SetUp() override {
        BareDeviceTest::SetUp();
        runInProcess([] {
            ASSERT_TRUE(CopyFileW(u"\\Windows\\quadel.dll", u"\\Windows\\gxdma.dll", FALSE));
        });
    }
    std::vector<std::uint16_t> panel() {
        std::vector<std::uint16_t> out;
        dev().display().composePanel(out);
        return out;
    }
    std::uint64_t frames() {
        auto state = dev().gapi().displayOf(m_pid);
        return state ? state->frames : 0;
    }
    bool open() {
        auto state = dev().gapi().displayOf(m_pid);
        return state && state->open;
    }
    std::uint32_t m_pid = 0;
};

TEST_F(DemoTest, TheGameShowsDoubledAndItsLastFrameStaysAtFullSize) {
    ASSERT_EQ(dev().kernel().startProcess(u"\\Windows\\gapidemo.exe", u"", m_pid), 0u);
    ASSERT_TRUE(testing_support::pollUntil([&] { return frames() >= 3 && lcdIsQvga(kPitch); }));
    // Entering QVGA fills the back buffer from the VGA picture: the game's next frames replace it.
    const std::uint64_t atSwitch = frames();
    ASSERT_TRUE(testing_support::pollUntil([&] { return frames() >= atSwitch + 2; }));

    // The checkerboard's pixels as 2 x 2 blocks on the panel: no copy, the controller doubles.
    auto checkerMisses = [&] {
        auto p = panel();
        int wrong = 0;
        for (int y = gapidemo::kCheckerTop; y < gapidemo::kHeight; ++y)
            for (int x = gapidemo::kCheckerLeft; x < gapidemo::kWidth; ++x) {
                const std::uint16_t want = (x + y) & 1 ? gapidemo::kWhite : gapidemo::kBlack;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx)
                        wrong += p[(2 * y + dy) * 480 + 2 * x + dx] != want;
            }
        return wrong;
    };
    EXPECT_EQ(checkerMisses(), 0);

    device::Automation(dev().windows()).key('C', u'c');
    ASSERT_TRUE(testing_support::pollUntil([&] { return !open() && lcdIsVga(kPitch); }));
    // The last frame, f, at full size: its counter row names it, and every pixel below the
    // status bar is frame f's, doubled. Shut-down expands it just after restoring VGA.
    std::uint32_t f = 0;
    int wrong = -1;
    testing_support::pollUntil([&] {
        auto p = panel();
        f = 0;
        for (int x = 0; x < gapidemo::kCounterBits; ++x)
            f = f << 1 | (p[2 * gapidemo::kCounterRow * 480 + 2 * x] == gapidemo::kWhite ? 1 : 0);
        wrong = 0;
        for (int Y = 2 * gapidemo::kCounterRow; Y < 640; ++Y)
            for (int X = 0; X < 480; ++X)
                wrong += p[Y * 480 + X] != gapidemo::demoPixel(X / 2, Y / 2, f);
        return wrong == 0;
    });
    EXPECT_GE(f, 2u);
    EXPECT_EQ(wrong, 0) << "frame " << f;

    device::Automation(dev().windows()).key(VK_ESCAPE, 0x1B);
    std::int32_t code = -1;
    EXPECT_EQ(dev().kernel().waitProcess(m_pid, 10s, code), device::ProcessWait::Exited);
    EXPECT_EQ(code, 0);
}

} // namespace

namespace {

TEST_F(DemoTest, EscFromQvgaEndsTheGameInVga) {
    ASSERT_EQ(dev().kernel().startProcess(u"\\Windows\\gapidemo.exe", u"", m_pid), 0u);
    ASSERT_TRUE(testing_support::pollUntil([&] { return frames() >= 3 && lcdIsQvga(kPitch); }));
    device::Automation(dev().windows()).key(VK_ESCAPE, 0x1B);
    std::int32_t code = -1;
    EXPECT_EQ(dev().kernel().waitProcess(m_pid, 10s, code), device::ProcessWait::Exited);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(lcdIsVga(kPitch));
}

} // namespace
