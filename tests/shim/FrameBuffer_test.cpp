// The display driver's answer that start-up insists on, and what a refusal leaves behind.

#include "tests/shim/ShimTest.h"

namespace {

using namespace shim_test;

// geometry is what the device reports for its frame buffer. escape says whether the
// raw-frame-buffer escape is answered at all. accepted is LCDReadFrameBuffer's expected verdict.
struct DriverCase {
    const char* name;
    device::FrameBufferGeometry geometry;
    bool escape;
    bool accepted;
};

// Only exactly 480 x 640 with a pixel step of 2 passes: a 320 width, a 480 height or a step of 4
// is refused. A 2048 pitch passes because it is at least 960. Without the escape, even the
// standard geometry is refused.
const DriverCase kDriverCases[] = {
    {"standard", {480, 640, 960, 2}, true, true},
    {"wide_pitch", {480, 640, 2048, 2}, true, true},
    {"narrow", {320, 640, 960, 2}, true, false},
    {"short", {480, 480, 960, 2}, true, false},
    {"pixel_step_4", {480, 640, 1920, 4}, true, false},
    {"no_escape", {480, 640, 960, 2}, false, false},
};

class FrameBufferTest : public testing_support::BareDeviceTest,
                        public ::testing::WithParamInterface<DriverCase> {
protected:
    device::DeviceOptions deviceOptions() const override {
        device::DeviceOptions options = BareDeviceTest::deviceOptions();
        options.frameBuffer = GetParam().geometry;
        options.rawFrameBufferEscape = GetParam().escape;
        return options;
    }
};

INSTANTIATE_TEST_SUITE_P(Driver, FrameBufferTest, ::testing::ValuesIn(kDriverCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(FrameBufferTest, OnlyA480By640FrameOfTwoBytePixelsAndAPitchOf960OrMore) {
    runInProcess([&] {
        const DWORD pitch = GetParam().geometry.pitch;
        // A pattern is written into the first frame line and the registers are recorded. After
        // LCDDone, both must be as they were, whichever verdict was given.
        const Registers before = registers();
        for (std::uint32_t x = 0; x < 480; ++x)
            *DevicePtr<std::uint16_t>(kFrame + x * 2) = pattern(x, 0);
        // g_shim is reset so that no earlier state leaks into the read.
        g_shim = ShimState{};
        EXPECT_EQ(LCDReadFrameBuffer() != FALSE, GetParam().accepted);
        if (GetParam().accepted) {
            // The back buffer begins 240 lines into the frame. With pitch 960 that is kFrame +
            // 230400, and with pitch 2048 it is kFrame + 491520.
            EXPECT_EQ(g_shim.backBuffer, kFrame + 240 * pitch);
            EXPECT_EQ(g_shim.regBase, kBase);
        }
        LCDDone(); // as the entry does after a refusal
        EXPECT_EQ(registers(), before);
        for (std::uint32_t x = 0; x < 480; ++x)
            ASSERT_EQ(*DevicePtr<std::uint16_t>(kFrame + x * 2), pattern(x, 0));
    });
}

} // namespace
