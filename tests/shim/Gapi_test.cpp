// The shim against the game runtime's image: every layout of the scan, every branch of start-up
// through the library entry, the slot given back at shut-down, and a watcher that stalls.

#include <chrono>
#include <cstring>

#include "device/gapi/GxRuntime.h"
#include "device/kernel/ApiEntry.h"
#include "device/system/Device.h"
#include "tests/shim/ShimTest.h"

namespace {

using namespace shim_test;
using device::GxLayout;

constexpr DWORD kPitch = 960;
// This is the back buffer LCDReadFrameBuffer settles on for the standard geometry: kFrame + 240 *
// 960 = kFrame + 230400.
constexpr DEVADDR kBackBuffer = kFrame + 240 * kPitch;

// Reads four bytes through memcpy, so an address that is not 4-aligned still reads correctly.
DWORD word(DEVADDR address) {
    DWORD v;
    std::memcpy(&v, DevicePtr<BYTE>(address), sizeof v);
    return v;
}

// Returns where the device laid out the runtime's record, second record, slot and decoys in this
// process. If there is no image, it records a failure and returns an empty set, which makes every
// later check skip.
device::GxImageAddresses imageHere() {
    auto image = device::bootedParts()->gapi->imageOf(GetCurrentProcessId());
    EXPECT_TRUE(image);
    return image ? *image : device::GxImageAddresses{};
}

// The export's address is used only for comparison with the slot's contents.
FARPROC realFullScreen() {
    HMODULE aygshell = LoadLibraryW(u"aygshell.dll");
    FARPROC fn = GetProcAddressW(aygshell, u"SHFullScreen");
    FreeLibrary(aygshell);
    return fn;
}

// --- The scan ---

struct LayoutCase {
    const char* name;
    GxLayout layout;
    bool found;  // the record is redirected
    bool hooked; // the slot holds the hook
};

// The scan reaches the literal at word 1023 but not at 1024. Decoys, an unmapped page and a second
// record do not stop it from redirecting the first record. A missing, read-only or out-of-window
// slot leaves the record redirected but unhooked. Without the GXOpenDisplay export, nothing is
// found.
const LayoutCase kLayouts[] = {
    {"Standard", GxLayout::Standard, true, true},
    {"LiteralAtWord1023", GxLayout::LiteralAtWord1023, true, true},
    {"LiteralAtWord1024", GxLayout::LiteralAtWord1024, false, false},
    {"UnmappedPageInScan", GxLayout::UnmappedPageInScan, true, true},
    {"DecoyKernelBit", GxLayout::DecoyKernelBit, true, true},
    {"DecoyUnaligned", GxLayout::DecoyUnaligned, true, true},
    {"DecoyUnmapped", GxLayout::DecoyUnmapped, true, true},
    {"DecoyReadOnlyRecord", GxLayout::DecoyReadOnlyRecord, true, true},
    {"DecoyStraddling", GxLayout::DecoyStraddling, true, true},
    {"TwoRecords", GxLayout::TwoRecords, true, true},
    {"NoSlot", GxLayout::NoSlot, true, false},
    {"ReadOnlySlot", GxLayout::ReadOnlySlot, true, false},
    {"SlotBelowRecord", GxLayout::SlotBelowRecord, true, true},
    {"SlotPastWindow", GxLayout::SlotPastWindow, true, false},
    {"UnreadablePageInSlotWindow", GxLayout::UnreadablePageInSlotWindow, true, true},
    {"NoOpenDisplayExport", GxLayout::NoOpenDisplayExport, false, false},
};

class ScanTest : public testing_support::BareDeviceTest,
                 public ::testing::WithParamInterface<LayoutCase> {
protected:
    device::DeviceOptions deviceOptions() const override {
        device::DeviceOptions options = BareDeviceTest::deviceOptions();
        options.faults.gxLayout = GetParam().layout;
        return options;
    }
};

INSTANTIATE_TEST_SUITE_P(Layout, ScanTest, ::testing::ValuesIn(kLayouts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(ScanTest, TheFirstRecordInReachIsRedirectedAndItsSlotHooked) {
    const LayoutCase& c = GetParam();
    runInProcess([&] {
        HMODULE gx = LoadLibraryW(u"gx.dll"); // the game's own reference
        ASSERT_TRUE(gx);
        const auto image = imageHere();
        const FARPROC real = realFullScreen();
        // The record's word at offset 4 is the one the redirect overwrites with the back buffer.
        const DWORD recordBefore = image.record ? word(image.record + 4) : 0;
        const DWORD secondBefore = image.secondRecord ? word(image.secondRecord + 4) : 0;
        const DWORD slotBefore = image.slot ? word(image.slot) : 0;
        // In every layout but SlotPastWindow, the slot starts out holding the real SHFullScreen.
        if (image.slot && c.layout != GxLayout::SlotPastWindow) {
            ASSERT_EQ(slotBefore, real);
        }
        // What the decoys point at stays as it was.
        std::vector<std::pair<DEVADDR, DWORD>> decoyTargets;
        // Each decoy holds a pointer. Only targets whose first 20 bytes are readable are
        // remembered, and their word at offset 4 must stay unchanged.
        for (DEVADDR d : image.decoys) {
            DEVADDR target = word(d);
            if (!IsBadReadPtr(DevicePtr<BYTE>(target), 20))
                decoyTargets.push_back({target, word(target + 4)});
        }

        g_shim = ShimState{};
        ASSERT_TRUE(LCDReadFrameBuffer());
        // LCDHookGAPI's verdict reports whether a record was found and redirected, independent of
        // the slot.
        EXPECT_EQ(LCDHookGAPI(g_shim.backBuffer) != FALSE, c.found);
        if (image.record) {
            EXPECT_EQ(word(image.record + 4), c.found ? kBackBuffer : recordBefore);
        }
        if (image.secondRecord) {
            EXPECT_EQ(word(image.secondRecord + 4), secondBefore);
        }
        for (auto [target, value] : decoyTargets)
            EXPECT_EQ(word(target + 4), value);
        if (image.slot) {
            // When hooked, the slot holds LCDFullScreenHook's code address; otherwise it keeps
            // what it held before.
            EXPECT_EQ(word(image.slot), c.hooked ? CodeAddressOf(&LCDFullScreenHook) : slotBefore);
        }

        LCDDone();
        // LCDDone puts back the slot's earlier value in every layout, hooked or not.
        if (image.slot) {
            EXPECT_EQ(word(image.slot), slotBefore);
        }
        if (image.record) // the record is not given back: the back buffer stays valid memory
            EXPECT_EQ(word(image.record + 4), c.found ? kBackBuffer : recordBefore);
        FreeLibrary(gx);
    });
}

class SlotTest : public testing_support::BareDeviceTest {};

TEST_F(SlotTest, TheSlotIsGivenBackOnlyWhileItStillHoldsTheHook) {
    // Another patch over the hook is left alone.
    runInProcess([&] {
        HMODULE gx = LoadLibraryW(u"gx.dll");
        const auto image = imageHere();
        g_shim = ShimState{};
        ASSERT_TRUE(LCDReadFrameBuffer());
        ASSERT_TRUE(LCDHookGAPI(g_shim.backBuffer));
        ASSERT_EQ(word(image.slot), CodeAddressOf(&LCDFullScreenHook));
        *DevicePtr<DWORD>(image.slot) = 0x1234;
        LCDDone();
        // LCDDone restores only while the slot still holds the hook, so the foreign value 0x1234
        // survives.
        EXPECT_EQ(word(image.slot), 0x1234u);
        FreeLibrary(gx);
    });
    // A runtime released before the shim: its image is gone, nothing is written there.
    runInProcess([&] {
        HMODULE gx = LoadLibraryW(u"gx.dll");
        const auto image = imageHere();
        g_shim = ShimState{};
        ASSERT_TRUE(LCDReadFrameBuffer());
        ASSERT_TRUE(LCDHookGAPI(g_shim.backBuffer));
        // Releasing the runtime unmaps its image, so the slot is no longer writable. LCDDone must
        // then skip the write rather than fault.
        FreeLibrary(gx);
        ASSERT_TRUE(IsBadWritePtr(DevicePtr<BYTE>(image.slot), 4));
        LCDDone();
        EXPECT_TRUE(IsBadWritePtr(DevicePtr<BYTE>(image.slot), 4));
    });
}

// --- Start-up through the library entry ---

struct StartCase {
    const char* name;
    std::function<void(device::TestFaults&)> faults;
    bool loads;
    bool redirected; // the record points at the back buffer afterwards
    bool hooked;     // while loaded
    bool portrait;   // orientation 0 while loaded
};

// A missing aygshell or SHFullScreen still loads and redirects, but leaves nothing hooked. Without
// gx, GXOpenDisplay or a reachable record, the load is refused before any redirect. A failed event
// refuses after the redirect. Failures of the queue, power notifications or thread are tolerated.
// Orientation failures keep 90.
const StartCase kStarts[] = {
    {"all_there", [](auto&) {}, true, true, true, true},
    {"no_aygshell", [](auto& f) { f.hiddenModules.insert(u"aygshell.dll"); }, true, true, false,
     true},
    {"no_SHFullScreen", [](auto& f) { f.hiddenExports.insert("SHFullScreen"); }, true, true, false,
     true},
    {"no_SHFindMenuBar", [](auto& f) { f.hiddenExports.insert("SHFindMenuBar"); }, true, true, true,
     true},
    {"no_gx", [](auto& f) { f.hiddenModules.insert(u"gx.dll"); }, false, false, false, false},
    {"no_GXOpenDisplay", [](auto& f) { f.gxLayout = GxLayout::NoOpenDisplayExport; }, false, false,
     false, false},
    {"record_out_of_reach", [](auto& f) { f.gxLayout = GxLayout::LiteralAtWord1024; }, false, false,
     false, false},
    {"no_event", [](auto& f) { f.failingCalls.insert("CreateEventW"); }, false, true, false, false},
    {"no_queue", [](auto& f) { f.failingCalls.insert("CreateMsgQueue"); }, true, true, true, true},
    {"no_power_notifications", [](auto& f) { f.failingCalls.insert("RequestPowerNotifications"); },
     true, true, true, true},
    {"orientation_query_fails",
     [](auto& f) { f.failingCalls.insert("ChangeDisplaySettingsEx.query"); }, true, true, true,
     false},
    {"orientation_change_fails",
     [](auto& f) { f.failingCalls.insert("ChangeDisplaySettingsEx.change"); }, true, true, true,
     false},
    {"no_thread", [](auto& f) { f.failingCalls.insert("CreateThread"); }, true, true, true, true},
};

class StartTest : public testing_support::BareDeviceTest,
                  public ::testing::WithParamInterface<StartCase> {
protected:
    device::DeviceOptions deviceOptions() const override {
        device::DeviceOptions options = BareDeviceTest::deviceOptions();
        // Each case edits only the fault set, on top of the bare device's options.
        GetParam().faults(options.faults);
        return options;
    }
};

INSTANTIATE_TEST_SUITE_P(Start, StartTest, ::testing::ValuesIn(kStarts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(StartTest, EachBranchLeavesTheDeviceAsItShould) {
    const StartCase& c = GetParam();
    runInProcess([&] {
        // Turned, so that forcing portrait and giving it back both show.
        dev().display().setOrientation(DMDO_90);
        HMODULE gx = LoadLibraryW(u"gx.dll");
        // With gx hidden there is no image, so every record and slot check below is skipped.
        const auto image = gx ? imageHere() : device::GxImageAddresses{};
        const FARPROC real = realFullScreen();
        const DWORD recordBefore = image.record ? word(image.record + 4) : 0;
        HWND game = makeGameWindow();
        fillVga(kPitch, 1);

        HMODULE shim = LoadLibraryW(u"quadel.dll");
        EXPECT_EQ(shim != HMODULE{}, c.loads);
        if (image.record) {
            EXPECT_EQ(word(image.record + 4), c.redirected ? kBackBuffer : recordBefore);
        }
        if (image.slot && real) {
            // Hooked is measured as the slot no longer holding the real function.
            EXPECT_EQ(word(image.slot) != real, c.hooked);
        }
        if (shim) {
            // The game window is in front and uncovered.
            EXPECT_TRUE(waitFor([] { return lcdIsQvga(kPitch); }));
            EXPECT_EQ(dev().display().orientation(), c.portrait ? DMDO_0 : DMDO_90);
            fillBack(kPitch, 2); // the game's last frame
            const auto back = backImage(kPitch);
            FreeLibrary(shim);
            // After unloading, each VGA pixel (x, y) must equal back-buffer pixel (x / 2, y / 2)
            // of the 240-wide image. For example, x = 5, y = 7 gives back[3 * 240 + 2] =
            // back[722]. Only every 7th row and 5th column is sampled.
            for (std::uint32_t y = 0; y < 640; y += 7)
                for (std::uint32_t x = 0; x < 480; x += 5)
                    ASSERT_EQ(*DevicePtr<std::uint16_t>(vgaPixel(kPitch, x, y)),
                              back[(y / 2) * 240 + x / 2]);
        }
        if (!shim && c.redirected) {
            // Refused after the display record: the game window showed, so its last picture
            // was expanded, every 2 x 2 block one pixel.
            int torn = 0;
            // Each 2 x 2 block's top-left pixel is compared with its right and lower neighbours;
            // the lower-right pixel is not compared.
            for (std::uint32_t y = 0; y < 640; y += 2)
                for (std::uint32_t x = 0; x < 480; x += 2) {
                    auto p = *DevicePtr<std::uint16_t>(vgaPixel(kPitch, x, y));
                    torn += p != *DevicePtr<std::uint16_t>(vgaPixel(kPitch, x + 1, y)) ||
                            p != *DevicePtr<std::uint16_t>(vgaPixel(kPitch, x, y + 1));
                }
            EXPECT_EQ(torn, 0);
        }
        // Every branch, loaded or refused, ends in VGA, with the 90 orientation and the real
        // SHFullScreen back in the slot.
        EXPECT_TRUE(lcdIsVga(kPitch));
        EXPECT_EQ(dev().display().orientation(), DMDO_90);
        if (image.slot && real) {
            EXPECT_EQ(word(image.slot), real);
        }
        DestroyWindow(game);
        if (gx)
            FreeLibrary(gx);
    });
}

// --- Frame buffers the driver may report ---

struct EscapeCase {
    const char* name;
    RawFrameBufferInfo record;
};

// Every record is refused: a null frame, a 320 width, a 480 height, a step of 4, a pitch of 959
// (under 480 * 2), a negative pitch, 640 lines of 4096 bytes past the frame, 639 lines of
// 0x7FFFFFF0 bytes past 4 GiB, and an unmapped frame.
const EscapeCase kEscapes[] = {
    {"null_frame", {1, 16, 0, 2, 960, 480, 640}},
    {"width_320", {1, 16, kFrame, 2, 960, 320, 640}},
    {"height_480", {1, 16, kFrame, 2, 960, 480, 480}},
    {"pixel_step_4", {1, 16, kFrame, 4, 960, 480, 640}},
    {"pitch_959", {1, 16, kFrame, 2, 959, 480, 640}},
    {"pitch_negative", {1, 16, kFrame, 2, -960, 480, 640}},
    {"lines_past_the_frame", {1, 16, kFrame, 2, 4096, 480, 640}},
    {"lines_past_4_GiB", {1, 16, kFrame, 2, 0x7FFFFFF0, 480, 640}},
    {"unmapped_frame", {1, 16, 0x20000000, 2, 960, 480, 640}},
};

class EscapeTest : public testing_support::BareDeviceTest,
                   public ::testing::WithParamInterface<EscapeCase> {
protected:
    device::DeviceOptions deviceOptions() const override {
        device::DeviceOptions options = BareDeviceTest::deviceOptions();
        options.faults.escapeRecord = GetParam().record;
        return options;
    }
};

INSTANTIATE_TEST_SUITE_P(Escape, EscapeTest, ::testing::ValuesIn(kEscapes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(EscapeTest, ARefusedFrameBufferChangesNothing) {
    runInProcess([&] {
        dev().display().setOrientation(DMDO_90);
        HMODULE gx = LoadLibraryW(u"gx.dll");
        const auto image = imageHere();
        const DWORD recordBefore = word(image.record + 4);
        const DWORD slotBefore = word(image.slot);
        HWND game = makeGameWindow();
        fillVga(kPitch, 3);
        const auto vga = vgaImage(kPitch);
        const Registers before = registers();
        // A refused load must leave registers, the VGA picture, the record, the slot and the
        // orientation exactly as they were.
        EXPECT_FALSE(LoadLibraryW(u"quadel.dll"));
        EXPECT_EQ(registers(), before);
        EXPECT_EQ(vgaImage(kPitch), vga);
        EXPECT_EQ(word(image.record + 4), recordBefore);
        EXPECT_EQ(word(image.slot), slotBefore);
        EXPECT_EQ(dev().display().orientation(), DMDO_90);
        DestroyWindow(game);
        FreeLibrary(gx);
    });
}

// --- A watcher stuck in a window call at shut-down ---

class StalledWatcherTest : public testing_support::BareDeviceTest {
protected:
    device::DeviceOptions deviceOptions() const override {
        device::DeviceOptions options = BareDeviceTest::deviceOptions();
        options.faults.stallCall = "GetForegroundWindow";
        // Each GetForegroundWindow call made on the watcher's thread is held for 400 before it
        // returns.
        options.faults.stallMilliseconds = 400;
        return options;
    }
};

TEST_F(StalledWatcherTest, ShutDownWaitsForItAndItChangesNothingAfterwards) {
    runInProcess([&] {
        HMODULE gx = LoadLibraryW(u"gx.dll");
        makeGameWindow();
        HMODULE shim = LoadLibraryW(u"quadel.dll");
        ASSERT_TRUE(shim);
        EXPECT_TRUE(lcdIsQvga(kPitch)); // start-up's own check, on this thread: no stall
        // After 100, the watcher's first call has about 300 of its 400 left. FreeLibrary must wait
        // that out, and the expectation of at least 200 leaves room for timing.
        Sleep(100);                     // the watcher's first pass is stalled now
        const auto start = std::chrono::steady_clock::now();
        FreeLibrary(shim);
        const auto waited = std::chrono::steady_clock::now() - start;
        EXPECT_GE(waited, std::chrono::milliseconds(200));
        EXPECT_TRUE(lcdIsVga(kPitch));
        // By now the stalled call has long returned, and it must not have switched the panel back
        // to QVGA.
        Sleep(600);
        EXPECT_TRUE(lcdIsVga(kPitch));
        FreeLibrary(gx);
    });
}

} // namespace
