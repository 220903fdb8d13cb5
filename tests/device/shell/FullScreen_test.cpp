// The shell honours SHFullScreen: the taskbar hides while the foreground window asks for it
// hidden and shows again when that window asks, leaves the foreground or goes; and the
// notification bubble that automation asks for, above everything and never in front.

#include "device/kernel/Kernel.h"
#include "device/shell/NotificationBubble.h"
#include "platform/win32.h"
#include "tests/device/shell/ShellFixture.h"

namespace {

using shell_test::ShellTest;

// What the test asks of its program's window (posted to it).
constexpr UINT kHide = WM_APP + 1;      // SHFullScreen: hide all three
constexpr UINT kShow = WM_APP + 2;      // SHFullScreen: show all three
constexpr UINT kStartOnly = WM_APP + 3; // SHFullScreen: hide the Start icon only
constexpr UINT kFront = WM_APP + 4;     // SetForegroundWindow on itself
constexpr UINT kDestroy = WM_APP + 5;   // DestroyWindow

// Window procedure of the test program: each custom message makes one call on the window from the
// program's own thread, and every other message goes to the default procedure.
LRESULT CALLBACK gameProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case kHide:
        SHFullScreen(hwnd, SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON | SHFS_HIDESTARTICON);
        return 0;
    case kShow:
        SHFullScreen(hwnd, SHFS_SHOWTASKBAR | SHFS_SHOWSIPBUTTON | SHFS_SHOWSTARTICON);
        return 0;
    case kStartOnly:
        SHFullScreen(hwnd, SHFS_HIDESTARTICON);
        return 0;
    case kFront:
        SetForegroundWindow(hwnd);
        return 0;
    case kDestroy:
        DestroyWindow(hwnd);
        return 0;
    default:
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

// Starts helper programs in processes of their own and stops every one of them in TearDown, before
// the shell fixture tears down.
class TaskbarFullScreenTest : public ShellTest {
protected:
    // A program with one full-panel window of its own class, titled title, in front.
    HWND startProgram(const std::u16string& title) {
        std::uint32_t pid = 0;
        // The program's body registers the class "Game", creates a visible 480×640 popup that
        // covers the panel, brings it to the front, and pumps messages until GetMessageW returns
        // zero.
        EXPECT_EQ(dev().kernel().startProcess(
                      u"\\Windows\\game.exe", u"",
                      [title] {
                          WNDCLASSW wc{};
                          wc.lpfnWndProc = gameProc;
                          wc.lpszClassName = u"Game";
                          RegisterClassW(&wc);
                          HWND hwnd =
                              CreateWindowExW(0, u"Game", title.c_str(), WS_POPUP | WS_VISIBLE, 0,
                                              0, 480, 640, HWND{}, HMENU{}, HINSTANCE{}, nullptr);
                          SetForegroundWindow(hwnd);
                          MSG msg;
                          while (GetMessageW(&msg, HWND{}, 0, 0))
                              DispatchMessageW(&msg);
                          return 0;
                      },
                      pid),
                  0u);
        // The pid is recorded before waiting, so TearDown stops the program even if the wait below
        // fails.
        m_pids.push_back(pid);
        HWND found;
        // The result of waitUntil is not checked: found is the last foreground window seen, so
        // callers must assert it.
        waitUntil([&] {
            found = automation().foreground();
            return automation().text(found) == title;
        });
        return found;
    }
    void TearDown() override {
        for (auto pid : m_pids)
            dev().kernel().stopProcess(pid);
        ShellTest::TearDown();
    }
    // Posts the request and then waits until the device is idle, so the shell has acted on it
    // before the test reads the taskbar.
    void ask(HWND window, UINT what) {
        windows().postMessage(window, what, 0, 0);
        ASSERT_TRUE(automation().waitIdle(kTimeout));
    }
    // Visibility comes from the taskbar window's snapshot, and the Start icon's state from the
    // taskbar's own record.
    bool taskbarShown() { return automation().snapshot(taskbar()).visible; }
    bool startIconHidden() { return record<device::TaskbarState>(taskbar()).startIconHidden; }

private:
    std::vector<std::uint32_t> m_pids;
};

TEST_F(TaskbarFullScreenTest, TaskbarFollowsTheForegroundWindowsRequest) {
    HWND game = startProgram(u"Game");
    ASSERT_TRUE(game);
    ASSERT_TRUE(taskbarShown());
    struct Step {
        const char* what;
        HWND window;
        UINT ask;
        bool shown;
        bool startHidden;
    };
    HWND other = startProgram(u"Other");
    ASSERT_TRUE(other);
    // Each row gives the window asked, the message posted, and the expected taskbar visibility and
    // Start icon state afterwards. A kHide sent while the game is behind leaves the bars shown,
    // and the next row's kFront then hides them.
    const Step steps[] = {
        {"the game comes to the front", game, kFront, true, false},
        {"it asks for the full screen", game, kHide, false, true},
        {"another window takes the front", other, kFront, true, false},
        {"a request of a window not in front changes nothing", game, kShow, true, false},
        {"the game asks again and comes back", game, kHide, true, false},
        {"", game, kFront, false, true},
        {"it asks for the bars back", game, kShow, true, false},
        {"the Start icon alone", game, kStartOnly, true, true},
        {"hidden again", game, kHide, false, true},
        {"the game's window goes", game, kDestroy, true, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        ask(s.window, s.ask);
        EXPECT_EQ(taskbarShown(), s.shown);
        EXPECT_EQ(startIconHidden(), s.startHidden);
    }
}

// With only the Start icon hidden, a tap on its spot opens no launcher and the game stays in
// front.
TEST_F(TaskbarFullScreenTest, HiddenStartIconIgnoresTaps) {
    HWND game = startProgram(u"Game");
    ask(game, kStartOnly);
    ASSERT_TRUE(startIconHidden());
    automation().tap(device::Taskbar::startButtonPoint(windows()));
    ASSERT_TRUE(automation().waitIdle(kTimeout));
    EXPECT_FALSE(automation().snapshot(launcher()).visible);
    EXPECT_EQ(automation().foreground(), game);
}

// The bubble must be first in z-order, carry WS_EX_NOACTIVATE, lie in the upper half of the panel
// (bottom below 320), leave the game in front, and belong to the same process as the taskbar.
TEST_F(TaskbarFullScreenTest, BubbleLiesOverEverythingWithoutTakingTheFront) {
    HWND game = startProgram(u"Game");
    ask(game, kHide);
    automation().popup(u"Low battery");
    ASSERT_TRUE(automation().waitIdle(kTimeout));
    HWND bubble = automation().bubble();
    ASSERT_TRUE(bubble);
    auto s = automation().snapshot(bubble);
    EXPECT_TRUE(s.visible);
    EXPECT_EQ(s.text, u"Low battery");
    EXPECT_TRUE(s.exStyle & WS_EX_NOACTIVATE);
    EXPECT_EQ(automation().topLevelWindows().front(), bubble);
    EXPECT_LT(s.rect.bottom, 640 / 2); // the upper part of the panel
    EXPECT_EQ(automation().foreground(), game);
    // A window of the shell's own process.
    HWND bar = taskbar();
    {
        // The lock is held while both window records are looked up and compared.
        std::lock_guard lock(windows().lock());
        auto* b = windows().windowLocked(bubble);
        auto* t = windows().windowLocked(bar);
        ASSERT_TRUE(b && t);
        EXPECT_EQ(b->processId, t->processId);
    }

    // A second request replaces the text; dismissing removes it.
    automation().popup(u"Charging");
    ASSERT_TRUE(automation().waitIdle(kTimeout));
    // A second popup reuses the same bubble window and only changes its text.
    EXPECT_EQ(automation().bubble(), bubble);
    EXPECT_EQ(automation().text(bubble), u"Charging");
    // nullopt dismisses the bubble; the game keeps the front and the taskbar stays hidden.
    automation().popup(std::nullopt);
    ASSERT_TRUE(automation().waitIdle(kTimeout));
    EXPECT_FALSE(automation().bubble());
    EXPECT_EQ(automation().foreground(), game);
    EXPECT_FALSE(taskbarShown());
}

// After a soft reset the bubble is gone and the taskbar shows again, even though the game had
// asked for it hidden.
TEST_F(TaskbarFullScreenTest, ASoftResetForgetsTheRequests) {
    HWND game = startProgram(u"Game");
    ask(game, kHide);
    automation().popup(u"Before the reset");
    ASSERT_TRUE(automation().waitIdle(kTimeout));
    ASSERT_TRUE(automation().bubble());
    ASSERT_FALSE(taskbarShown());
    dev().kernel().softReset();
    ASSERT_TRUE(automation().waitIdle(kTimeout));
    EXPECT_FALSE(automation().bubble());
    EXPECT_TRUE(taskbarShown());
    // The new shell answers requests as the old one did.
    automation().popup(u"After the reset");
    ASSERT_TRUE(automation().waitIdle(kTimeout));
    ASSERT_TRUE(automation().bubble());
    EXPECT_EQ(automation().text(automation().bubble()), u"After the reset");
}

} // namespace
