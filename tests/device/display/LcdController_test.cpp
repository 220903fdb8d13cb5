// The LCD controller's registers and the panel image they select.

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "device/display/Display.h"
#include "device/display/LcdController.h"
#include "device/display/PowerManager.h"
#include "device/memory/Memory.h"
#include "platform/display.h"
#include "platform/kernel.h"
#include "platform/memory.h"
#include "tests/support/DeviceTest.h"

namespace {

using device::Display;
using device::LcdController;
using testing_support::DeviceTest;

constexpr std::uint32_t kBase = Display::kRegisterBase;
constexpr std::uint32_t kFrame = Display::kFrameBuffer;
constexpr std::uint32_t kPitch = 960;
// Where a program puts its 240 x 320 back buffer: 240 lines into the frame.
constexpr std::uint32_t kBackBuffer = kFrame + 240 * kPitch;

std::uint32_t& reg(std::uint32_t offset) {
    return *DevicePtr<std::uint32_t>(kBase + offset);
}

// Never 0, so that black shows where the source is missing.
std::uint16_t pattern(std::uint32_t x, std::uint32_t y) {
    return static_cast<std::uint16_t>((x + y * 480) % 65535 + 1);
}

class LcdTest : public testing_support::BareDeviceTest {
protected:
    std::vector<std::uint16_t> panel() {
        std::vector<std::uint16_t> out;
        dev().display().composePanel(out);
        return out;
    }
    static std::uint16_t at(const std::vector<std::uint16_t>& p, std::uint32_t x, std::uint32_t y) {
        return p[y * Display::kPanelWidth + x];
    }
    void fillFrame() {
        for (std::uint32_t y = 0; y < 640; ++y)
            for (std::uint32_t x = 0; x < 480; ++x)
                *DevicePtr<std::uint16_t>(kFrame + y * kPitch + x * 2) = pattern(x, y);
    }
    void fillBackBuffer() {
        for (std::uint32_t y = 0; y < 320; ++y)
            for (std::uint32_t x = 0; x < 240; ++x)
                *DevicePtr<std::uint16_t>(kBackBuffer + y * 480 + x * 2) = pattern(x, y);
    }
    // The register writes of the driver's switch to the doubled back buffer.
    void programQvga() {
        reg(LcdController::kSizeOffset) = (reg(LcdController::kSizeOffset) & 0xFFC00000) | 0x07793F;
        reg(LcdController::kControlOffset) |= 0xA0000000;
        reg(LcdController::kPitchOffset) = 0x07400000;
        reg(LcdController::kStartOffset) =
            (reg(LcdController::kStartOffset) & 0xFF800000) | ((kBackBuffer - kBase) >> 4);
    }
    std::size_t blackPixels(const std::vector<std::uint16_t>& p) {
        std::size_t n = 0;
        for (auto v : p)
            n += v == 0;
        return n;
    }
};

TEST_F(LcdTest, BootsInNativeVgaScanOut) {
    EXPECT_EQ(reg(LcdController::kSizeOffset), 0x0EFA7Fu);
    EXPECT_EQ(reg(LcdController::kControlOffset) & 0xA0000000, 0u);
    EXPECT_EQ(reg(LcdController::kStartOffset), (kFrame - kBase) / 16);
    EXPECT_EQ(reg(LcdController::kPitchOffset), 0x0EC00000u);
    auto s = dev().display().lcd().scanOut();
    EXPECT_EQ(s.start, kFrame);
    EXPECT_EQ(s.width, 480u);
    EXPECT_EQ(s.height, 640u);
    EXPECT_EQ(s.pitch, 960u);
    EXPECT_FALSE(s.doubled);
    // The frame buffer and the registers are plain read-write device memory.
    EXPECT_FALSE(IsBadWritePtr(DevicePtr<void>(kFrame), 480 * 640 * 2));
    EXPECT_FALSE(IsBadWritePtr(DevicePtr<void>(kBase + LcdController::kSizeOffset), 0xC4));
    EXPECT_EQ(blackPixels(panel()), 480u * 640u);
}

TEST_F(LcdTest, VgaShowsTheFrameBufferPixelForPixel) {
    fillFrame();
    auto p = panel();
    ASSERT_EQ(p.size(), 480u * 640u);
    for (std::uint32_t y = 0; y < 640; ++y)
        for (std::uint32_t x = 0; x < 480; ++x)
            ASSERT_EQ(at(p, x, y), pattern(x, y)) << x << "," << y;
}

TEST_F(LcdTest, BothControlBitsDoubleTheBackBuffer) {
    fillFrame();
    fillBackBuffer();
    programQvga();
    auto p = panel();
    for (std::uint32_t y = 0; y < 640; ++y)
        for (std::uint32_t x = 0; x < 480; ++x)
            ASSERT_EQ(at(p, x, y), pattern(x / 2, y / 2)) << x << "," << y;

    // Back to native: the frame buffer again, with the back buffer's band in it.
    dev().display().restoreNativeScanOut();
    p = panel();
    EXPECT_EQ(at(p, 0, 0), pattern(0, 0));
    EXPECT_EQ(at(p, 479, 639), pattern(479, 639));
    EXPECT_EQ(at(p, 0, 240), pattern(0, 0)); // back-buffer line 0 is in frame line 240
    EXPECT_EQ(at(p, 240, 240), pattern(0, 1));
}

TEST_F(LcdTest, UnusedBitsSurviveAndMeanNothing) {
    fillBackBuffer();
    reg(LcdController::kSizeOffset) = 0xFFC00000 | reg(LcdController::kSizeOffset);
    reg(LcdController::kStartOffset) = 0xFF800000 | reg(LcdController::kStartOffset);
    reg(LcdController::kControlOffset) = 0x5FFFFFFF;
    programQvga();
    EXPECT_EQ(reg(LcdController::kControlOffset), 0xFFFFFFFFu);
    auto p = panel();
    EXPECT_EQ(at(p, 0, 0), pattern(0, 0));
    EXPECT_EQ(at(p, 479, 639), pattern(239, 319));

    // The native switch (resume, boot) changes the fields only.
    dev().display().restoreNativeScanOut();
    EXPECT_EQ(reg(LcdController::kSizeOffset), 0xFFC00000u | 0x0EFA7F);
    EXPECT_EQ(reg(LcdController::kStartOffset), 0xFF800000u | ((kFrame - kBase) >> 4));
    EXPECT_EQ(reg(LcdController::kControlOffset), 0x5FFFFFFFu);
    EXPECT_EQ(reg(LcdController::kPitchOffset), 0x0EC00000u);
}

TEST_F(LcdTest, DecodesEveryField) {
    struct Case {
        const char* name;
        std::uint32_t size, control, start, pitch;
        std::uint64_t wantStart;
        std::uint32_t wantWidth, wantHeight, wantPitch;
        bool wantDoubled;
    };
    const Case cases[] = {
        {"vga", 0x0EFA7F, 0, 0x10000, 0x0EC00000, kBase + 0x100000, 480, 640, 960, false},
        {"qvga", 0x07793F, 0xA0000000, 0x13840, 0x07400000, kBase + 0x138400, 240, 320, 480, true},
        {"bit 31 alone", 0x07793F, 0x80000000, 0, 0x07400000, kBase, 240, 320, 480, false},
        {"bit 29 alone", 0x07793F, 0x20000000, 0, 0x07400000, kBase, 240, 320, 480, false},
        {"all ones", 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, kBase + 0x7FFFFF0ull, 2048,
         2048, 16384, true},
        {"all zeros", 0, 0, 0, 0, kBase, 1, 1, 16, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = LcdController::decode(kBase, c.size, c.control, c.start, c.pitch);
        EXPECT_EQ(s.start, c.wantStart);
        EXPECT_EQ(s.width, c.wantWidth);
        EXPECT_EQ(s.height, c.wantHeight);
        EXPECT_EQ(s.pitch, c.wantPitch);
        EXPECT_EQ(s.doubled, c.wantDoubled);
    }
}

TEST_F(LcdTest, StateIsOneOfTheTwoProgrammedOnesOrOther) {
    using State = LcdController::State;
    constexpr std::uint32_t kVgaStart = (kFrame - kBase) >> 4;
    constexpr std::uint32_t kQvgaStart = (kBackBuffer - kBase) >> 4;
    struct Case {
        const char* name;
        LcdController::Registers r;
        std::uint32_t pitch; // the frame buffer's
        State want;
    };
    const Case cases[] = {
        {"vga", {0x0EFA7F, 0, kVgaStart, 0x0EC00000}, 960, State::Vga},
        {"vga at a pitch of 1024", {0x0EFA7F, 0, kVgaStart, 0x0FC00000}, 1024, State::Vga},
        {"vga, unused bits set",
         {0xFFCEFA7F, 0x5FFFFFFF, 0xFF800000 | kVgaStart, 0x0EC00000},
         960,
         State::Vga},
        {"vga with another pitch", {0x0EFA7F, 0, kVgaStart, 0x0FC00000}, 960, State::Other},
        {"vga, start one step off", {0x0EFA7F, 0, kVgaStart + 1, 0x0EC00000}, 960, State::Other},
        {"vga with bit 31", {0x0EFA7F, 0x80000000, kVgaStart, 0x0EC00000}, 960, State::Other},
        {"qvga", {0x07793F, 0xA0000000, kQvgaStart, 0x07400000}, 960, State::Qvga},
        {"qvga, unused bits set",
         {0xFFC7793F, 0xFFFFFFFF, 0xFF800000 | kQvgaStart, 0x07400000},
         960,
         State::Qvga},
        {"qvga at a pitch of 1024",
         {0x07793F, 0xA0000000, (kFrame + 240 * 1024 - kBase) >> 4, 0x07400000},
         1024,
         State::Qvga},
        {"qvga with bit 29 alone",
         {0x07793F, 0x20000000, kQvgaStart, 0x07400000},
         960,
         State::Other},
        {"qvga, pitch with a stray bit",
         {0x07793F, 0xA0000000, kQvgaStart, 0x07400001},
         960,
         State::Other},
        {"qvga at the frame start",
         {0x07793F, 0xA0000000, kVgaStart, 0x07400000},
         960,
         State::Other},
        {"qvga size, vga rest", {0x07793F, 0, kVgaStart, 0x0EC00000}, 960, State::Other},
        {"all zeros", {0, 0, 0, 0}, 960, State::Other},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LcdController::classify(c.r, kBase, kFrame, c.pitch), c.want);
    }
    // The display answers for its own frame buffer, from the registers as they are.
    EXPECT_EQ(dev().display().lcdState(), State::Vga);
    programQvga();
    EXPECT_EQ(dev().display().lcdState(), State::Qvga);
    auto r = dev().display().lcd().registers();
    EXPECT_EQ(r.pitch, 0x07400000u);
    EXPECT_EQ(r.control & 0xA0000000, 0xA0000000u);
    ASSERT_TRUE(dev().power().suspend());
    ASSERT_TRUE(dev().power().resume());
    EXPECT_EQ(dev().display().lcdState(), State::Vga);
}

TEST_F(LcdTest, SourcesOutsideMemoryShowBlack) {
    fillFrame();
    const std::uint32_t frameEnd = kFrame + 640 * kPitch; // the frame buffer's last byte + 1
    struct Case {
        const char* name;
        std::uint32_t size, control, start, pitch;
        std::size_t wantBlack; // pixels of the panel
    };
    const Case cases[] = {
        {"start in unmapped memory", 0x0EFA7F, 0, 0x7FFFFF, 0x0EC00000, 480 * 640},
        {"start at the controller's own base", 0x0EFA7F, 0, 0, 0x0EC00000, 480 * 640},
        // The last 100 lines of the frame buffer, then unmapped memory.
        {"frame running off the end", 0x0EFA7F, 0, (frameEnd - 100 * kPitch - kBase) >> 4,
         0x0EC00000, 480 * 540},
        // The same, half a line earlier: line 100 ends halfway through.
        {"frame ending mid-line", 0x0EFA7F, 0, (frameEnd - 100 * kPitch - 480 - kBase) >> 4,
         0x0EC00000, 480 * 539 + 240},
        // Everything at its largest: 2048 x 2048 source pixels, 16 KB lines, doubled.
        {"largest fields", 0xFFFFFFFF, 0xFFFFFFFF, 0x10000, 0xFFFFFFFF, 0},
        {"one pixel", 0, 0, 0x10000, 0, 480 * 640 - 1},
        {"one pixel doubled", 0, 0xA0000000, 0x10000, 0, 480 * 640 - 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reg(LcdController::kSizeOffset) = c.size;
        reg(LcdController::kControlOffset) = c.control;
        reg(LcdController::kStartOffset) = c.start;
        reg(LcdController::kPitchOffset) = c.pitch;
        auto p = panel();
        ASSERT_EQ(p.size(), 480u * 640u);
        if (std::string(c.name) == "largest fields") {
            // Line y of the panel is source line y / 2 with a pitch of 16 KB: frame line
            // (y / 2) * 16384 / 960 while that is inside the frame buffer.
            EXPECT_EQ(at(p, 0, 0), pattern(0, 0));
            EXPECT_EQ(at(p, 479, 1), pattern(239, 0));
            continue;
        }
        EXPECT_EQ(blackPixels(p), c.wantBlack);
    }
}

TEST_F(LcdTest, SoftResetRestoresNativeScanOutAndClearsTheFrame) {
    fillFrame();
    programQvga();
    dev().kernel().softReset();
    EXPECT_EQ(reg(LcdController::kSizeOffset), 0x0EFA7Fu);
    EXPECT_EQ(reg(LcdController::kControlOffset), 0u);
    EXPECT_EQ(reg(LcdController::kStartOffset), (kFrame - kBase) / 16);
    EXPECT_EQ(reg(LcdController::kPitchOffset), 0x0EC00000u);
    EXPECT_EQ(blackPixels(panel()), 480u * 640u);
}

// A viewer composes the panel all the time; soft resets drop and rebuild the display's memory
// underneath it. A composition must never read a region that is gone.
TEST_F(LcdTest, CompositionRunsThroughSoftResets) {
    std::atomic<bool> done{false};
    std::atomic<int> compositions{0};
    std::thread viewer([&] {
        std::vector<std::uint16_t> out;
        while (!done) {
            dev().display().composePanel(out);
            ++compositions;
        }
    });
    for (int i = 0; i < 5; ++i) {
        fillFrame();
        dev().kernel().softReset();
    }
    done = true;
    viewer.join();
    EXPECT_GT(compositions.load(), 0);
    EXPECT_EQ(dev().resetCount(), 5u);
}

// What a program that takes over the scan-out does, all through the platform: it asks the driver
// for the raw frame buffer, derives the controller's base from the frame pointer, draws a
// 240 x 320 image 240 lines into the frame and reprograms the four registers.
TEST_F(LcdTest, AProgramDoublesItsBackBufferThroughTheRawFrameBuffer) {
    runInProcess([&] {
        RawFrameBufferInfo info{};
        HDC dc = GetDC(HWND{});
        ASSERT_GT(ExtEscape(dc, GETRAWFRAMEBUFFER, 0, nullptr, sizeof info,
                            reinterpret_cast<LPSTR>(&info)),
                  0);
        ReleaseDC(HWND{}, dc);
        const DEVADDR regBase = info.pFramePointer & 0xFE000000;
        const DEVADDR backBuffer = info.pFramePointer + 240 * info.cyStride;
        for (std::uint32_t y = 0; y < 320; ++y)
            for (std::uint32_t x = 0; x < 240; ++x)
                *DevicePtr<std::uint16_t>(backBuffer + y * 480 + x * 2) = pattern(x, y);
        auto r = [&](std::uint32_t offset) -> std::uint32_t& {
            return *DevicePtr<std::uint32_t>(regBase + offset);
        };
        r(0x03FE2000) = (r(0x03FE2000) & 0xFFC00000) | 0x07793F;
        r(0x03FE2040) = r(0x03FE2040) | 0xA0000000;
        r(0x03FE20C0) = 0x07400000;
        r(0x03FE2060) = (r(0x03FE2060) & 0xFF800000) |
                        (std::uint32_t(std::int32_t(backBuffer - regBase) >> 4) & 0x7FFFFF);
    });
    auto p = panel();
    for (std::uint32_t y = 0; y < 640; y += 7)
        for (std::uint32_t x = 0; x < 480; x += 3)
            ASSERT_EQ(at(p, x, y), pattern(x / 2, y / 2)) << x << "," << y;
    EXPECT_EQ(at(p, 479, 639), pattern(239, 319));
}

// A game draws and reprograms the controller on its own thread while the panel is composed
// and the device suspends and resumes: the controller's side never waits for the program, and
// nothing breaks.
TEST_F(LcdTest, ScanOutAndResumeRunBesideAProgramThatDraws) {
    std::atomic<bool> stop{false};
    std::atomic<int> frames{0};
    std::uint32_t pid = 0;
    ASSERT_EQ(dev().kernel().startProcess(
                  u"\\Windows\\game.exe", u"",
                  [&] {
                      while (!stop) {
                          fillBackBuffer();
                          programQvga();
                          ++frames;
                          Sleep(0);
                      }
                      return 0;
                  },
                  pid),
              0u);
    std::vector<std::uint16_t> out;
    for (int i = 0; i < 40 || frames < 3; ++i) {
        dev().display().composePanel(out);
        if (i % 8 == 0) {
            dev().power().suspend();
            dev().power().resume();
        }
    }
    stop = true;
    std::int32_t exitCode = -1;
    EXPECT_EQ(dev().kernel().waitProcess(pid, std::chrono::milliseconds(0), exitCode),
              device::ProcessWait::Exited);
    EXPECT_EQ(exitCode, 0);
}

} // namespace
