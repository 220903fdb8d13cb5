// Shut-down: the game's last frame, the watcher's end, and the hook, the watcher and shut-down
// all at once in random orders.

#include <chrono>
#include <random>

#include "tests/shim/ShimTest.h"

namespace {

using namespace shim_test;

constexpr DWORD kPitch = 960;

class ShutdownTest : public testing_support::BareDeviceTest {};

std::vector<std::uint16_t> doubled(const std::vector<std::uint16_t>& back) {
    std::vector<std::uint16_t> out(480 * 640);
    for (std::uint32_t y = 0; y < 640; ++y)
        for (std::uint32_t x = 0; x < 480; ++x)
            out[y * 480 + x] = back[(y / 2) * 240 + x / 2];
    return out;
}

TEST_F(ShutdownTest, TheLastFrameIsExpandedOnlyWhileTheGameWindowShows) {
    enum class Game { Visible, Hidden, Destroyed };
    for (Game g : {Game::Visible, Game::Hidden, Game::Destroyed}) {
        SCOPED_TRACE(int(g));
        runInProcess([&] {
            startWithoutGapi();
            HWND game = makeGameWindow();
            LCDCheckForeground();
            ASSERT_TRUE(lcdIsQvga(kPitch));
            fillVga(kPitch, 1);
            fillBack(kPitch, 2); // the game's last frame
            const auto back = backImage(kPitch);
            const auto vga = vgaImage(kPitch);
            if (g == Game::Hidden)
                ShowWindow(game, SW_HIDE);
            if (g == Game::Destroyed)
                DestroyWindow(game);
            LCDDone();
            EXPECT_TRUE(lcdIsVga(kPitch));
            if (g != Game::Visible) {
                EXPECT_EQ(vgaImage(kPitch), vga);
                return;
            }
            EXPECT_EQ(vgaImage(kPitch), doubled(back));
            std::vector<std::uint16_t> panel;
            dev().display().composePanel(panel);
            EXPECT_EQ(panel, doubled(back));
        });
    }
}

TEST_F(ShutdownTest, NoThreadChangesTheLcdOnceShutDownHasBegun) {
    runInProcess([&] {
        startWithoutGapi();
        HWND game = makeGameWindow();
        startWatcher();
        ASSERT_TRUE(waitFor([] { return lcdIsQvga(kPitch); }));
        LCDDone();
        EXPECT_TRUE(lcdIsVga(kPitch));
        // The game is still in front: a watcher still running, or a late full-screen request,
        // would bring QVGA back.
        EXPECT_TRUE(LCDFullScreenHook(game, SHFS_HIDETASKBAR));
        Sleep(300);
        EXPECT_TRUE(lcdIsVga(kPitch));
    });
}

// --- Everything at once ---

struct StressScene {
    HWND game, other;
    HANDLE queue; // write end of the power queue
    std::uint32_t seed;
};

DWORD hookThread(LPVOID p) {
    auto& s = *static_cast<StressScene*>(p);
    std::mt19937 rng(s.seed * 3 + 1);
    const HWND windows[] = {s.game, s.other, HWND{}};
    for (int i = int(rng() % 12); i > 0; --i)
        LCDFullScreenHook(windows[rng() % 3], SHFS_HIDETASKBAR);
    return 0;
}

DWORD passThread(LPVOID p) {
    auto& s = *static_cast<StressScene*>(p);
    std::mt19937 rng(s.seed * 3 + 2);
    for (int i = int(rng() % 6); i > 0; --i) {
        if (rng() % 2)
            LCDCheckForeground();
        else
            LCDPartialRefresh();
    }
    return 0;
}

DWORD powerThread(LPVOID p) {
    auto& s = *static_cast<StressScene*>(p);
    std::mt19937 rng(s.seed * 3 + 3);
    for (int i = int(rng() % 6); i > 0; --i) {
        POWER_BROADCAST b{PBT_TRANSITION, rng() % 2 ? POWER_STATE_ON : POWER_STATE_SUSPEND, 4, {}};
        WriteMsgQueue(s.queue, &b, sizeof b, 0, 0); // a full queue drops it, as the device does
    }
    return 0;
}

TEST_F(ShutdownTest, HookWatcherAndShutDownInRandomOrders) {
    using Clock = std::chrono::steady_clock;
    const auto budget = std::chrono::seconds(40);
    const auto start = Clock::now();
    int rounds = 0;
    runInProcess([&] {
        // Kept loaded throughout, so that late hook calls always have somewhere to forward to.
        HMODULE aygshell = LoadLibraryW(u"aygshell.dll");
        HWND game = makeGameWindow();
        HWND other = makeWindow(WS_POPUP, WS_EX_TOPMOST | WS_EX_NOACTIVATE, {20, 20, 120, 120});
        // A full-width child, so that partial refreshes have lines to copy.
        makeWindow(WS_CHILD | WS_VISIBLE, 0, {0, 0, 240, 20}, game);
        for (std::uint32_t seed = 0; seed < 3000 && Clock::now() - start < budget; ++seed) {
            SCOPED_TRACE(seed);
            startWithoutGapi();
            startWatcher();
            MSGQUEUEOPTIONS options{sizeof(MSGQUEUEOPTIONS), 0, 8, 32, FALSE};
            StressScene scene{game, other,
                              OpenMsgQueue(GetCurrentProcess(), g_shim.powerQueue, &options), seed};
            std::mt19937 rng(seed);
            // Covered or not this round (the window belongs to this thread, which does not
            // take messages while it waits below).
            ShowWindow(other, rng() % 2 ? SW_SHOW : SW_HIDE);
            HANDLE threads[] = {CreateThread(nullptr, 0, hookThread, &scene, 0, nullptr),
                                CreateThread(nullptr, 0, passThread, &scene, 0, nullptr),
                                CreateThread(nullptr, 0, powerThread, &scene, 0, nullptr)};
            if (rng() % 4 == 0)
                Sleep(rng() % 3);
            LCDDone();
            for (HANDLE t : threads) {
                WaitForSingleObject(t, INFINITE);
                CloseHandle(t);
            }
            CloseMsgQueue(scene.queue);
            // Whatever ran when, the controller ends in VGA, all four registers of it.
            ASSERT_TRUE(lcdIsVga(kPitch));
            ASSERT_EQ(g_shim.qvgaActive, 0u);
            ++rounds;
        }
        FreeLibrary(aygshell);
    });
    std::printf("[          ] %d rounds\n", rounds);
    EXPECT_GE(rounds, 100);
}

} // namespace
