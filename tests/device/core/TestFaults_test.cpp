// The devices' test options: each one reaches the failure it names, and only that one.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "device/core/DeviceOptions.h"
#include "device/display/Display.h"
#include "device/gapi/GxRuntime.h"
#include "device/kernel/Kernel.h"
#include "platform/gx.h"
#include "platform/win32.h"
#include "tests/support/DeviceTest.h"

namespace {

using Clock = std::chrono::steady_clock;

// Does nothing, so whether CreateThread succeeds depends only on the fault option.
DWORD threadBody(LPVOID) {
    return 0;
}

// The fields in order are the structure size, no flags, at most 8 messages, 32 bytes per message,
// and read access.
MSGQUEUEOPTIONS queueOptions() {
    return {sizeof(MSGQUEUEOPTIONS), 0, 8, 32, TRUE};
}

// Asks only for orientation DMDO_0, so the flags alone decide whether this is a test or a reset.
// The LONG result carries the reason, which is why these cases do not expect a last error.
LONG changeDisplay(DWORD flags) {
    DEVMODEW mode{};
    mode.dmSize = sizeof mode;
    mode.dmFields = DM_DISPLAYORIENTATION;
    mode.dmDisplayOrientation = DMDO_0;
    return ChangeDisplaySettingsEx(nullptr, &mode, HWND{}, flags, nullptr);
}

// Each call: true when it succeeded. Handles are left to the process's end.
struct FailingCase {
    const char* name;
    std::function<bool()> call;
    bool setsLastError = true; // false: the result itself says why
    const char* needs = "";    // another call this one makes first
};

// RequestPowerNotifications creates its own queue first. When CreateMsgQueue is the failing call,
// the queue is null and this call reports failure too, as its needs field records.
const FailingCase kCalls[] = {
    {"CreateEventW", [] { return bool(CreateEventW(nullptr, TRUE, FALSE, nullptr)); }},
    {"CreateMsgQueue",
     [] {
         auto options = queueOptions();
         return bool(CreateMsgQueue(nullptr, &options));
     }},
    {"RequestPowerNotifications",
     [] {
         auto options = queueOptions();
         HANDLE queue = CreateMsgQueue(nullptr, &options);
         return queue && bool(RequestPowerNotifications(queue, PBT_TRANSITION));
     },
     true, "CreateMsgQueue"},
    {"ChangeDisplaySettingsEx.query",
     [] { return changeDisplay(CDS_TEST) == DISP_CHANGE_SUCCESSFUL; }, false},
    {"ChangeDisplaySettingsEx.change",
     [] { return changeDisplay(CDS_RESET) == DISP_CHANGE_SUCCESSFUL; }, false},
    {"CreateThread",
     [] { return bool(CreateThread(nullptr, 0, &threadBody, nullptr, 0, nullptr)); }},
};

// The parameter is one call name. The options turn the shell off and list that name as the only
// failing call.
class FailingCallTest : public testing_support::DeviceTest,
                        public ::testing::WithParamInterface<const char*> {
protected:
    device::DeviceOptions deviceOptions() const override {
        device::DeviceOptions options;
        options.shell = false;
        options.faults.failingCalls = {GetParam()};
        return options;
    }
};

// A call should succeed unless it is the named call or the call it needs is named. With
// CreateMsgQueue named, for example, CreateMsgQueue and RequestPowerNotifications both expect
// false, and the rest expect true.
TEST_P(FailingCallTest, OnlyTheNamedCallFails) {
    runInProcess([&] {
        for (const auto& c : kCalls) {
            bool named = std::string(c.name) == GetParam();
            // The last error is cleared first, so a nonzero value afterwards can only come from
            // this call.
            SetLastError(0);
            EXPECT_EQ(c.call(), !named && std::string(c.needs) != GetParam()) << c.name;
            if (named && c.setsLastError) {
                EXPECT_NE(GetLastError(), 0u) << c.name << " fails with a reason";
            }
        }
    });
}

// Test names may hold only letters, digits and underscores, so the dot in the
// ChangeDisplaySettingsEx names becomes an underscore.
INSTANTIATE_TEST_SUITE_P(Calls, FailingCallTest,
                         ::testing::Values("CreateEventW", "CreateMsgQueue",
                                           "RequestPowerNotifications",
                                           "ChangeDisplaySettingsEx.query",
                                           "ChangeDisplaySettingsEx.change", "CreateThread"),
                         [](const auto& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '.', '_');
                             return name;
                         });

// deviceOptions starts from the bare device's options and adds the faults member.
class HiddenTest : public testing_support::BareDeviceTest {
protected:
    device::DeviceOptions deviceOptions() const override {
        auto options = BareDeviceTest::deviceOptions();
        options.faults = faults;
        return options;
    }
    // Boots again with the faults that set makes.
    void bootWith(const std::function<void(device::TestFaults&)>& set) {
        // The faults are reset and filled before the reboot, because the TearDown and SetUp that
        // follow must see them for the new boot to use them.
        faults = {};
        set(faults);
        TearDown();
        SetUp();
    }
    device::TestFaults faults;
};

TEST_F(HiddenTest, HiddenShellLeavesTheSlotEmpty) {
    // The module is hidden under its upper-case name yet the lower-case load fails, so the match
    // ignores case. gx.dll still loads, but its shell slot stays 0, and GXOpenDisplay and
    // GXCloseDisplay still return 1.
    bootWith([](auto& f) { f.hiddenModules = {u"AYGSHELL.DLL"}; });
    runInProcess([&] {
        EXPECT_FALSE(LoadLibraryW(u"aygshell.dll"));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND));
        ASSERT_TRUE(LoadLibraryW(u"gx.dll"));
        auto image = dev().gapi().imageOf(GetCurrentProcessId());
        ASSERT_TRUE(image);
        EXPECT_EQ(*DevicePtr<DEVADDR>(image->slot), 0u);
        EXPECT_EQ(GXOpenDisplay(HWND(1u), GX_FULLSCREEN), 1) << "nothing to call is no failure";
        EXPECT_EQ(GXCloseDisplay(), 1);
    });
}

TEST_F(HiddenTest, HiddenRuntimeIsNotFound) {
    // With the runtime hidden, both its load and GXOpenDisplay fail, while the shell library is
    // unaffected.
    bootWith([](auto& f) { f.hiddenModules = {u"gx.dll"}; });
    runInProcess([&] {
        EXPECT_FALSE(LoadLibraryW(u"gx.dll"));
        EXPECT_EQ(GXOpenDisplay(HWND(1u), GX_FULLSCREEN), 0);
        EXPECT_TRUE(LoadLibraryW(u"aygshell.dll"));
    });
}

TEST_F(HiddenTest, HiddenExportIsNotFoundAndTheOthersAre) {
    // Only the listed export vanishes. Asking for it gives 0 with ERROR_PROC_NOT_FOUND, another
    // export of the same module is still found, and gx's slot is still 0.
    bootWith([](auto& f) { f.hiddenExports = {"SHFullScreen"}; });
    runInProcess([&] {
        HMODULE shell = LoadLibraryW(u"aygshell.dll");
        ASSERT_TRUE(shell);
        EXPECT_EQ(GetProcAddressW(shell, u"SHFullScreen"), 0u);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_PROC_NOT_FOUND));
        EXPECT_NE(GetProcAddressW(shell, u"SHFindMenuBar"), 0u);
        ASSERT_TRUE(LoadLibraryW(u"gx.dll"));
        auto image = dev().gapi().imageOf(GetCurrentProcessId());
        ASSERT_TRUE(image);
        EXPECT_EQ(*DevicePtr<DEVADDR>(image->slot), 0u);
    });
}

TEST_F(HiddenTest, EscapeReportsTheGivenRecordAndTheRomDriverRefusesANarrowPitch) {
    // The record reads: 565 format, 16 bits per pixel, the device's frame address, a 2-byte pixel
    // step, 900-byte lines, and 480 x 640 pixels.
    const RawFrameBufferInfo narrow{FORMAT_565, 16, dev().display().frameAddress(), 2, 900,
                                    480,        640};
    bootWith([&](auto& f) { f.escapeRecord = narrow; });
    runInProcess([&] {
        HDC dc = GetDC(HWND{});
        RawFrameBufferInfo info{};
        ASSERT_GT(ExtEscape(dc, GETRAWFRAMEBUFFER, 0, nullptr, sizeof info,
                            reinterpret_cast<LPSTR>(&info)),
                  0);
        ReleaseDC(HWND{}, dc);
        EXPECT_EQ(std::memcmp(&info, &narrow, sizeof info), 0);

        // Lines of 900 bytes cannot hold 480 doubled pixels: the driver presents nothing.
        ASSERT_EQ(GXOpenDisplay(HWND(1u), GX_FULLSCREEN), 1);
        auto* fb = DevicePtr<std::uint8_t>(narrow.pFramePointer);
        // The whole 960 x 640 byte area is filled with a known byte. Drawing zeros must leave its
        // first and last bytes as they were.
        std::memset(fb, 0x5A, 960 * 640);
        std::memset(GXBeginDraw(), 0, 480 * 320);
        GXEndDraw();
        EXPECT_EQ(fb[0], 0x5A);
        EXPECT_EQ(fb[960 * 640 - 1], 0x5A);
        GXCloseDisplay();
    });
}

// Returns TRUE so the enumeration goes on; no count is kept.
BOOL countWindow(HWND, LPARAM) {
    return TRUE;
}

// The window calls that can be made to stall, each made once.
struct StallCase {
    const char* name;
    void (*call)();
};

// Each call's result is discarded; only the time it takes matters.
const StallCase kStalls[] = {
    {"GetForegroundWindow", [] { GetForegroundWindow(); }},
    {"EnumWindows", [] { EnumWindows(&countWindow, 0); }},
    {"GetWindow", [] { GetWindow(HWND(1u), GW_HWNDNEXT); }},
    {"IsWindow", [] { IsWindow(HWND(1u)); }},
};

class StallTest : public testing_support::BareDeviceTest,
                  public ::testing::WithParamInterface<StallCase> {
protected:
    device::DeviceOptions deviceOptions() const override {
        auto options = BareDeviceTest::deviceOptions();
        options.faults.stallCall = GetParam().name;
        options.faults.stallMilliseconds = stallMs;
        return options;
    }
    // Read by deviceOptions at each boot, so a change takes effect only after TearDown and SetUp.
    unsigned stallMs = 400;
};

// Set only once a stalled call has returned. The stop test expects it to stay false.
std::atomic<bool> g_stalledCallReturned{false};

// The call arrives as a function pointer passed through the thread parameter.
DWORD callStalled(LPVOID call) {
    reinterpret_cast<void (*)()>(call)();
    g_stalledCallReturned = true;
    return 0;
}

// All four calls on the primary thread must finish together in under stallMs. The parameterised
// call on a new thread must take at least stallMs.
TEST_P(StallTest, OnlySecondaryThreadsStall) {
    runInProcess([&] {
        // The primary thread and the other calls go at once; a secondary thread waits.
        auto start = Clock::now();
        for (const auto& c : kStalls)
            c.call();
        auto primary = Clock::now() - start;
        start = Clock::now();
        HANDLE thread = CreateThread(nullptr, 0, &callStalled,
                                     reinterpret_cast<LPVOID>(GetParam().call), 0, nullptr);
        ASSERT_TRUE(thread);
        EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
        auto secondary = Clock::now() - start;
        EXPECT_GE(secondary, std::chrono::milliseconds(stallMs));
        EXPECT_LT(primary, std::chrono::milliseconds(stallMs));
        CloseHandle(thread);
    });
}

INSTANTIATE_TEST_SUITE_P(Calls, StallTest, ::testing::ValuesIn(kStalls),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(StallTest, StoppedProcessEndsDuringTheStall) {
    // 600000 ms is ten minutes, so the stall cannot end on its own during the test. The reboot
    // applies the new value.
    stallMs = 600000;
    TearDown();
    SetUp();
    g_stalledCallReturned = false;
    std::uint32_t pid = 0;
    ASSERT_EQ(dev().kernel().startProcess(
                  u"\\Windows\\stall.exe", u"",
                  [call = GetParam().call] {
                      CreateThread(nullptr, 0, &callStalled, reinterpret_cast<LPVOID>(call), 0,
                                   nullptr);
                      Sleep(INFINITE);
                      return 0;
                  },
                  pid),
              0u);
    // Gives the new thread time to enter the stalled call before the stop.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    auto start = Clock::now();
    dev().kernel().stopProcess(pid);
    std::int32_t code = 0;
    EXPECT_EQ(dev().kernel().waitProcess(pid, std::chrono::seconds(30), code),
              device::ProcessWait::Exited);
    // The process must end within the kernel's stop grace period, well before the stall would end.
    EXPECT_LT(Clock::now() - start, device::Kernel::kStopGrace);
    EXPECT_FALSE(g_stalledCallReturned) << "the stall ended by the stop, not by returning";
}

} // namespace
