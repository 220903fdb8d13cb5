// gx.dll's exports as a game calls them through platform/gx.h: the display driver's load, the
// calls through the SHFullScreen slot, the frame pointer as the record holds it, presenting
// through the ROM driver, suspending.

#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <vector>

#include <gtest/gtest.h>

#include "device/core/DeviceOptions.h"
#include "device/display/Display.h"
#include "device/files/FileSystem.h"
#include "device/gapi/GxRuntime.h"
#include "platform/gx.h"
#include "platform/win32.h"
#include "samples/gapidemo/DemoFrame.h"
#include "tests/support/DeviceTest.h"

namespace {

// The three flags the hook must see on open (kHide) and on close (kShow).
constexpr DWORD kHide = SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON | SHFS_HIDESTARTICON;
constexpr DWORD kShow = SHFS_SHOWTASKBAR | SHFS_SHOWSIPBUTTON | SHFS_SHOWSTARTICON;
// The fill value for the frame buffer; any pixel still holding it was never written by presenting.
constexpr std::uint16_t kUntouched = 0x5AA5;

// One call seen through the slot: its window and its state flags.
struct SlotCall {
    HWND window;
    DWORD state;
};
// The lock guards g_calls, which the hook appends to and takeCalls drains.
std::mutex g_callsLock;
std::vector<SlotCall> g_calls;

// Written into the slot in place of SHFullScreen, so each call through the slot is recorded; it
// reports success.
BOOL slotHook(HWND window, DWORD state) {
    std::lock_guard lock(g_callsLock);
    g_calls.push_back({window, state});
    return TRUE;
}

// Returns the recorded calls and leaves the list empty for the next check.
std::vector<SlotCall> takeCalls() {
    std::lock_guard lock(g_callsLock);
    return std::exchange(g_calls, {});
}

// Returns an empty vector when the file cannot be opened.
std::vector<std::uint8_t> hostFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class GxRuntimeTest : public testing_support::BareDeviceTest {
protected:
    void SetUp() override {
        BareDeviceTest::SetUp();
        // g_calls is global, so calls left over from an earlier test are dropped here.
        takeCalls();
    }

    // Records a failure when there is no image, then returns zeroed addresses so the caller's
    // checks fail instead of crashing.
    device::GxImageAddresses image() {
        auto image = dev().gapi().imageOf(GetCurrentProcessId());
        EXPECT_TRUE(image);
        return image.value_or(device::GxImageAddresses{});
    }

    // Fills the whole frame buffer (padding included) with kUntouched.
    void clearFrameBuffer() {
        auto& display = dev().display();
        auto* p = DevicePtr<std::uint16_t>(display.frameAddress());
        // Counts 16-bit words over pitch times height; with a pitch of 1024 bytes and 640 lines
        // that is 327680 words, padding included.
        std::size_t count = std::size_t(display.geometry().pitch) * display.geometry().height / 2;
        std::fill(p, p + count, kUntouched);
    }

    bool frameBufferUntouched() {
        auto& display = dev().display();
        auto* p = DevicePtr<std::uint16_t>(display.frameAddress());
        std::size_t count = std::size_t(display.geometry().pitch) * display.geometry().height / 2;
        return std::all_of(p, p + count, [](std::uint16_t v) { return v == kUntouched; });
    }

    // Puts a file at the ROM driver's path, which takes the ROM file's place until it is deleted;
    // writeFile must return 0.
    void writeRamDriver(const std::vector<std::uint8_t>& bytes) {
        ASSERT_EQ(dev().files().writeFile(u"\\Windows\\gxdma.dll", bytes), 0u);
    }
};

TEST_F(GxRuntimeTest, OpenAndCloseCallSHFullScreenThroughTheSlot) {
    runInProcess([&] {
        // The first export call loads gx.dll; with no display open there is nothing to draw into.
        ASSERT_EQ(GXBeginDraw(), nullptr) << "loads gx.dll; nothing to draw into yet";
        auto addresses = image();
        ASSERT_NE(addresses.slot, 0u);
        *DevicePtr<DEVADDR>(addresses.slot) = CodeAddressOf(&slotHook);

        HWND window(0x1234u);
        // The second open fails while the first is still open, and the hook sees only one hide
        // call.
        ASSERT_EQ(GXOpenDisplay(window, GX_FULLSCREEN), 1);
        EXPECT_EQ(GXOpenDisplay(window, GX_FULLSCREEN), 0) << "already open";
        auto calls = takeCalls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].window, window);
        EXPECT_EQ(calls[0].state, kHide);
        // Opening loads the display driver gxdma.dll.
        EXPECT_TRUE(GetModuleHandleW(u"gxdma.dll")) << "the driver is loaded";

        // Whatever the slot holds at the moment of the call is called.
        HMODULE shell = LoadLibraryW(u"aygshell.dll");
        *DevicePtr<DEVADDR>(addresses.slot) = GetProcAddressW(shell, u"SHFullScreen");
        // With the real SHFullScreen back in the slot, closing calls it and not the hook, so
        // nothing is recorded.
        EXPECT_EQ(GXCloseDisplay(), 1);
        EXPECT_TRUE(takeCalls().empty());
        *DevicePtr<DEVADDR>(addresses.slot) = CodeAddressOf(&slotHook);
        ASSERT_EQ(GXOpenDisplay(window, GX_FULLSCREEN), 1);
        ASSERT_EQ(GXCloseDisplay(), 1);
        calls = takeCalls();
        // Open and close through the hook give a hide call then a show call; only the second is
        // checked here.
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[1].window, window);
        EXPECT_EQ(calls[1].state, kShow);
        // Closing the display unloads the driver.
        EXPECT_FALSE(GetModuleHandleW(u"gxdma.dll")) << "the driver is released";
        EXPECT_EQ(GXCloseDisplay(), 0) << "not open";
        FreeLibrary(shell);
    });
}

TEST_F(GxRuntimeTest, ExportsAnswerFromTheRecord) {
    runInProcess([&] {
        GXDisplayProperties p = GXGetDisplayProperties();
        EXPECT_EQ(p.cxWidth, 240u);
        EXPECT_EQ(p.cyHeight, 320u);
        // 2 bytes per pixel across and 480 bytes per line (240 * 2) down, as in the record.
        EXPECT_EQ(p.cbxPitch, 2);
        EXPECT_EQ(p.cbyPitch, 480);
        EXPECT_EQ(p.cBPP, 16);
        EXPECT_EQ(p.ffFormat, kfDirect | kfDirect565);
        EXPECT_EQ(GXOpenInput(), 1);
        EXPECT_EQ(GXCloseInput(), 1);
        GXKeyList keys = GXGetDefaultKeys(GX_NORMALKEYS);
        EXPECT_EQ(keys.vkUp, short(VK_UP));
        EXPECT_EQ(keys.vkLeft, short(VK_LEFT));
        EXPECT_NE(keys.vkA, 0);
        GXKeyList turned = GXGetDefaultKeys(GX_LANDSCAPEKEYS);
        // Landscape keys are rotated, so up maps to VK_RIGHT.
        EXPECT_EQ(turned.vkUp, short(VK_RIGHT));
        // GXEndDraw reports 0 when no display is open.
        EXPECT_EQ(GXEndDraw(), 0) << "no display open";

        auto addresses = image();
        ASSERT_EQ(GXOpenDisplay(HWND(1u), GX_FULLSCREEN), 1);
        // GXBeginDraw returns the frame pointer held in the record's word at +4.
        EXPECT_EQ(GXBeginDraw(), DevicePtr<void>(addresses.frameBuffer));
        // Another library points the record elsewhere: the next frame goes there.
        const DEVADDR moved = dev().display().frameAddress() + 240 * 960;
        *DevicePtr<DEVADDR>(addresses.record + 4) = moved;
        // moved is 240 * 960 = 230400 bytes into the display's frame; GXBeginDraw rereads the
        // record on each call, so the change shows at once.
        EXPECT_EQ(GXBeginDraw(), DevicePtr<void>(moved));
        EXPECT_EQ(GXCloseDisplay(), 1);
        // After close there is again nothing to draw into.
        EXPECT_EQ(GXBeginDraw(), nullptr);
    });
}

// While suspended, GXEndDraw still reports 1 but writes nothing. After resume, the same buffer is
// presented by a plain GXEndDraw.
TEST_F(GxRuntimeTest, SuspendedDisplayPresentsNothing) {
    runInProcess([&] {
        ASSERT_EQ(GXOpenDisplay(HWND(1u), GX_FULLSCREEN), 1);
        clearFrameBuffer();
        EXPECT_EQ(GXSuspend(), 1);
        gapidemo::drawDemoFrame(static_cast<std::uint8_t*>(GXBeginDraw()), 480, 7);
        EXPECT_EQ(GXEndDraw(), 1);
        EXPECT_TRUE(frameBufferUntouched());
        EXPECT_EQ(GXResume(), 1);
        EXPECT_EQ(GXEndDraw(), 1);
        EXPECT_FALSE(frameBufferUntouched());
        GXCloseDisplay();
    });
}

// What stands at \Windows\gxdma.dll, and what GXOpenDisplay then does.
struct DriverCase {
    const char* name;
    // Path under POCKET_TEST_MODULES of a module written over the driver path.
    const char* moduleFile; // a test module copied there, or null
    const char* bytes;      // else these bytes
    // opened is GXOpenDisplay's expected result; presents says whether GXEndDraw changes the
    // display.
    int opened;
    bool presents;
};

// RomDriver writes nothing, so the ROM file stands. NoPresentExport opens but never presents.
const DriverCase kDrivers[] = {
    {"RomDriver", nullptr, nullptr, 1, true},
    {"NotAModule", nullptr, "not a module at all", 0, false},
    {"EntryRefuses", "failinit.dll", nullptr, 0, false},
    {"NoPresentExport", "alpha.dll", nullptr, 1, false},
};

class GxDriverTest : public GxRuntimeTest, public ::testing::WithParamInterface<DriverCase> {};

// Writes the case's driver into RAM before the process starts, so GXOpenDisplay loads it.
TEST_P(GxDriverTest, OpenDisplayLoadsWhateverDriverStandsThere) {
    const DriverCase c = GetParam();
    if (c.moduleFile)
        writeRamDriver(hostFile(std::string(POCKET_TEST_MODULES) + "/" + c.moduleFile));
    else if (c.bytes)
        writeRamDriver(std::vector<std::uint8_t>(c.bytes, c.bytes + std::strlen(c.bytes)));
    runInProcess([&] {
        ASSERT_EQ(GXOpenDisplay(HWND(1u), GX_FULLSCREEN), c.opened);
        // A refused open leaves nothing to draw into and no driver loaded.
        if (!c.opened) {
            EXPECT_EQ(GXBeginDraw(), nullptr);
            EXPECT_FALSE(GetModuleHandleW(u"gxdma.dll"));
            return;
        }
        clearFrameBuffer();
        gapidemo::drawDemoFrame(static_cast<std::uint8_t*>(GXBeginDraw()), 480, 1);
        EXPECT_EQ(GXEndDraw(), 1);
        EXPECT_EQ(frameBufferUntouched(), !c.presents);
        EXPECT_EQ(GXCloseDisplay(), 1);
    });
    // Only cases that wrote a file check that deleting it brings the ROM driver back, which
    // presents again.
    if (c.moduleFile || c.bytes) {
        // Deleting the RAM file shows the ROM driver again.
        ASSERT_EQ(dev().files().deleteFile(u"\\Windows\\gxdma.dll"), 0u);
        runInProcess([&] {
            ASSERT_EQ(GXOpenDisplay(HWND(1u), GX_FULLSCREEN), 1);
            clearFrameBuffer();
            GXEndDraw();
            EXPECT_FALSE(frameBufferUntouched());
            GXCloseDisplay();
        });
    }
}

INSTANTIATE_TEST_SUITE_P(Drivers, GxDriverTest, ::testing::ValuesIn(kDrivers),
                         [](const auto& info) { return std::string(info.param.name); });

// The ROM driver at the frame buffer's pitch: every pixel a 2 x 2 block, the padding beyond
// 960 bytes a line untouched.
class RomDriverTest : public GxRuntimeTest, public ::testing::WithParamInterface<std::uint32_t> {
protected:
    // Keeps the base options and sets only the frame buffer's pitch from the parameter.
    device::DeviceOptions deviceOptions() const override {
        auto options = GxRuntimeTest::deviceOptions();
        options.frameBuffer.pitch = GetParam();
        return options;
    }
};

TEST_P(RomDriverTest, DoublesEveryPixelAtThePitch) {
    runInProcess([&] {
        ASSERT_EQ(GXOpenDisplay(HWND(1u), GX_FULLSCREEN), 1);
        clearFrameBuffer();
        auto* frame = static_cast<std::uint8_t*>(GXBeginDraw());
        ASSERT_NE(frame, nullptr);
        // Draws a demo frame into the 480-byte-per-line draw buffer.
        gapidemo::drawDemoFrame(frame, 480, 0x00C0FFEE);
        // The status bar's rows too: a pattern of their own.
        for (int y = 0; y < gapidemo::kStatusRows; ++y) {
            // The status rows are overwritten with their own pattern so the doubling of those rows
            // is checked too.
            auto* line = reinterpret_cast<std::uint16_t*>(frame + y * 480);
            for (int x = 0; x < 240; ++x)
                line[x] = std::uint16_t(x * 7 + y * 131);
        }
        ASSERT_EQ(GXEndDraw(), 1);

        // Output line y reads draw line y / 2, and output pixel x reads draw pixel x / 2. Words
        // from 480 up to pitch / 2 are padding and must still be kUntouched; at pitch 1024 that is
        // 32 words per line, and at 960 none.
        const std::uint32_t pitch = GetParam();
        const auto* out = DevicePtr<std::uint8_t>(dev().display().frameAddress());
        int wrong = 0;
        for (int y = 0; y < 640; ++y) {
            const auto* line = reinterpret_cast<const std::uint16_t*>(out + y * pitch);
            const auto* in = reinterpret_cast<const std::uint16_t*>(frame + (y / 2) * 480);
            for (int x = 0; x < 480; ++x)
                wrong += line[x] != in[x / 2];
            for (std::uint32_t x = 480; x < pitch / 2; ++x)
                wrong += line[x] != kUntouched;
        }
        EXPECT_EQ(wrong, 0);
        GXCloseDisplay();
    });
}

// 960 is exactly 480 pixels of 2 bytes, so there is no padding; 1024 adds 64 bytes of padding per
// line.
INSTANTIATE_TEST_SUITE_P(Pitches, RomDriverTest, ::testing::Values(960u, 1024u));

} // namespace
