// Timers: WM_TIMER after the period, after everything posted, through a TIMERPROC only when
// SetTimer was given one, and gone with KillTimer or the window.

#include <chrono>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win32.h"
#include "tests/device/window/DialogFixture.h"

namespace {

using Clock = std::chrono::steady_clock;
using TimerTest = window_test::WindowFixture;

struct Seen {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    friend bool operator==(const Seen&, const Seen&) = default;
};

// Written and read on the one device thread of each test.
std::vector<Seen> g_seen;
std::vector<UINT_PTR> g_procCalls;

LRESULT timerWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_TIMER || msg == WM_USER)
        g_seen.push_back({hwnd, msg, wParam});
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

void timerProc(HWND, UINT msg, UINT_PTR id, DWORD) {
    if (msg == WM_TIMER)
        g_procCalls.push_back(id);
}

HWND makeTimerWindow() {
    g_seen.clear();
    g_procCalls.clear();
    WNDCLASSW wc{};
    wc.lpfnWndProc = timerWindowProc;
    wc.lpszClassName = u"TimerWindow";
    RegisterClassW(&wc);
    return CreateWindowExW(0, u"TimerWindow", u"", WS_POPUP, 0, 0, 10, 10, HWND{}, HMENU{},
                           HINSTANCE{}, nullptr);
}

// Dispatches what GetMessageW hands out until count messages reached the log or a procedure.
void pumpUntil(std::size_t count) {
    MSG msg;
    while (g_seen.size() + g_procCalls.size() < count && GetMessageW(&msg, HWND{}, 0, 0))
        DispatchMessageW(&msg);
}

TEST_F(TimerTest, TimerComesAfterItsPeriodAndAfterPostedMessages) {
    runInProcess([] {
        HWND w = makeTimerWindow();
        auto set = Clock::now();
        ASSERT_EQ(SetTimer(w, 7, 60, nullptr), 7u);
        pumpUntil(1);
        EXPECT_GE(Clock::now() - set, std::chrono::milliseconds(60));
        EXPECT_EQ(g_seen, (std::vector<Seen>{{w, WM_TIMER, 7}}));

        // Due, but what is posted comes first; one WM_TIMER however long it waited.
        g_seen.clear();
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        PostMessageW(w, WM_USER, 1, 0);
        PostMessageW(w, WM_USER, 2, 0);
        pumpUntil(3);
        EXPECT_EQ(g_seen, (std::vector<Seen>{{w, WM_USER, 1}, {w, WM_USER, 2}, {w, WM_TIMER, 7}}));
        MSG msg;
        EXPECT_FALSE(PeekMessageW(&msg, HWND{}, 0, 0, PM_REMOVE));

        // Peeking without removing leaves the timer due.
        std::this_thread::sleep_for(std::chrono::milliseconds(80));
        ASSERT_TRUE(PeekMessageW(&msg, HWND{}, 0, 0, PM_NOREMOVE));
        EXPECT_EQ(msg.message, WM_TIMER);
        ASSERT_TRUE(PeekMessageW(&msg, HWND{}, WM_TIMER, WM_TIMER, PM_REMOVE));
        EXPECT_EQ(msg.wParam, 7u);
        EXPECT_EQ(msg.lParam, 0);

        // Killed: nothing more.
        EXPECT_TRUE(KillTimer(w, 7));
        EXPECT_FALSE(KillTimer(w, 7));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_FALSE(PeekMessageW(&msg, HWND{}, 0, 0, PM_REMOVE));
        DestroyWindow(w);
    });
}

TEST_F(TimerTest, TimerProcIsCalledOnlyForItsOwnTimer) {
    runInProcess([] {
        HWND w = makeTimerWindow();
        ASSERT_EQ(SetTimer(w, 3, 20, timerProc), 3u);
        pumpUntil(1);
        EXPECT_EQ(g_procCalls, std::vector<UINT_PTR>{3});
        EXPECT_TRUE(g_seen.empty());
        KillTimer(w, 3);

        // A WM_TIMER posted with a procedure no timer has goes to the window procedure.
        g_procCalls.clear();
        PostMessageW(w, WM_TIMER, 3, reinterpret_cast<LPARAM>(&timerProc));
        PostMessageW(w, WM_TIMER, 9, 0);
        pumpUntil(2);
        EXPECT_TRUE(g_procCalls.empty());
        EXPECT_EQ(g_seen, (std::vector<Seen>{{w, WM_TIMER, 3}, {w, WM_TIMER, 9}}));

        // A thread timer: a new id each time, its message without a window.
        g_seen.clear();
        UINT_PTR a = SetTimer(HWND{}, 0, 20, timerProc);
        UINT_PTR b = SetTimer(HWND{}, 0, 500, timerProc);
        EXPECT_NE(a, 0u);
        EXPECT_NE(b, 0u);
        EXPECT_NE(a, b);
        pumpUntil(1);
        EXPECT_EQ(g_procCalls, std::vector<UINT_PTR>{a});
        EXPECT_TRUE(KillTimer(HWND{}, a));
        EXPECT_TRUE(KillTimer(HWND{}, b));
        DestroyWindow(w);
    });
}

TEST_F(TimerTest, TimersBelongToTheWindowsThreadAndDieWithTheWindow) {
    std::atomic<std::uint32_t> other{0};
    std::atomic<bool> done{false};
    std::uint32_t owner = start([&] {
        HWND w = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 1, 1, HWND{}, HMENU{},
                                 HINSTANCE{}, nullptr);
        other = w.value;
        while (!done)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return 0;
    });
    ASSERT_TRUE(waitUntil([&] { return other.load() != 0; }));
    runInProcess([&] {
        SetLastError(0);
        EXPECT_EQ(SetTimer(HWND{other.load()}, 1, 10, nullptr), 0u);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
        EXPECT_EQ(SetTimer(HWND{0x7FFF0000u}, 1, 10, nullptr), 0u);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_WINDOW_HANDLE));
        EXPECT_FALSE(KillTimer(HWND{other.load()}, 1));

        HWND w = makeTimerWindow();
        ASSERT_EQ(SetTimer(w, 1, 10, nullptr), 1u);
        DestroyWindow(w);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        MSG msg;
        EXPECT_FALSE(PeekMessageW(&msg, HWND{}, 0, 0, PM_REMOVE));
        EXPECT_FALSE(KillTimer(w, 1));
    });
    done = true;
    finish(owner);
}

} // namespace
