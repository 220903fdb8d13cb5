// The LCD switch: register values in both states, the mode decision, and the pixels the line
// routines move between the VGA frame and the back buffer, at the usual pitch and a wider one.

#include "tests/shim/ShimTest.h"

namespace {

using namespace shim_test;

// A bare device whose frame buffer has the pitch the test is given.
class LcdSwitchTest : public testing_support::BareDeviceTest,
                      public ::testing::WithParamInterface<DWORD> {
protected:
    // Boots the device with the frame buffer's pitch set to the test's parameter. 960 is exactly
    // 480 pixels of 2 bytes, while 1024 leaves 64 bytes at the end of each line that the line
    // routines must step over.
    device::DeviceOptions deviceOptions() const override {
        device::DeviceOptions options = BareDeviceTest::deviceOptions();
        options.frameBuffer.pitch = GetParam();
        return options;
    }
    DWORD pitch() const { return GetParam(); }
};

// Names each instance after its pitch, so the suites run as 960 and 1024.
INSTANTIATE_TEST_SUITE_P(Pitch, LcdSwitchTest, ::testing::Values(960u, 1024u),
                         [](const auto& info) { return std::to_string(info.param); });

TEST_P(LcdSwitchTest, RegistersOfEachStateKeepTheBitsOutsideTheirFields) {
    const Registers junkFree{0, 0, 0, 0};
    // The second set has bits outside every field set, so each switch must keep them; the all-zero
    // set checks that the fields alone are written.
    const Registers junk{0xABC00000, 0x5A5A5A5A, 0xDE800000, 0xFFFFFFFF};
    for (const Registers& before : {junkFree, junk}) {
        runInProcess([&] {
            startWithoutGapi();
            setRegisters(before);
            LCDSetQVGA();
            EXPECT_EQ(registers(), qvgaRegisters(pitch(), before));
            EXPECT_EQ(g_shim.qvgaActive, 1u);
            LCDSetVGA();
            EXPECT_EQ(registers(), vgaRegisters(pitch(), before));
            EXPECT_EQ(g_shim.qvgaActive, 0u);
        });
    }
}

TEST_P(LcdSwitchTest, VgaStateNamesTheFrameAndItsPitch) {
    runInProcess([&] {
        startWithoutGapi();
        LCDSetQVGA();
        LCDSetVGA();
        // The start register's low 23 bits hold the frame's offset from the register base in
        // 16-byte units. The pitch field is (pitch / 16 - 1) << 22: 960 gives 59 << 22 =
        // 0x0EC00000, and 1024 gives 63 << 22 = 0x0FC00000.
        EXPECT_EQ(reg(kLcdStartRegister) & 0x7FFFFF, (kFrame - kBase) / 16);
        EXPECT_EQ(reg(kLcdPitchRegister), pitch() == 960 ? 0x0EC00000u : 0x0FC00000u);
        auto scan = dev().display().lcd().scanOut();
        EXPECT_EQ(scan.start, kFrame);
        EXPECT_EQ(scan.pitch, pitch());
        EXPECT_FALSE(scan.doubled);
    });
}

TEST_P(LcdSwitchTest, ChooseModeWritesOnlyWhenTheStateMustChange) {
    struct Case {
        DWORD notFullScreen, covered, qvgaBefore, stopping;
        bool qvgaAfter, written;
    };
    // QVGA comes out only when the window is full screen and uncovered and shut-down is not under
    // way. While stopping, the state stays as it was in both directions. The registers are written
    // only in the four cases where qvgaActive flips.
    const Case cases[] = {
        {0, 0, 0, 0, true, true},   {1, 0, 0, 0, false, false}, {0, 1, 0, 0, false, false},
        {1, 1, 0, 0, false, false}, {0, 0, 1, 0, true, false},  {1, 0, 1, 0, false, true},
        {0, 1, 1, 0, false, true},  {1, 1, 1, 0, false, true},  {0, 0, 0, 1, false, false},
        {1, 0, 1, 1, true, false},
    };
    // Distinct nonzero values make an untouched register set detectable, and give the written
    // cases bits outside the fields to keep.
    const Registers sentinel{0x11111111, 0x22222222, 0x33333333, 0x44444444};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "notFullScreen " << c.notFullScreen << " covered " << c.covered << " qvga "
                     << c.qvgaBefore << " stopping " << c.stopping);
        runInProcess([&] {
            startWithoutGapi();
            setRegisters(sentinel);
            g_shim.notFullScreen = c.notFullScreen;
            g_shim.covered = c.covered;
            g_shim.qvgaActive = c.qvgaBefore;
            g_shim.stopping = c.stopping;
            LCDChooseMode();
            EXPECT_EQ(g_shim.qvgaActive != 0, c.qvgaAfter);
            if (!c.written)
                EXPECT_EQ(registers(), sentinel);
            else if (c.qvgaAfter)
                EXPECT_EQ(registers(), qvgaRegisters(pitch(), sentinel));
            else
                EXPECT_EQ(registers(), vgaRegisters(pitch(), sentinel));
        });
    }
}

TEST_P(LcdSwitchTest, FillTakesEveryOtherPixelOfEveryOtherLine) {
    runInProcess([&] {
        startWithoutGapi();
        fillVga(pitch(), 1);
        // Taken before the switch because the back buffer lies inside the VGA frame memory, 240
        // lines down, and the fill overwrites that part.
        const auto before = vgaImage(pitch());
        LCDSetQVGA();
        const auto back = backImage(pitch());
        int wrong = 0;
        // Back-buffer pixel (i, k) is VGA pixel (2i, 2k): back[1 * 240 + 3] must equal before[2 *
        // 480 + 6].
        for (std::uint32_t k = 0; k < 320; ++k)
            for (std::uint32_t i = 0; i < 240; ++i)
                wrong += back[k * 240 + i] != before[2 * k * 480 + 2 * i];
        EXPECT_EQ(wrong, 0);
        // The switch arms eight partial refreshes.
        EXPECT_EQ(g_shim.refreshCountdown, 8);
    });
}

TEST_P(LcdSwitchTest, FillRunsCompletelyWhenAlreadyInQvga) {
    runInProcess([&] {
        startWithoutGapi();
        LCDSetQVGA();
        fillVga(pitch(), 2);
        const auto before = vgaImage(pitch());
        setRegisters(vgaRegisters(pitch())); // as a resume leaves them
        // qvgaActive is still set and the countdown is part-spent, yet the switch must still
        // reprogram the registers, refill the back buffer and rearm the countdown to 8.
        g_shim.refreshCountdown = 3;
        LCDSetQVGA();
        EXPECT_TRUE(lcdIsQvga(pitch()));
        EXPECT_EQ(g_shim.refreshCountdown, 8);
        const auto back = backImage(pitch());
        EXPECT_EQ(back[0], before[0]);
        // The last back-buffer pixel, (239, 319), comes from VGA pixel (478, 638).
        EXPECT_EQ(back[319 * 240 + 239], before[638 * 480 + 478]);
    });
}

TEST_P(LcdSwitchTest, ExpansionDoublesEveryBackBufferPixel) {
    runInProcess([&] {
        startWithoutGapi();
        fillVga(pitch(), 3);
        fillBack(pitch(), 4);
        // Snapshot taken first, because expansion writes the VGA lines that hold the back buffer.
        const auto back = backImage(pitch());
        LCDExpandFrame();
        const auto vga = vgaImage(pitch());
        int wrong = 0;
        // VGA pixel (x, y) is back-buffer pixel (x / 2, y / 2): (5, 7) comes from (2, 3), so each
        // back pixel covers a 2 x 2 block.
        for (std::uint32_t y = 0; y < 640; ++y)
            for (std::uint32_t x = 0; x < 480; ++x)
                wrong += vga[y * 480 + x] != back[(y / 2) * 240 + x / 2];
        EXPECT_EQ(wrong, 0);
    });
}

TEST_P(LcdSwitchTest, LineRoutinesTouchTheirOwnLinesOnly) {
    runInProcess([&] {
        startWithoutGapi();
        fillVga(pitch(), 5);
        auto expected = vgaImage(pitch());
        // Line 0 into back-buffer line 0: the even pixels of VGA line 0, nothing else.
        LCDShrinkLine(0);
        for (std::uint32_t i = 0; i < 240; ++i) {
            DEVADDR at = backPixel(pitch(), i, 0);
            std::uint32_t offset = at - kFrame;
            expected[(offset / pitch()) * 480 + (offset % pitch()) / 2] = expected[2 * i];
        }
        EXPECT_EQ(vgaImage(pitch()), expected);
        // Back-buffer line 319 into VGA lines 638 and 639, each pixel twice.
        fillBack(pitch(), 6);
        const auto back = backImage(pitch());
        expected = vgaImage(pitch());
        LCDExpandLine(638);
        // Both VGA lines take each back pixel twice: x = 4 and x = 5 both come from back pixel 2.
        for (std::uint32_t x = 0; x < 480; ++x) {
            expected[638 * 480 + x] = back[319 * 240 + x / 2];
            expected[639 * 480 + x] = back[319 * 240 + x / 2];
        }
        EXPECT_EQ(vgaImage(pitch()), expected);
        // Lines outside the frame are refused.
        LCDShrinkLine(-2);
        LCDShrinkLine(640);
        LCDExpandLine(640);
        EXPECT_EQ(vgaImage(pitch()), expected);
    });
}

} // namespace
