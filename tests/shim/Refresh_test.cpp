// The watcher's partial refresh and its power cases.

#include "device/display/PowerManager.h"
#include "tests/shim/ShimTest.h"

namespace {

using namespace shim_test;

constexpr DWORD kPitch = 960;

class RefreshTest : public testing_support::BareDeviceTest {};

// The back buffer as it should be after a refresh of back-buffer lines [first, end) from the
// VGA image `vga`.
std::vector<std::uint16_t> refreshed(std::vector<std::uint16_t> back,
                                     const std::vector<std::uint16_t>& vga, int first, int end) {
    // Back-buffer pixel (i, k) takes VGA pixel (2i, 2k). Lines outside [first, end) keep their old
    // values, and first == end means no change.
    for (int k = first; k < end; ++k)
        for (int i = 0; i < 240; ++i)
            back[k * 240 + i] = vga[2 * k * 480 + 2 * i];
    return back;
}

TEST_F(RefreshTest, FullWidthChildrenClearOfTheMiddleAreCarriedOver) {
    struct Case {
        const char* what;
        RECT child; // in the game's 240 x 320 coordinates
        bool visible;
        int first, end; // back-buffer lines refreshed
    };
    const Case cases[] = {
        {"top 0 to 20: VGA lines 0, 2, ..., 38", {0, 0, 240, 20}, true, 0, 20},
        {"wholly below the middle", {0, 200, 240, 230}, true, 200, 230},
        {"straddling the middle", {0, 150, 240, 170}, true, 0, 0},
        {"bottom on the middle line", {0, 100, 240, 160}, true, 0, 0},
        {"top on the middle line", {0, 160, 240, 200}, true, 0, 0},
        {"reaching above the screen", {0, -20, 240, 10}, true, 0, 10},
        {"reaching below the screen", {0, 300, 240, 340}, true, 300, 320},
        {"wholly below the screen", {0, 330, 240, 400}, true, 0, 0},
        {"not from the left edge", {1, 0, 240, 20}, true, 0, 0},
        {"short of the right edge", {0, 0, 239, 20}, true, 0, 0},
        {"hidden", {0, 0, 240, 20}, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        runInProcess([&] {
            startWithoutGapi();
            HWND game = makeGameWindow();
            const RECT& r = c.child;
            makeWindow(WS_CHILD | (c.visible ? WS_VISIBLE : 0), 0, r, game);
            g_shim.gameWnd = game;
            LCDSetQVGA();
            fillVga(kPitch, 11);
            const auto vga = vgaImage(kPitch);
            const auto back = backImage(kPitch);
            LCDPartialRefresh();
            EXPECT_EQ(backImage(kPitch), refreshed(back, vga, c.first, c.end));
            // Returns the controller to VGA before the next case resets the shim's state.
            LCDDone();
        });
    }
}

TEST_F(RefreshTest, EightRefreshesFollowEachSwitchToQvgaAndNoneInVga) {
    runInProcess([&] {
        startWithoutGapi();
        HWND game = makeGameWindow();
        makeWindow(WS_CHILD | WS_VISIBLE, 0, {0, 0, 240, 20}, game);
        g_shim.gameWnd = game;
        // A fresh seed on each call makes any copy show up as a change in the back buffer.
        auto refreshes = [&](std::uint32_t seed) {
            fillVga(kPitch, seed);
            const auto back = backImage(kPitch);
            LCDPartialRefresh();
            return backImage(kPitch) != back;
        };
        // No refresh happens in VGA, even with a full-width child.
        EXPECT_FALSE(refreshes(1)); // VGA
        LCDSetQVGA();
        for (std::uint32_t i = 0; i < 8; ++i)
            EXPECT_TRUE(refreshes(2 + i)) << i;
        // The ninth call finds the count spent.
        EXPECT_FALSE(refreshes(20));
        LCDSetVGA();
        // A new switch rearms the count, whatever was left of it.
        LCDSetQVGA();
        EXPECT_TRUE(refreshes(21));
        LCDSetVGA();
        // Back in VGA nothing is copied, even with seven refreshes left.
        EXPECT_FALSE(refreshes(22));
        LCDDone();
    });
}

// The power cases, with the watcher running and the game in front.
class PowerTest : public testing_support::BareDeviceTest {
protected:
    // A write end of the shim's power queue, to send notifications of our own.
    static HANDLE writer() {
        // Up to 8 messages of at most 32 bytes; bReadAccess FALSE opens the write end.
        MSGQUEUEOPTIONS options{sizeof(MSGQUEUEOPTIONS), 0, 8, 32, FALSE};
        return OpenMsgQueue(GetCurrentProcess(), g_shim.powerQueue, &options);
    }
    static void send(HANDLE queue, DWORD state) {
        // A transition to the given state, with a payload length of 4 bytes.
        POWER_BROADCAST b{PBT_TRANSITION, state, 4, {0, 0}};
        ASSERT_TRUE(WriteMsgQueue(queue, &b, sizeof b, 0, 0));
    }
    // VGA line 0 holds a new picture; true once back-buffer line 0 shows it.
    static void paintLineZero(std::uint32_t seed) {
        for (std::uint32_t x = 0; x < 480; ++x)
            *DevicePtr<std::uint16_t>(vgaPixel(kPitch, x, 0)) = pattern(x, 0, seed);
    }
    static bool lineZeroRefilled(std::uint32_t seed) {
        for (std::uint32_t i = 0; i < 240; ++i)
            if (*DevicePtr<std::uint16_t>(backPixel(kPitch, i, 0)) != pattern(2 * i, 0, seed))
                return false;
        return true;
    }
};

TEST_F(PowerTest, SuspendThenOnReprogramsAndRefills) {
    runInProcess([&] {
        startWithoutGapi();
        makeGameWindow();
        startWatcher();
        // The watcher switches to QVGA on its own once the game window is in front.
        ASSERT_TRUE(waitFor([] { return lcdIsQvga(kPitch); }));
        paintLineZero(1);
        ASSERT_TRUE(dev().power().suspend());
        ASSERT_TRUE(dev().power().resume());
        EXPECT_TRUE(waitFor([] { return lcdIsQvga(kPitch) && lineZeroRefilled(1); }));
        LCDDone();
        EXPECT_TRUE(lcdIsVga(kPitch));
    });
}

TEST_F(PowerTest, OnAfterOnDoesNothing) {
    runInProcess([&] {
        startWithoutGapi();
        makeGameWindow();
        startWatcher();
        ASSERT_TRUE(waitFor([] { return lcdIsQvga(kPitch); }));
        HANDLE queue = writer();
        ASSERT_TRUE(queue);
        paintLineZero(2);
        send(queue, POWER_STATE_ON);
        send(queue, POWER_STATE_ON | 0x0000FFFF); // the low bits are no state
        Sleep(300);
        EXPECT_FALSE(lineZeroRefilled(2));
        // A state in between, and On counts again.
        send(queue, POWER_STATE_IDLE);
        send(queue, POWER_STATE_ON);
        EXPECT_TRUE(waitFor([] { return lineZeroRefilled(2); }));
        CloseMsgQueue(queue);
        LCDDone();
    });
}

TEST_F(PowerTest, ResumeInVgaDoesNothing) {
    runInProcess([&] {
        startWithoutGapi();
        startWatcher(); // no game window: VGA stays
        Sleep(200);
        ASSERT_TRUE(lcdIsVga(kPitch));
        paintLineZero(3);
        const auto back = backImage(kPitch);
        ASSERT_TRUE(dev().power().suspend());
        ASSERT_TRUE(dev().power().resume());
        Sleep(300);
        EXPECT_TRUE(lcdIsVga(kPitch));
        // Without QVGA, resume neither reprograms nor refills: the registers and the back buffer
        // are as before.
        EXPECT_EQ(backImage(kPitch), back);
        LCDDone();
    });
}

TEST_F(PowerTest, OtherMessagesAreDrainedAndIgnored) {
    runInProcess([&] {
        startWithoutGapi();
        makeGameWindow();
        startWatcher();
        ASSERT_TRUE(waitFor([] { return lcdIsQvga(kPitch); }));
        HANDLE queue = writer();
        ASSERT_TRUE(queue);
        paintLineZero(4);
        BYTE longer[24] = {1, 0, 0, 0, 0, 0, 2, 0}; // PBT_TRANSITION to Off, but 24 bytes
        // The watcher must read and discard this message and the PBT_RESUME below rather than act
        // on them.
        ASSERT_TRUE(WriteMsgQueue(queue, longer, sizeof longer, 0, 0));
        POWER_BROADCAST resume{PBT_RESUME, POWER_STATE_SUSPEND, 4, {0, 0}};
        ASSERT_TRUE(WriteMsgQueue(queue, &resume, sizeof resume, 0, 0));
        send(queue, POWER_STATE_ON);
        Sleep(300);
        EXPECT_FALSE(lineZeroRefilled(4)); // still On as far as the watcher knows
        // Nothing stays stuck in the queue: the next transitions are seen.
        send(queue, POWER_STATE_SUSPEND);
        send(queue, POWER_STATE_ON);
        EXPECT_TRUE(waitFor([] { return lineZeroRefilled(4); }));
        CloseMsgQueue(queue);
        LCDDone();
    });
}

} // namespace
