// Windows: creation and destruction order, links, geometry, text, window longs, classes.

#include <atomic>

#include <gtest/gtest.h>

#include "device/registry/Registry.h"
#include "platform/win32.h"
#include "tests/device/window/DialogFixture.h"
#include "tests/device/window/MessageLog.h"

using window_test::Logged;
using window_test::MessageLog;

namespace {

class WindowTest : public window_test::WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        // The log is shared by the whole process, so it is emptied after the fixture's setup.
        MessageLog::instance().clear();
    }
};

// Creates a LogWindow under a name for the log; id goes in as the HMENU, which is the control id
// of a WS_CHILD window. The class must already be registered.
HWND makeWindow(const char* name, DWORD style, HWND parent = {}, int id = 0, int x = 10, int y = 20,
                int cx = 100, int cy = 50) {
    HWND h = CreateWindowExW(0, u"LogWindow", u"title", style, x, y, cx, cy, parent,
                             HMENU{static_cast<std::uint32_t>(id)}, HINSTANCE{}, nullptr);
    MessageLog::instance().name(h, name);
    return h;
}

TEST_F(WindowTest, CreationAndDestructionSendTheirMessagesInOrder) {
    std::vector<Logged> created, destroyed;
    runInProcess([&] {
        window_test::registerLoggingClass();
        HWND top = makeWindow("top", WS_POPUP | WS_VISIBLE);
        HWND child = makeWindow("child", WS_CHILD | WS_VISIBLE, top, 5);
        // Nothing else has logged since the clear, so this take holds just the creation sequence.
        created = MessageLog::instance().take();
        ASSERT_TRUE(IsWindow(child));
        DestroyWindow(top);
        destroyed = MessageLog::instance().take();
        EXPECT_FALSE(IsWindow(top));
        EXPECT_FALSE(IsWindow(child));
    });
    // The top window is activated and focused as it is shown; the child gets only its own
    // creation, size, move and show messages.
    std::vector<Logged> expectedCreated = {
        {"top", WM_NCCREATE}, {"top", WM_CREATE},     {"top", WM_SIZE},
        {"top", WM_MOVE},     {"top", WM_SHOWWINDOW}, {"top", WM_ACTIVATE},
        {"top", WM_SETFOCUS}, {"child", WM_NCCREATE}, {"child", WM_CREATE},
        {"child", WM_SIZE},   {"child", WM_MOVE},     {"child", WM_SHOWWINDOW},
    };
    EXPECT_EQ(created, expectedCreated) << window_test::describe(created);
    // WM_DESTROY goes to the parent before the child, and WM_NCDESTROY to the child before the
    // parent.
    std::vector<Logged> expectedDestroyed = {
        {"top", WM_DESTROY},
        {"child", WM_DESTROY},
        {"child", WM_NCDESTROY},
        {"top", WM_NCDESTROY},
    };
    EXPECT_EQ(destroyed, expectedDestroyed) << window_test::describe(destroyed);
}

} // namespace

namespace {

HWND plainWindow(const char* name, DWORD style, HWND parent = {}, int id = 0) {
    return makeWindow(name, style, parent, id);
}

TEST_F(WindowTest, FocusAndForegroundFollowTheRules) {
    runInProcess([&] {
        window_test::registerLoggingClass();
        HWND w1 = plainWindow("w1", WS_POPUP | WS_VISIBLE);
        HWND c1 = plainWindow("c1", WS_CHILD | WS_VISIBLE, w1, 1);
        HWND c2 = plainWindow("c2", WS_CHILD | WS_VISIBLE, w1, 2);
        // A shown top-level window comes to the front and takes the focus.
        EXPECT_EQ(GetForegroundWindow(), w1);
        EXPECT_EQ(GetActiveWindow(), w1);
        EXPECT_EQ(GetFocus(), w1);
        MessageLog::instance().take();

        // SetFocus returns the window that had the focus before.
        EXPECT_EQ(SetFocus(c1), w1);
        std::vector<Logged> moved = MessageLog::instance().take();
        std::vector<Logged> expectedMove = {{"w1", WM_KILLFOCUS}, {"c1", WM_SETFOCUS}};
        EXPECT_EQ(moved, expectedMove) << window_test::describe(moved);
        // Focusing the focus again sends nothing.
        EXPECT_EQ(SetFocus(c1), c1);
        EXPECT_TRUE(MessageLog::instance().take().empty());

        // A disabled window loses the focus and cannot take it.
        EnableWindow(c1, FALSE);
        EXPECT_FALSE(GetFocus());
        EXPECT_FALSE(SetFocus(c1));
        EXPECT_FALSE(IsWindowEnabled(c1));
        // Nor can a child of a disabled window.
        EnableWindow(w1, FALSE);
        EXPECT_FALSE(SetFocus(c2));
        EnableWindow(w1, TRUE);
        // Returns null, since no window had the focus after c1 was disabled.
        EXPECT_EQ(SetFocus(c2), HWND{});
        EXPECT_EQ(GetFocus(), c2);

        // A second window comes to the front; the first one is told, and loses the focus.
        MessageLog::instance().take();
        HWND w2 = plainWindow("w2", WS_POPUP | WS_VISIBLE);
        EXPECT_EQ(GetForegroundWindow(), w2);
        EXPECT_EQ(GetFocus(), w2);
        std::vector<Logged> switched = MessageLog::instance().take();
        // w1 is told of its deactivation before w2 of its activation, and the focus leaves c2 only
        // after that.
        std::vector<Logged> expectedSwitch = {
            {"w2", WM_NCCREATE}, {"w2", WM_CREATE},     {"w2", WM_SIZE},
            {"w2", WM_MOVE},     {"w2", WM_SHOWWINDOW}, {"w1", WM_ACTIVATE},
            {"w2", WM_ACTIVATE}, {"c2", WM_KILLFOCUS},  {"w2", WM_SETFOCUS},
        };
        EXPECT_EQ(switched, expectedSwitch) << window_test::describe(switched);

        // Z order: w2 above w1; children in creation order.
        EXPECT_EQ(GetWindow(w2, GW_HWNDNEXT), w1);
        EXPECT_EQ(GetWindow(w1, GW_CHILD), c1);
        EXPECT_EQ(GetWindow(c1, GW_HWNDNEXT), c2);
        EXPECT_FALSE(GetWindow(c2, GW_HWNDNEXT));
        EXPECT_EQ(GetParent(c1), w1);

        // Bringing w1 forward also moves it above w2 in the Z order.
        EXPECT_TRUE(SetForegroundWindow(w1));
        EXPECT_EQ(GetForegroundWindow(), w1);
        EXPECT_EQ(GetWindow(w1, GW_HWNDNEXT), w2);

        // Destroying the window in front brings the next one forward.
        DestroyWindow(w1);
        EXPECT_EQ(GetForegroundWindow(), w2);
        EXPECT_FALSE(IsWindow(c1));
        DestroyWindow(w2);
        // With no top-level window left, there is no foreground window.
        EXPECT_FALSE(GetForegroundWindow());
    });
}

// The activation goes back to the owner of a destroyed window, not to a window the owner owns
// (a menu bar above it); with the owner disabled, to the next window in Z order.
TEST_F(WindowTest, DestroyingTheActiveWindowActivatesItsOwner) {
    runInProcess([&] {
        window_test::registerLoggingClass();
        HWND other = plainWindow("other", WS_POPUP | WS_VISIBLE);
        HWND owner = plainWindow("owner", WS_POPUP | WS_VISIBLE);
        // bar is owned by owner and shown without activation, so it is never active.
        HWND bar = plainWindow("bar", WS_POPUP, owner);
        ShowWindow(bar, SW_SHOWNA);
        HWND box = plainWindow("box", WS_POPUP | WS_VISIBLE, owner);
        ASSERT_EQ(GetForegroundWindow(), box);
        // box, made last, is active and sits right above bar.
        ASSERT_EQ(GetWindow(box, GW_HWNDNEXT), bar);
        DestroyWindow(box);
        // owner wins over bar, even though bar is next in Z order.
        EXPECT_EQ(GetForegroundWindow(), owner);
        EXPECT_EQ(GetActiveWindow(), owner);

        box = plainWindow("box", WS_POPUP | WS_VISIBLE, owner);
        EnableWindow(owner, FALSE);
        // With owner disabled and other raised to the top without activation, destroying box has
        // to pass over owner.
        SetWindowPos(other, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        ASSERT_EQ(GetForegroundWindow(), box);
        DestroyWindow(box);
        EXPECT_EQ(GetForegroundWindow(), other);
    });
}

TEST_F(WindowTest, FocusBelongsToTheThreadOfTheWindow) {
    std::atomic<std::uint32_t> other{0};
    std::uint32_t pid = start([&] {
        window_test::registerLoggingClass();
        other = CreateWindowExW(0, u"LogWindow", u"other", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10,
                                HWND{}, HMENU{}, HINSTANCE{}, nullptr)
                    .value;
        MSG msg;
        while (GetMessageW(&msg, HWND{}, 0, 0))
            DispatchMessageW(&msg);
        // The loop ends on WM_QUIT, whose wParam becomes the exit code.
        return static_cast<int>(msg.wParam);
    });
    ASSERT_TRUE(waitForForeground(u"other"));
    runInProcess([&] {
        window_test::registerLoggingClass();
        HWND mine = CreateWindowExW(0, u"LogWindow", u"mine", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10,
                                    HWND{}, HMENU{}, HINSTANCE{}, nullptr);
        EXPECT_EQ(GetForegroundWindow(), mine);
        // A window of another thread cannot take this thread's focus; SetFocus returns null and
        // the focus stays on mine.
        EXPECT_FALSE(SetFocus(HWND{other.load()}));
        EXPECT_EQ(GetFocus(), mine);
        // Another process's window comes to the front; its thread activates it.
        EXPECT_TRUE(SetForegroundWindow(HWND{other.load()}));
        EXPECT_EQ(GetForegroundWindow(), HWND{other.load()});
        DWORD otherPid = 0;
        // The window belongs to a different thread, in the process that start returned.
        EXPECT_NE(GetWindowThreadProcessId(HWND{other.load()}, &otherPid), GetCurrentThreadId());
        EXPECT_EQ(otherPid, pid);
        // Reading another thread's text does not wait for it.
        WCHAR text[16];
        // 5 is the length of the other window's title, without the terminator.
        EXPECT_EQ(GetWindowTextW(HWND{other.load()}, text, 16), 5);
        EXPECT_EQ(std::u16string(text), u"other");
        // Ends the other process's loop with 7 as the quit wParam.
        PostMessageW(HWND{other.load()}, WM_QUIT, 7, 0);
    });
    // Passes once the other window is either gone or focused.
    EXPECT_TRUE(waitUntil([&] {
        auto s = automation().snapshot(HWND{other.load()});
        return !s.exists || s.focused;
    }));
    // Closes and stops the other process in case it is still running.
    PostMessageW(HWND{other.load()}, WM_CLOSE, 0, 0);
    dev().kernel().stopProcess(pid);
}

// Counts callbacks so only the first destroys a window; the test resets it before enumerating.
int g_enumCount = 0;

BOOL enumAndDestroy(HWND hwnd, LPARAM list) {
    // list is the vector the test passes as the LPARAM.
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(hwnd);
    // The callback may destroy windows the enumeration has not reached yet.
    if (++g_enumCount == 1)
        DestroyWindow(GetWindow(hwnd, GW_HWNDNEXT));
    // TRUE keeps the enumeration going.
    return TRUE;
}

TEST_F(WindowTest, LinksLongsTextAndEnumeration) {
    runInProcess([&] {
        window_test::registerLoggingClass();
        HWND a = plainWindow("a", WS_POPUP | WS_VISIBLE);
        // Class names match regardless of case, as this creation, the FindWindowW lookup and the
        // failed registration below show.
        HWND owned = CreateWindowExW(0, u"LOGWINDOW", u"Owned", WS_POPUP, 0, 0, 5, 5, a, HMENU{},
                                     HINSTANCE{}, nullptr);
        HWND b = plainWindow("b", WS_POPUP | WS_VISIBLE);
        ASSERT_TRUE(owned);
        EXPECT_EQ(GetWindow(owned, GW_OWNER), a);
        // For an owned popup, GetParent returns the owner.
        EXPECT_EQ(GetParent(owned), a);
        EXPECT_EQ(FindWindowW(u"logwindow", u"Owned"), owned);
        EXPECT_FALSE(FindWindowW(u"LogWindow", u"owned")); // titles match exactly
        EXPECT_FALSE(FindWindowW(u"NoSuchClass", nullptr));

        EXPECT_EQ(GetWindowLongPtrW(a, GWLP_USERDATA), 0);
        // Returns the previous value, 0.
        EXPECT_EQ(SetWindowLongPtrW(a, GWLP_USERDATA, 0x1234), 0);
        EXPECT_EQ(GetWindowLongPtrW(a, GWLP_USERDATA), 0x1234);
        EXPECT_EQ(GetWindowLongW(a, GWL_STYLE) & WS_VISIBLE, LONG(WS_VISIBLE));
        SetLastError(0);
        EXPECT_EQ(GetWindowLongPtrW(a, 64), 0); // no window bytes
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_INDEX));

        EXPECT_TRUE(SetWindowTextW(a, u"Hello"));
        EXPECT_EQ(GetWindowTextLengthW(a), 5);
        WCHAR text[4];
        EXPECT_EQ(GetWindowTextW(a, text, 4), 3); // truncated, terminated
        EXPECT_EQ(std::u16string(text), u"Hel");

        // A WS_CHILD window needs a parent, so creating it without one fails.
        EXPECT_FALSE(CreateWindowExW(0, u"LogWindow", u"", WS_CHILD, 0, 0, 1, 1, HWND{}, HMENU{},
                                     HINSTANCE{}, nullptr));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_TLW_WITH_WSCHILD));
        EXPECT_FALSE(CreateWindowExW(0, u"Nope", u"", WS_POPUP, 0, 0, 1, 1, HWND{}, HMENU{},
                                     HINSTANCE{}, nullptr));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_CANNOT_FIND_WND_CLASS));
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = u"logWINDOW";
        // Fails because the name differs from LogWindow only in case.
        EXPECT_FALSE(RegisterClassW(&wc));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_CLASS_ALREADY_EXISTS));

        // From the top of the Z order: b, then owned, then a; b's callback destroys owned.
        std::vector<HWND> seen;
        g_enumCount = 0;
        // Puts b on top, so the enumeration starts from it.
        SetForegroundWindow(b);
        EXPECT_TRUE(EnumWindows(enumAndDestroy, reinterpret_cast<LPARAM>(&seen)));
        std::vector<HWND> expected{b, a};
        // owned is missing: b's callback destroyed it before the enumeration reached it.
        EXPECT_EQ(seen, expected);
        EXPECT_FALSE(IsWindow(owned));
        DestroyWindow(a);
        DestroyWindow(b);
    });
}

// The procedure subclassProc replaced. It is set from SetWindowLongPtrW's return value, so no
// message may reach subclassProc before that assignment.
WNDPROC g_original = nullptr;
int g_subclassed = 0;

LRESULT subclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_USER)
        ++g_subclassed;
    // Forwards every message, so the logging procedure still records them.
    return CallWindowProcW(g_original, hwnd, msg, wParam, lParam);
}

TEST_F(WindowTest, SubclassingReplacesTheProcedure) {
    g_subclassed = 0;
    runInProcess([&] {
        window_test::registerLoggingClass();
        HWND w = plainWindow("w", WS_POPUP);
        g_original = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(subclassProc)));
        // The previous procedure is the class's loggingProc.
        EXPECT_EQ(g_original, window_test::loggingProc);
        // Drops the creation messages, so the count below covers only the WM_USER.
        MessageLog::instance().take();
        SendMessageW(w, WM_USER, 0, 0);
        EXPECT_EQ(g_subclassed, 1);
        // The original still sees the message, through CallWindowProcW.
        EXPECT_EQ(MessageLog::instance().take().size(), 1u);
        DestroyWindow(w);
    });
}

} // namespace

namespace {

// -1 marks a tap that was not received.
std::atomic<LPARAM> g_downAt{-1}, g_upAt{-1};
std::atomic<std::uint32_t> g_tapWindow{0};

LRESULT tapProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_LBUTTONDOWN) {
        g_downAt = lParam;
        // Capturing on the down makes the up come to this window even when it lands outside.
        SetCapture(hwnd);
    }
    if (msg == WM_LBUTTONUP) {
        g_upAt = lParam;
        // Released on the up, leaving no capture.
        ReleaseCapture();
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// down and up are where the stylus touches the panel; gotDown and gotUp are what tapProc reads
// from lParam.
struct TapCase {
    bool hiResAware;
    POINT down, up;       // panel pixels
    POINT gotDown, gotUp; // client coordinates of the program
};

TEST_F(WindowTest, TapsArriveInTheProgramsCoordinates) {
    // The window is at (10, 20) in the program's pixels, 100 x 50, without a frame. At 192 DPI a
    // program that is not hi-res aware has every pixel doubled on the panel.
    const TapCase cases[] = {
        {true, {15, 27}, {15, 27}, {5, 7}, {5, 7}},
        {false, {30, 54}, {30, 54}, {5, 7}, {5, 7}},
        // With the capture, the up outside the window still comes to it, in its coordinates.
        {true, {15, 27}, {5, 10}, {5, 7}, {-5, -10}},
    };
    // Traced: 15 - 10 = 5 and 27 - 20 = 7. An unaware program sees 30 and 54 halved to 15 and 27,
    // giving the same (5, 7). The captured up at (5, 10) gives (-5, -10).
    for (const TapCase& c : cases) {
        SCOPED_TRACE(c.hiResAware);
        // Reset so a case whose taps never arrived fails instead of reading the previous case's
        // values.
        g_downAt = -1;
        g_upAt = -1;
        // Each case runs in a new process, so the awareness mark of one case does not carry over.
        std::uint32_t pid = start([&] {
            if (c.hiResAware)
                window_test::markHiResAware();
            WNDCLASSW wc{};
            wc.lpfnWndProc = tapProc;
            wc.lpszClassName = u"Tap";
            RegisterClassW(&wc);
            HWND w = CreateWindowExW(0, u"Tap", u"tap", WS_POPUP | WS_VISIBLE, 10, 20, 100, 50,
                                     HWND{}, HMENU{}, HINSTANCE{}, nullptr);
            g_tapWindow = w.value;
            MSG msg;
            while (GetMessageW(&msg, HWND{}, 0, 0)) {
                DispatchMessageW(&msg);
                // Ending after the up lets finish return once both taps were handled.
                if (msg.message == WM_LBUTTONUP)
                    break;
            }
            return 0;
        });
        ASSERT_TRUE(waitForForeground(u"tap"));
        auto a = automation();
        a.stylusDown(c.down);
        // Waits for the device to go idle, so the down, and the capture it sets, is handled before
        // the up comes.
        a.waitIdle(kTimeout);
        a.stylusUp(c.up);
        finish(pid);
        auto point = [](LPARAM l) {
            // The coordinates are signed 16-bit halves of lParam; casting to short keeps (-5, -10)
            // negative instead of 65531 and 65526.
            return POINT{static_cast<short>(LOWORD(l)), static_cast<short>(HIWORD(l))};
        };
        EXPECT_EQ(point(g_downAt).x, c.gotDown.x);
        EXPECT_EQ(point(g_downAt).y, c.gotDown.y);
        EXPECT_EQ(point(g_upAt).x, c.gotUp.x);
        EXPECT_EQ(point(g_upAt).y, c.gotUp.y);
    }
}

TEST_F(WindowTest, SoftResetReadsTheLogicalDpiAgain) {
    // The device starts at 192 logical DPI.
    EXPECT_EQ(dev().windows().logicalDpi(), 192);
    auto& registry = dev().registry();
    HKEY key;
    ASSERT_EQ(registry.openKey(HKEY_LOCAL_MACHINE, u"Drivers\\Display\\GPE", key), ERROR_SUCCESS);
    DWORD dpi = 96;
    // Writes 96 as a DWORD value under the display driver key.
    registry.setValue(key, u"LogicalPixelsX", REG_DWORD, reinterpret_cast<const BYTE*>(&dpi),
                      sizeof dpi);
    registry.closeKey(key);
    EXPECT_EQ(dev().windows().logicalDpi(), 192); // read at boot only
    dev().kernel().softReset();
    // After the soft reset the value written is in effect.
    EXPECT_EQ(dev().windows().logicalDpi(), 96);
}

} // namespace
