// "GAPI Demo" as a device process: it draws while in front, stops while another window is,
// C closes the display and keeps the window, ESC or a tap on the bottom-right corner ends it
// with 0, a display that cannot be opened ends it with 1.

#include <chrono>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "device/files/FileSystem.h"
#include "device/gapi/GxRuntime.h"
#include "device/kernel/Kernel.h"
#include "device/system/Device.h"
#include "device/window/Automation.h"
#include "platform/win32.h"
#include "tests/support/DeviceTest.h"
#include "tests/support/Wait.h"

namespace {

using namespace std::chrono_literals;
using testing_support::pollUntil;

// Starts gapidemo.exe directly on a bare device and watches its display through the GAPI runtime's
// state for that process.
class GapiDemoProcessTest : public testing_support::BareDeviceTest {
protected:
    device::Automation automation() { return device::Automation(dev().windows()); }

    void start() {
        ASSERT_EQ(dev().kernel().startProcess(u"\\Windows\\gapidemo.exe", u"", m_pid), 0u);
        // Three frames show the demo is drawing before its window is looked up.
        ASSERT_TRUE(pollUntil([&] { return frames() >= 3; })) << "the demo draws";
        m_window = FindWindowW(u"GapiDemo", u"GAPI Demo");
        ASSERT_TRUE(m_window);
    }

    // 0 while the process has no display state.
    std::uint64_t frames() {
        auto state = dev().gapi().displayOf(m_pid);
        return state ? state->frames : 0;
    }
    bool open() {
        auto state = dev().gapi().displayOf(m_pid);
        return state && state->open;
    }

    // Waits up to ten seconds for the process to exit and returns its code.
    std::int32_t exitCode() {
        std::int32_t code = -1;
        EXPECT_EQ(dev().kernel().waitProcess(m_pid, 10s, code), device::ProcessWait::Exited);
        return code;
    }

    std::uint32_t m_pid = 0;
    HWND m_window;
};

TEST_F(GapiDemoProcessTest, DrawsOnlyWhileInFront) {
    start();
    // Another program's window takes the foreground for a while.
    runInProcess([&] {
        // A plain popup in another process takes the foreground; while it is there, the demo must
        // report itself suspended and its frame count must stay still for 300 ms.
        WNDCLASSW wc{};
        wc.lpfnWndProc = &DefWindowProcW;
        wc.lpszClassName = u"Cover";
        RegisterClassW(&wc);
        HWND cover = CreateWindowExW(0, u"Cover", u"Cover", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100,
                                     HWND{}, HMENU{}, HINSTANCE{}, nullptr);
        ASSERT_TRUE(cover);
        SetForegroundWindow(cover);
        EXPECT_TRUE(pollUntil([&] { return dev().gapi().displayOf(m_pid)->suspended; }));
        std::uint64_t before = frames();
        Sleep(300);
        EXPECT_EQ(frames(), before) << "no frame while covered";
        DestroyWindow(cover);
    });
    SetForegroundWindow(m_window);
    // Going more than two frames past the count on return shows that drawing has resumed, not
    // merely that one last frame finished.
    std::uint64_t back = frames();
    EXPECT_TRUE(pollUntil([&] { return frames() > back + 2; })) << "frames again in front";
    EXPECT_FALSE(dev().gapi().displayOf(m_pid)->suspended);
    automation().key(VK_ESCAPE, 0x1B);
    EXPECT_EQ(exitCode(), 0);
}

TEST_F(GapiDemoProcessTest, KeyCClosesTheDisplayAndKeepsTheWindow) {
    start();
    automation().key('C', u'c');
    // After C the display closes while the process keeps running; 200 ms without a new frame
    // confirms it.
    ASSERT_TRUE(pollUntil([&] { return !open(); }));
    std::uint64_t last = frames();
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(frames(), last);
    EXPECT_TRUE(IsWindow(m_window));
    automation().key(VK_ESCAPE, 0x1B);
    EXPECT_EQ(exitCode(), 0);
}

TEST_F(GapiDemoProcessTest, TapOnTheBottomRightCornerEndsIt) {
    start();
    // (478, 638) lies two pixels inside the bottom-right corner of the 480 by 640 panel.
    automation().tap(POINT{478, 638});
    EXPECT_EQ(exitCode(), 0);
}

TEST_F(GapiDemoProcessTest, NoDisplayDriverEndsItWithOne) {
    // A two-byte file in place of the display driver leaves the demo unable to open the display,
    // so it ends with 1.
    ASSERT_EQ(dev().files().writeFile(u"\\Windows\\gxdma.dll", {'n', 'o'}), 0u);
    ASSERT_EQ(dev().kernel().startProcess(u"\\Windows\\gapidemo.exe", u"", m_pid), 0u);
    EXPECT_EQ(exitCode(), 1);
}

} // namespace
