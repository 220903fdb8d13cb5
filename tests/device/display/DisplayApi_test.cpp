// Screen device contexts, the raw frame buffer escape, orientation and screen metrics.

#include <cstddef>
#include <cstring>

#include "device/display/Display.h"
#include "device/kernel/ApiEntry.h"
#include "device/kernel/Kernel.h"
#include "device/kernel/Process.h"
#include "device/memory/Memory.h"
#include "platform/display.h"
#include "platform/errors.h"
#include "platform/kernel.h"
#include "platform/memory.h"
#include "platform/registry.h"
#include "tests/support/DeviceTest.h"

namespace {

using device::Display;
using testing_support::DeviceTest;

// The offset checks pin the record layout a program reads: the frame pointer sits at byte 4 and
// the four int fields follow at 8, 12, 16 and 20, so the whole record is 24 bytes and the format
// and bits-per-pixel fields fit in the first four.
static_assert(offsetof(RawFrameBufferInfo, pFramePointer) == 4);
static_assert(offsetof(RawFrameBufferInfo, cxStride) == 8);
static_assert(offsetof(RawFrameBufferInfo, cyStride) == 12);
static_assert(offsetof(RawFrameBufferInfo, cxPixels) == 16);
static_assert(offsetof(RawFrameBufferInfo, cyPixels) == 20);

// The record as a program reads it: 24 bytes, pre-filled so that untouched bytes show.
struct EscapeResult {
    // ExtEscape's return value: positive on success, negative on error, zero when the escape goes
    // unanswered.
    int result = 0;
    RawFrameBufferInfo info;
};

// Takes a screen context for the null window, asks for GETRAWFRAMEBUFFER with outSize as the
// output size, then releases the context and expects the release to return 1. A smaller outSize,
// such as 20, lets a test check that a short buffer is refused.
EscapeResult rawFrameBuffer(int outSize = sizeof(RawFrameBufferInfo)) {
    EscapeResult r;
    // Every byte is 0xCC, so a field the escape never wrote reads back as 0xCCCCCCCC, which is
    // what the error tests compare against.
    std::memset(&r.info, 0xCC, sizeof r.info);
    HDC dc = GetDC(HWND{});
    EXPECT_TRUE(dc);
    r.result =
        ExtEscape(dc, GETRAWFRAMEBUFFER, 0, nullptr, outSize, reinterpret_cast<LPSTR>(&r.info));
    EXPECT_EQ(ReleaseDC(HWND{}, dc), 1);
    return r;
}

// Passes the escape code as four bytes of input to QUERYESCSUPPORT. The answer is 1 when the
// driver handles that escape and 0 when it does not, as the 0x1234 case expects.
int querySupport(DWORD escape) {
    HDC dc = GetDC(HWND{});
    int r = ExtEscape(dc, QUERYESCSUPPORT, sizeof escape, reinterpret_cast<LPCSTR>(&escape), 0,
                      nullptr);
    ReleaseDC(HWND{}, dc);
    return r;
}

// The record is zeroed and dmSize is set to the full DEVMODEW size, because a smaller dmSize is
// refused as too short. The "record too short" case sets 188 and expects DISP_CHANGE_BADPARAM.
DEVMODEW orientationRecord(DWORD fields = DM_DISPLAYORIENTATION, DWORD orientation = 0) {
    DEVMODEW mode;
    std::memset(&mode, 0, sizeof mode);
    mode.dmSize = sizeof mode;
    mode.dmFields = fields;
    mode.dmDisplayOrientation = orientation;
    return mode;
}

// The orientation as a program asks for it, or -1 when the query fails.
long currentOrientation() {
    DEVMODEW mode = orientationRecord();
    // No DMDO value equals 0xDEAD, so a successful result shows that CDS_TEST really wrote the
    // angle into the record.
    mode.dmDisplayOrientation = 0xDEAD;
    // With CDS_TEST and DM_DISPLAYORIENTATION, the call reports the current angle into mode
    // instead of changing it.
    if (ChangeDisplaySettingsEx(nullptr, &mode, HWND{}, CDS_TEST, nullptr) !=
        DISP_CHANGE_SUCCESSFUL)
        return -1;
    return long(mode.dmDisplayOrientation);
}

// The default CDS_RESET applies the angle at once. Without CDS_UPDATEREGISTRY, the stored Angle
// value is left as it was.
LONG setOrientation(DWORD dmdo, DWORD flags = CDS_RESET) {
    DEVMODEW mode = orientationRecord(DM_DISPLAYORIENTATION, dmdo);
    return ChangeDisplaySettingsEx(nullptr, &mode, HWND{}, flags, nullptr);
}

// Creates or opens the key under HKEY_LOCAL_MACHINE and writes a REG_DWORD. A failing ASSERT
// returns from this helper only, not from the calling test.
void setDword(const char16_t* key, const char16_t* name, DWORD value) {
    HKEY k;
    DWORD disposition;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, 0, nullptr, &k, &disposition),
              ERROR_SUCCESS);
    ASSERT_EQ(
        RegSetValueExW(k, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value),
        ERROR_SUCCESS);
    RegCloseKey(k);
}

// Starts from 0xFFFFFFFF, which is returned when the key cannot be opened. The query's own status
// is not checked, so the caller gets whatever value holds after it.
DWORD getDword(const char16_t* key, const char16_t* name) {
    HKEY k;
    DWORD value = 0xFFFFFFFF, size = sizeof value, type = 0;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key, 0, 0, &k) != ERROR_SUCCESS)
        return value;
    RegQueryValueExW(k, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(k);
    return value;
}

// processLocked is called with the kernel lock held. The flag it sets is what GetSystemMetrics
// consults when it chooses between panel pixels and halved coordinates.
void markHiResAware(bool hiRes) {
    auto& kernel = *device::bootedParts()->kernel;
    std::lock_guard lock(kernel.lock());
    kernel.processLocked(device::Kernel::currentProcessId())->hiResAware = hiRes;
}

class DisplayApiTest : public DeviceTest {
protected:
    // The screen size as a process of the given kind sees it.
    std::pair<int, int> metricsOf(bool hiRes) {
        // The flag is set inside a test process, because the host side always counts in panel
        // pixels, as the end of ScreenMetricsInTheCallersCoordinates checks.
        std::pair<int, int> seen;
        runInProcess([&] {
            markHiResAware(hiRes);
            seen = {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        });
        return seen;
    }
};

TEST_F(DisplayApiTest, RawFrameBufferEscapeDescribesTheFrameBuffer) {
    EscapeResult r = rawFrameBuffer();
    EXPECT_GT(r.result, 0);
    EXPECT_EQ(r.info.wFormat, FORMAT_565);
    EXPECT_EQ(r.info.wBPP, 16);
    EXPECT_EQ(r.info.pFramePointer, Display::kFrameBuffer);
    EXPECT_EQ(r.info.cxStride, 2);
    // 480 pixels times a cxStride of 2 bytes gives the 960-byte line.
    EXPECT_EQ(r.info.cyStride, 960);
    EXPECT_EQ(r.info.cxPixels, 480);
    EXPECT_EQ(r.info.cyPixels, 640);
    // The controller's registers lie at fixed offsets from the frame's 32 MB-aligned base.
    DEVADDR base = r.info.pFramePointer & 0xFE000000;
    EXPECT_EQ(base, Display::kRegisterBase);
    EXPECT_FALSE(IsBadWritePtr(DevicePtr<void>(base + 0x03FE2000), 4));
    EXPECT_FALSE(IsBadWritePtr(DevicePtr<void>(base + 0x03FE20C0), 4));
    // 640 lines of 960 bytes cover the whole frame.
    EXPECT_FALSE(IsBadWritePtr(DevicePtr<void>(r.info.pFramePointer), 640 * 960));
    EXPECT_EQ(querySupport(GETRAWFRAMEBUFFER), 1);
    EXPECT_EQ(querySupport(QUERYESCSUPPORT), 1);
    EXPECT_EQ(querySupport(0x1234), 0);
}

TEST_F(DisplayApiTest, EscapeErrors) {
    // An output buffer too small for the record: an error, and nothing written.
    EscapeResult shortBuffer = rawFrameBuffer(20);
    EXPECT_LT(shortBuffer.result, 0);
    // 20 bytes is four short of the 24-byte record, so the frame pointer must still show the fill
    // pattern.
    EXPECT_EQ(shortBuffer.info.pFramePointer, 0xCCCCCCCCu);

    RawFrameBufferInfo info;
    // 0x1234 is not a context GetDC returned, so the call fails and sets ERROR_INVALID_HANDLE.
    EXPECT_LT(ExtEscape(HDC{0x1234}, GETRAWFRAMEBUFFER, 0, nullptr, sizeof info,
                        reinterpret_cast<LPSTR>(&info)),
              0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));

    HDC dc = GetDC(HWND{});
    // Zero, not a negative value, is what separates an escape the driver does not know from one
    // that failed.
    EXPECT_EQ(ExtEscape(dc, 0x7777, 0, nullptr, 0, nullptr), 0) << "unknown escapes go unanswered";
    // A record in read-only device memory is refused, not written.
    DEVADDR readOnly = dev().memory().allocate(4096, device::Protection::Read);
    EXPECT_LT(ExtEscape(dc, GETRAWFRAMEBUFFER, 0, nullptr, sizeof info, DevicePtr<char>(readOnly)),
              0);
    // The same read-only page also fails as a DEVMODEW, because the test query has to write the
    // orientation back into it.
    EXPECT_EQ(
        ChangeDisplaySettingsEx(nullptr, DevicePtr<DEVMODEW>(readOnly), HWND{}, CDS_TEST, nullptr),
        DISP_CHANGE_BADPARAM);
    EXPECT_EQ(ReleaseDC(HWND{}, dc), 1);
    EXPECT_EQ(ReleaseDC(HWND{}, dc), 0) << "a context is released once";
    // A released context is no longer accepted by ExtEscape.
    EXPECT_LT(
        ExtEscape(dc, GETRAWFRAMEBUFFER, 0, nullptr, sizeof info, reinterpret_cast<LPSTR>(&info)),
        0);
}

// A context that is never released is dropped when its process ends. Releasing it afterwards from
// the host returns 0, and the display's context list is then empty.
TEST_F(DisplayApiTest, ScreenContextsBelongToTheirProcess) {
    HDC kept{};
    runInProcess([&] {
        kept = GetDC(HWND{});
        EXPECT_TRUE(kept);
        HDC other = GetDC(HWND{});
        EXPECT_NE(other, kept);
        EXPECT_EQ(ReleaseDC(HWND{}, other), 1);
        // kept is not released: it goes with the process.
    });
    EXPECT_EQ(ReleaseDC(HWND{}, kept), 0);
    EXPECT_EQ(dev().display().dcs().size(), 0u);
}

// Turns the raw frame buffer escape off in the device options. ExtEscape and QUERYESCSUPPORT then
// answer 0 while the panel keeps scanning out as before.
class UnansweredEscapeTest : public DisplayApiTest {
protected:
    device::DeviceOptions deviceOptions() const override {
        device::DeviceOptions options;
        options.rawFrameBufferEscape = false;
        return options;
    }
};

TEST_F(UnansweredEscapeTest, EscapeReturnsZeroAndWritesNothing) {
    EscapeResult r = rawFrameBuffer();
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.info.pFramePointer, 0xCCCCCCCCu);
    EXPECT_EQ(r.info.cxPixels, int(0xCCCCCCCC));
    EXPECT_EQ(querySupport(GETRAWFRAMEBUFFER), 0);
    // The panel works as ever.
    EXPECT_EQ(dev().display().lcd().scanOut().width, 480u);
}

class OtherGeometryTest : public DisplayApiTest {
protected:
    device::DeviceOptions deviceOptions() const override {
        device::DeviceOptions options;
        // The fields are width, height, pitch and pixel step, in the order the boot test prints
        // them. A 512-byte pitch leaves room for 240 pixels of 2 bytes, which need 480.
        options.frameBuffer = {240, 320, 512, 2};
        options.shell = false; // the panel shows the frame buffer as the test wrote it
        return options;
    }
};

TEST_F(OtherGeometryTest, EscapeAndControllerFollowTheGeometry) {
    EscapeResult r = rawFrameBuffer();
    EXPECT_GT(r.result, 0);
    EXPECT_EQ(r.info.cxPixels, 240);
    EXPECT_EQ(r.info.cyPixels, 320);
    EXPECT_EQ(r.info.cyStride, 512);
    EXPECT_EQ(r.info.cxStride, 2);
    auto s = dev().display().lcd().scanOut();
    EXPECT_EQ(s.width, 240u);
    EXPECT_EQ(s.height, 320u);
    EXPECT_EQ(s.pitch, 512u);
    // The panel shows the small frame in its top left corner.
    *DevicePtr<std::uint16_t>(r.info.pFramePointer + 319 * 512 + 239 * 2) = 0xF800;
    std::vector<std::uint16_t> panel;
    dev().display().composePanel(panel);
    EXPECT_EQ(panel[319 * 480 + 239], 0xF800);
    EXPECT_EQ(panel[639 * 480 + 479], 0);
}

TEST(DisplayGeometry, ImpossibleGeometriesAreRefusedAtBoot) {
    // Each geometry must make boot throw DeviceError and leave no booted parts behind. For
    // example, a width of 0, a pitch of 950 (below 480 * 2 = 960) and a pixel step of 0 are all
    // refused.
    const device::FrameBufferGeometry bad[] = {
        {0, 640, 960, 2},    {480, 640, 950, 2}, {480, 640, 944, 2},
        {480, 4096, 960, 2}, {480, 640, 960, 0}, {2048, 2048, 16384, 4},
    };
    for (const auto& g : bad) {
        // A fresh folder for each case keeps one failed boot from leaving files for the next.
        testing_support::TempDir dir;
        device::DeviceConfig config;
        config.folder = dir.path() / "device";
        config.rom = POCKET_TEST_ROM;
        config.options.frameBuffer = g;
        EXPECT_THROW(device::Device::boot(config), device::DeviceError)
            << g.width << "x" << g.height << " pitch " << g.pitch << " step " << g.pixelStep;
        EXPECT_EQ(device::bootedParts(), nullptr);
    }
}

TEST_F(DisplayApiTest, OrientationTestReportsAndResetSets) {
    EXPECT_EQ(currentOrientation(), long(DMDO_0));
    // DMDO_0 comes last, so the later checks start from the normal orientation.
    const DWORD all[] = {DMDO_90, DMDO_180, DMDO_270, DMDO_0};
    for (DWORD dmdo : all) {
        EXPECT_EQ(setOrientation(dmdo), DISP_CHANGE_SUCCESSFUL);
        EXPECT_EQ(currentOrientation(), long(dmdo));
    }
    // A change without CDS_UPDATEREGISTRY is not kept.
    EXPECT_EQ(setOrientation(DMDO_90), DISP_CHANGE_SUCCESSFUL);
    // The value stays 0 instead of the 90 that a kept change would store.
    EXPECT_EQ(getDword(u"System\\GDI\\ROTATION", u"Angle"), 0u);

    // DM_DISPLAYQUERYORIENTATION asks which angles are supported. The answer is a mask of the
    // three non-zero DMDO values.
    DEVMODEW query = orientationRecord(DM_DISPLAYQUERYORIENTATION);
    EXPECT_EQ(ChangeDisplaySettingsEx(nullptr, &query, HWND{}, CDS_TEST, nullptr),
              DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(query.dmDisplayOrientation, DMDO_90 | DMDO_180 | DMDO_270);
}

TEST_F(DisplayApiTest, OrientationErrorsChangeNothing) {
    // Starting from 180 means each failing call can be checked to have left the orientation
    // unchanged.
    EXPECT_EQ(setOrientation(DMDO_180), DISP_CHANGE_SUCCESSFUL);
    struct Case {
        const char* name;
        DEVMODEW mode;
        const char16_t* device;
        DWORD flags;
        LONG want;
    };
    DEVMODEW shortRecord = orientationRecord(DM_DISPLAYORIENTATION, DMDO_0);
    shortRecord.dmSize = 188;
    const Case cases[] = {
        {"angle that is not one", orientationRecord(DM_DISPLAYORIENTATION, 3), nullptr, CDS_RESET,
         DISP_CHANGE_BADMODE},
        {"no orientation field", orientationRecord(0, DMDO_0), nullptr, CDS_RESET,
         DISP_CHANGE_BADMODE},
        {"record too short", shortRecord, nullptr, CDS_RESET, DISP_CHANGE_BADPARAM},
        {"named display", orientationRecord(DM_DISPLAYORIENTATION, DMDO_0), u"DISPLAY2", CDS_RESET,
         DISP_CHANGE_BADPARAM},
        {"unknown flag", orientationRecord(DM_DISPLAYORIENTATION, DMDO_0), nullptr,
         CDS_RESET | 0x100, DISP_CHANGE_BADFLAGS},
        {"test without a field", orientationRecord(0, DMDO_0), nullptr, CDS_TEST,
         DISP_CHANGE_BADMODE},
    };
    // Each case is copied by value, because ChangeDisplaySettingsEx takes a non-const record and
    // cases is const.
    for (auto c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ChangeDisplaySettingsEx(c.device, &c.mode, HWND{}, c.flags, nullptr), c.want);
        EXPECT_EQ(currentOrientation(), long(DMDO_180));
    }
    // With no record at all, the call is refused as a bad parameter.
    EXPECT_EQ(ChangeDisplaySettingsEx(nullptr, nullptr, HWND{}, CDS_RESET, nullptr),
              DISP_CHANGE_BADPARAM);
}

TEST_F(DisplayApiTest, BootOrientationComesFromTheRegistry) {
    const struct {
        DWORD angle;
        long want;
    } cases[] = {{270, DMDO_270}, {90, DMDO_90}, {180, DMDO_180}, {45, DMDO_0}, {0, DMDO_0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        setDword(u"System\\GDI\\ROTATION", u"Angle", c.angle);
        reboot();
        EXPECT_EQ(currentOrientation(), c.want);
    }
    // CDS_UPDATEREGISTRY keeps the angle in degrees for the next boot; a soft reset reads it.
    EXPECT_EQ(setOrientation(DMDO_270, CDS_RESET | CDS_UPDATEREGISTRY), DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(getDword(u"System\\GDI\\ROTATION", u"Angle"), 270u);
    EXPECT_EQ(setOrientation(DMDO_0), DISP_CHANGE_SUCCESSFUL);
    // The soft reset reads the stored 270, even though the live orientation was set back to 0
    // without updating the registry.
    dev().kernel().softReset();
    EXPECT_EQ(currentOrientation(), long(DMDO_270));
}

TEST_F(DisplayApiTest, ScreenMetricsInTheCallersCoordinates) {
    struct Case {
        DWORD dpi;
        DWORD orientation;
        bool hiRes;
        int width, height;
    };
    // At 192 DPI, a process that is not hi-res aware sees half the panel (240 by 320). DMDO_90 and
    // DMDO_270 swap width and height. A hi-res process, or any DPI other than 192, sees panel
    // pixels.
    const Case cases[] = {
        {192, DMDO_0, false, 240, 320},
        {192, DMDO_0, true, 480, 640},
        {96, DMDO_0, false, 480, 640},
        {96, DMDO_0, true, 480, 640},
        {192, DMDO_90, false, 320, 240},
        {192, DMDO_270, true, 640, 480},
        {96, DMDO_90, false, 640, 480},
        {96, DMDO_180, true, 480, 640},
        {192, DMDO_180, false, 240, 320},
        {144, DMDO_0, false, 480, 640}, // only 192 makes the system double
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dpi << " DPI, orientation " << c.orientation
                                        << (c.hiRes ? ", hi-res" : ""));
        // The device is rebooted only when the running DPI differs from the case's, after the new
        // LogicalPixelsX has been stored.
        if (dev().display().logicalDpi() != c.dpi) {
            setDword(u"Drivers\\Display\\GPE", u"LogicalPixelsX", c.dpi);
            reboot();
        }
        ASSERT_EQ(setOrientation(c.orientation), DISP_CHANGE_SUCCESSFUL);
        EXPECT_EQ(metricsOf(c.hiRes), std::make_pair(c.width, c.height));
    }
    // The host side (pocket, the tests) counts in panel pixels.
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 480);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 640);
    // A metric index the system does not know returns 0.
    EXPECT_EQ(GetSystemMetrics(12345), 0);
}

} // namespace
