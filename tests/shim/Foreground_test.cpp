// The foreground check and its overlap rules, the SHFullScreen hook's decisions, and the
// orientation start-up forces: observed through the LCD's state.

#include <atomic>
#include <chrono>
#include <thread>

#include "device/display/Display.h"
#include "device/kernel/Kernel.h"
#include "tests/shim/ShimTest.h"

namespace {

using namespace shim_test;

constexpr DWORD kPitch = 960;

class ForegroundTest : public testing_support::DeviceTest {
protected:
    // Runs fn while another process's window is in front.
    void withOtherProcessInFront(const std::function<void()>& fn) {
        // The two flags form a handshake between this thread and the other process's body. ready
        // holds fn back until the foreign window exists. done releases the body once fn has
        // returned.
        std::atomic<bool> ready{false}, done{false};
        std::uint32_t pid = 0;
        auto body = [&] {
            makeGameWindow();
            ready = true;
            // The body stays in its wait, keeping its window in front, until done is set or
            // waitFor gives up at its 60000 limit.
            waitFor([&] { return done.load(); }, 60000);
            return 0;
        };
        // ASSERT_EQ in a void helper only returns from the helper, so a failed start skips fn
        // without ending the test.
        ASSERT_EQ(dev().kernel().startProcess(u"\\Windows\\other.exe", u"", body, pid), 0u);
        while (!ready)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        fn();
        // done must be set before the wait below, or the body would still be holding its window.
        done = true;
        std::int32_t code = 0;
        dev().kernel().waitProcess(pid, std::chrono::milliseconds(0), code);
    }
};
class BareForegroundTest : public testing_support::BareDeviceTest {};

// The popup is topmost and created with WS_EX_NOACTIVATE, so it lies over the game without
// becoming the foreground window. Passing 0 for visible creates it hidden.
HWND topmost(RECT r, DWORD visible = WS_VISIBLE) {
    return makeWindow(WS_POPUP | visible, WS_EX_TOPMOST | WS_EX_NOACTIVATE, r);
}

TEST_F(ForegroundTest, WhatCountsAsTheGameInFrontAndUncovered) {
    struct Case {
        const char* what;
        bool gameWindow; // make a full-screen window of the process, in front; else another
                         // process's window is in front
        std::function<void(HWND)> arrange; // the rest of the scene
        bool qvga;
    };
    const Case cases[] = {
        {"game in front, taskbar over its top, shell windows below", true, [](HWND) {}, true},
        {"another process's window in front", false, [](HWND) {}, false},
        {"visible child right of the left edge", true,
         [](HWND g) {
             // Starting at x 10 leaves a 10-pixel strip of the 240-wide screen uncovered by the
             // child, so the game is rejected.
             makeWindow(WS_CHILD | WS_VISIBLE, 0, {10, 0, 240, 50}, g);
         },
         false},
        {"visible child short of the right edge", true,
         [](HWND g) {
             // Ending at 239 is one pixel short of 240. The right edge must be reached exactly.
             makeWindow(WS_CHILD | WS_VISIBLE, 0, {0, 0, 239, 50}, g);
         },
         false},
        {"narrow child that is hidden", true,
         [](HWND g) {
             makeWindow(WS_CHILD, 0, {10, 0, 100, 50}, g);
         },
         true},
        {"full-width child", true,
         [](HWND g) {
             // A visible child spanning 0 to 240 is accepted wherever it sits vertically; here it
             // covers the bottom rows 280 to 320.
             makeWindow(WS_CHILD | WS_VISIBLE, 0, {0, 280, 240, 320}, g);
         },
         true},
        {"window over the game", true,
         [](HWND) {
             // Any overlap with the game's area, even 50 x 50 in the middle, counts as a cover.
             topmost({50, 50, 100, 100});
         },
         false},
        {"window touching the bottom edge", true,
         [](HWND) {
             // Rectangles are half-open: a top of 320 starts where the 320-row screen ends, so the
             // overlap is zero.
             topmost({0, 320, 240, 330});
         },
         true},
        {"window touching the right edge", true,
         [](HWND) {
             // Likewise a left of 240 starts just past the last column, so nothing is covered.
             topmost({240, 0, 250, 320});
         },
         true},
        {"invisible window over the game", true,
         [](HWND) {
             // Full-screen and topmost, but hidden (visible = 0), so it does not cover.
             topmost({0, 0, 240, 320}, 0);
         },
         true},
        {"the game's menu bar over its bottom", true,
         [](HWND g) {
             WNDCLASSW wc{};
             wc.lpfnWndProc = DefWindowProcW;
             wc.lpszClassName = u"menu_worker";
             RegisterClassW(&wc);
             HWND bar = CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE, u"menu_worker", u"",
                                        WS_POPUP | WS_VISIBLE, 0, 294, 240, 26, g, HMENU{},
                                        HINSTANCE{}, nullptr);
             ASSERT_EQ(SHFindMenuBar(g), bar);
         },
         true},
        {"another owned window over its bottom", true,
         [](HWND g) {
             // This window has the same rectangle and owner as the menu bar case, but
             // SHFindMenuBar does not name it, so it covers the game.
             makeWindow(WS_POPUP | WS_VISIBLE, WS_EX_TOPMOST | WS_EX_NOACTIVATE, {0, 294, 240, 320},
                        g);
         },
         false},
    };
    // Every case builds its scene from scratch and ends with LCDDone, so no state carries into the
    // next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto scene = [&] {
            startWithoutGapi();
            ASSERT_TRUE(g_shim.taskbarWnd);
            HWND game{};
            if (c.gameWindow)
                game = makeGameWindow();
            c.arrange(game);
            if (c.gameWindow)
                SetForegroundWindow(game);
            // Every case has some foreground window. The VGA expected in the second case therefore
            // comes from that window belonging to another process, not from there being none.
            ASSERT_TRUE(GetForegroundWindow());
            LCDCheckForeground();
            EXPECT_EQ(lcdIsQvga(kPitch), c.qvga);
            EXPECT_EQ(lcdIsVga(kPitch), !c.qvga);
            LCDDone();
        };
        // The foreign-window case has to run its scene inside withOtherProcessInFront, so that the
        // other process's window exists for the whole check.
        if (c.gameWindow)
            runInProcess(scene);
        else
            withOtherProcessInFront([&] { runInProcess(scene); });
    }
}

TEST_F(ForegroundTest, AKnownGameWindowStaysKnownWhileCovered) {
    runInProcess([&] {
        startWithoutGapi();
        HWND game = makeGameWindow();
        LCDCheckForeground();
        EXPECT_TRUE(lcdIsQvga(kPitch));
        // Known now: a narrow child added later does not matter, a cover does.
        makeWindow(WS_CHILD | WS_VISIBLE, 0, {10, 10, 20, 20}, game);
        HWND cover = topmost({0, 100, 240, 200});
        LCDCheckForeground();
        EXPECT_TRUE(lcdIsVga(kPitch));
        DestroyWindow(cover);
        LCDCheckForeground();
        EXPECT_TRUE(lcdIsQvga(kPitch));
        LCDDone();
    });
}

// This is the counterpart of the test above: a window that is covered on the first pass is not
// remembered, so the later child rejects it even after the cover is gone.
TEST_F(ForegroundTest, AGameWindowFoundCoveredIsForgotten) {
    runInProcess([&] {
        startWithoutGapi();
        HWND game = makeGameWindow();
        HWND cover = topmost({0, 100, 240, 200});
        SetForegroundWindow(game);
        LCDCheckForeground();
        EXPECT_TRUE(lcdIsVga(kPitch));
        // The next pass searches afresh, so the narrow child now keeps the window out.
        makeWindow(WS_CHILD | WS_VISIBLE, 0, {10, 10, 20, 20}, game);
        DestroyWindow(cover);
        LCDCheckForeground();
        EXPECT_TRUE(lcdIsVga(kPitch));
        LCDDone();
    });
}

// With no foreground window, the check ends in VGA and qvgaActive stays 0.
TEST_F(BareForegroundTest, NoForegroundWindowAtAllIsCovered) {
    runInProcess([&] {
        startWithoutGapi();
        ASSERT_FALSE(GetForegroundWindow());
        LCDCheckForeground();
        EXPECT_TRUE(lcdIsVga(kPitch));
        EXPECT_EQ(g_shim.qvgaActive, 0u);
        LCDDone();
    });
}

TEST_F(BareForegroundTest, FullScreenRequestsNamingAnotherWindowLeaveQvga) {
    struct Step {
        int window; // 0: null, 1: the first window named, 2: another one
        bool qvga;
        BOOL result; // what the real SHFullScreen answered
    };
    // Trace: a null window gives FALSE and VGA. Window 1 gives QVGA, and repeating it keeps QVGA.
    // Window 2 drops to VGA even though the real call answered TRUE. Window 1 again restores QVGA,
    // and a final null goes back to VGA.
    const Step steps[] = {
        {0, false, FALSE}, // a null first request decides nothing
        {1, true, TRUE},   {1, true, TRUE}, {2, false, TRUE}, {1, true, TRUE}, {0, false, FALSE},
    };
    runInProcess([&] {
        startWithoutGapi();
        // Index 0 is null, 1 is the game window, and 2 is a hidden 10 x 10 popup of the same
        // process.
        HWND windows[3] = {HWND{}, makeGameWindow(), makeWindow(WS_POPUP, 0, {0, 0, 10, 10})};
        int i = 0;
        for (const Step& s : steps) {
            SCOPED_TRACE(i++);
            // The hook's return value is expected to equal what the real SHFullScreen answered,
            // step by step.
            EXPECT_EQ(LCDFullScreenHook(windows[s.window], SHFS_HIDETASKBAR), s.result);
            EXPECT_EQ(lcdIsQvga(kPitch), s.qvga);
        }
        LCDDone();
    });
}

TEST_F(BareForegroundTest, PortraitIsForcedAndTheTurnedScreenMeasuredAgain) {
    // Only the orientation field is set, and CDS_RESET is passed, so each call turns the display
    // without touching anything else.
    auto turn = [](DWORD dmdo) {
        DEVMODEW dm{};
        dm.dmSize = sizeof dm;
        dm.dmFields = DM_DISPLAYORIENTATION;
        dm.dmDisplayOrientation = dmdo;
        return ChangeDisplaySettingsEx(nullptr, &dm, HWND{}, CDS_RESET, nullptr);
    };
    runInProcess([&] {
        ASSERT_EQ(turn(DMDO_90), DISP_CHANGE_SUCCESSFUL);
        // After turning by 90 the screen reads 320 wide, not the portrait 240.
        ASSERT_EQ(GetSystemMetrics(SM_CXSCREEN), 320);
        startWithoutGapi(); // reads the turned size, as start-up does before it turns
        LCDForcePortrait();
        EXPECT_EQ(dev().display().orientation(), DMDO_0);
        // A child as wide as the portrait screen passes the child-window test.
        HWND game = makeGameWindow();
        // The child reaches x 240. If the 320 read before forcing portrait were still in use, it
        // would fall short of the right edge and the check would end in VGA.
        makeWindow(WS_CHILD | WS_VISIBLE, 0, {0, 0, 240, 20}, game);
        LCDCheckForeground();
        EXPECT_TRUE(lcdIsQvga(kPitch));
        LCDDone();
        // LCDDone gives back the orientation that LCDForcePortrait replaced.
        EXPECT_EQ(dev().display().orientation(), DMDO_90);
    });
    runInProcess([&] {
        // Already in portrait, so LCDForcePortrait changes nothing. The 180 set afterwards by
        // someone else must survive LCDDone rather than be turned back to 0.
        ASSERT_EQ(turn(DMDO_0), DISP_CHANGE_SUCCESSFUL);
        startWithoutGapi();
        LCDForcePortrait();
        // Nothing was turned, so nothing is turned back.
        ASSERT_EQ(turn(DMDO_180), DISP_CHANGE_SUCCESSFUL);
        LCDDone();
        EXPECT_EQ(dev().display().orientation(), DMDO_180);
    });
}

} // namespace
