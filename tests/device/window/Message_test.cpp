// Messages and queues: sending across threads, posting and retrieving, WM_QUIT, threads that end
// or are stopped while messages wait for them.

#include <atomic>

#include <gtest/gtest.h>

#include "device/kernel/Kernel.h"
#include "platform/win32.h"
#include "tests/device/window/DialogFixture.h"
#include "tests/device/window/MessageLog.h"

using window_test::Logged;
using window_test::MessageLog;

namespace {

class MessageTest : public window_test::WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        // The log is one per process, so it is emptied after the fixture's setup to keep names and
        // messages from an earlier test out of this test's tables.
        MessageLog::instance().clear();
    }
};

// The windows of the cross-thread test: A answers WM_USER with wParam * 2, after asking B
// (whose thread is the one waiting for A) for WM_USER + 1.
std::atomic<std::uint32_t> g_windowA{0}, g_windowB{0};
std::atomic<DWORD> g_threadA{0}, g_threadB{0};
// Counts messages from WM_USER upward that a procedure handled on a thread other than its
// window's; the cross-thread test expects zero.
std::atomic<int> g_wrongThread{0};

LRESULT procA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    MessageLog::instance().record(hwnd, msg, wParam);
    if (msg >= WM_USER && GetCurrentThreadId() != g_threadA)
        ++g_wrongThread;
    if (msg == WM_USER) {
        // Sent while B's thread is itself blocked in its SendMessageW to A, so B can answer only
        // by handling this incoming message during that wait; with wParam 21 the answer is 21 * 2
        // + 1000 = 1042.
        LRESULT fromB = SendMessageW(HWND{g_windowB.load()}, WM_USER + 1, 0, 0);
        return static_cast<LRESULT>(wParam) * 2 + fromB;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

LRESULT procB(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    MessageLog::instance().record(hwnd, msg, wParam);
    if (msg >= WM_USER && GetCurrentThreadId() != g_threadB)
        ++g_wrongThread;
    // The 1000 is the part of A's answer that shows B replied.
    if (msg == WM_USER + 1)
        return 1000;
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

void registerClass(const char16_t* name, WNDPROC proc) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = proc;
    wc.lpszClassName = name;
    RegisterClassW(&wc);
}

HWND makeWindow(const char16_t* cls, const char* name) {
    HWND h =
        CreateWindowExW(0, cls, u"", WS_POPUP, 0, 0, 10, 10, HWND{}, HMENU{}, HINSTANCE{}, nullptr);
    // Named only after CreateWindowExW returns; the creation messages logged meanwhile still get
    // this name, because take looks names up late.
    MessageLog::instance().name(h, name);
    return h;
}

HANDLE g_ready;

// Runs as window B's thread: it creates B, sends WM_USER to A, then posts WM_APP so A's loop can
// stop. Its exit code is A's answer.
DWORD threadBody(LPVOID) {
    g_threadB = GetCurrentThreadId();
    g_windowB = makeWindow(u"ClassB", "B").value;
    // Starts the exchange only after the main thread sets the event.
    WaitForSingleObject(g_ready, INFINITE);
    // Drops the creation messages of both windows, so the log holds only the exchange.
    MessageLog::instance().take();
    LRESULT r = SendMessageW(HWND{g_windowA.load()}, WM_USER, 21, 0);
    // Posted after the send has returned, so A's loop ends only once the whole exchange is done.
    PostMessageW(HWND{g_windowA.load()}, WM_APP, 0, 0);
    return static_cast<DWORD>(r);
}

TEST_F(MessageTest, SendToAnotherThreadRunsThereAndTheSenderAnswersMeanwhile) {
    std::vector<Logged> log;
    DWORD result = 0;
    runInProcess([&] {
        registerClass(u"ClassA", procA);
        registerClass(u"ClassB", procB);
        g_threadA = GetCurrentThreadId();
        g_windowA = makeWindow(u"ClassA", "A").value;
        g_ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        HANDLE thread = CreateThread(nullptr, 0, threadBody, nullptr, 0, nullptr);
        SetEvent(g_ready);
        MSG msg;
        // Sent messages are handled inside GetMessageW while it waits, so procA runs here on A's
        // thread even though nothing is posted until WM_APP.
        while (GetMessageW(&msg, HWND{}, 0, 0)) {
            DispatchMessageW(&msg);
            if (msg.message == WM_APP)
                break;
        }
        // Joining first makes the exit code final and lets the thread's window go before IsWindow
        // checks it.
        WaitForSingleObject(thread, INFINITE);
        GetExitCodeThread(thread, &result);
        log = MessageLog::instance().take();
        // The thread's window went with it.
        EXPECT_FALSE(IsWindow(HWND{g_windowB.load()}));
        EXPECT_TRUE(IsWindow(HWND{g_windowA.load()}));
        CloseHandle(thread);
        CloseHandle(g_ready);
    });
    EXPECT_EQ(result, 21u * 2 + 1000);
    EXPECT_EQ(g_wrongThread, 0);
    std::vector<Logged> expected = {
        {"A", WM_USER},
        {"B", WM_USER + 1},
        {"A", WM_APP},
    };
    EXPECT_EQ(log, expected) << window_test::describe(log);
}

// Creates A on a thread that never reads its queue and then ends, so a message sent to A is never
// handled.
DWORD makeWindowThenEnd(LPVOID) {
    g_windowA = makeWindow(u"ClassA", "A").value;
    SetEvent(g_ready);
    Sleep(100); // never looks at its queue
    return 0;
}

TEST_F(MessageTest, SendToAThreadThatEndsReturnsZero) {
    runInProcess([&] {
        registerClass(u"ClassA", procA);
        g_ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        HANDLE thread = CreateThread(nullptr, 0, makeWindowThenEnd, nullptr, 0, nullptr);
        WaitForSingleObject(g_ready, INFINITE);
        // Blocks until the owning thread ends, then returns 0 rather than an answer from procA.
        EXPECT_EQ(SendMessageW(HWND{g_windowA.load()}, WM_USER, 1, 0), 0);
        WaitForSingleObject(thread, INFINITE);
        EXPECT_FALSE(IsWindow(HWND{g_windowA.load()}));
        // Once the window is gone, the send fails straight away and sets the invalid handle error.
        EXPECT_EQ(SendMessageW(HWND{g_windowA.load()}, WM_USER, 1, 0), 0);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_WINDOW_HANDLE));
        CloseHandle(thread);
        CloseHandle(g_ready);
    });
}

TEST_F(MessageTest, StoppedSenderStopsWaiting) {
    std::atomic<std::uint32_t> deaf{0};
    // A process whose window never answers.
    std::uint32_t silent = start([&] {
        // DefWindowProcW would answer, but the thread sleeps forever and never reads its queue, so
        // messages sent to it stay unhandled.
        registerClass(u"ClassA", DefWindowProcW);
        deaf = makeWindow(u"ClassA", "deaf").value;
        Sleep(INFINITE);
        return 0;
    });
    // The handle is published only after creation, so waiting for it keeps the sender from sending
    // to 0.
    ASSERT_TRUE(waitUntil([&] { return deaf.load() != 0; }));
    std::atomic<bool> sending{false};
    std::uint32_t sender = start([&] {
        sending = true;
        SendMessageW(HWND{deaf.load()}, WM_USER, 0, 0);
        return 5;
    });
    // sending is set just before the call, so the stop below can land while SendMessageW is still
    // blocked.
    ASSERT_TRUE(waitUntil([&] { return sending.load(); }));
    dev().kernel().stopProcess(sender);
    std::int32_t code = 0;
    EXPECT_EQ(dev().kernel().waitProcess(sender, kTimeout, code), device::ProcessWait::Exited);
    // The exit code is the stop code, not the 5 the body returns, so the send never came back
    // normally.
    EXPECT_EQ(static_cast<std::uint32_t>(code), device::Kernel::kStoppedExitCode);
    // Stopping the silent process removes its window, leaving no top-level window.
    dev().kernel().stopProcess(silent);
    EXPECT_TRUE(automation().topLevelWindows().empty());
}

TEST_F(MessageTest, PostedMessagesComeInOrderThenQuit) {
    runInProcess([&] {
        window_test::registerLoggingClass();
        HWND w = CreateWindowExW(0, u"LogWindow", u"", WS_POPUP, 0, 0, 10, 10, HWND{}, HMENU{},
                                 HINSTANCE{}, nullptr);
        PostMessageW(w, WM_USER, 1, 0);
        // The quit request is held apart from the queue. After these four calls the queue holds
        // WM_USER 1, WM_USER 2 and the thread message WM_APP 4.
        PostQuitMessage(3);
        PostMessageW(w, WM_USER, 2, 0);
        // A thread message has no window, which the null msg.hwnd below checks.
        PostThreadMessageW(GetCurrentThreadId(), WM_APP, 4, 0);
        MSG msg;
        // A filter leaves the other messages where they are.
        ASSERT_TRUE(PeekMessageW(&msg, HWND{}, WM_APP, WM_APP, PM_REMOVE));
        EXPECT_EQ(msg.wParam, 4u);
        EXPECT_FALSE(msg.hwnd);
        // Without removal, the first message left is the WM_USER with wParam 1.
        ASSERT_TRUE(PeekMessageW(&msg, HWND{}, 0, 0, PM_NOREMOVE));
        EXPECT_EQ(msg.wParam, 1u);
        struct Expected {
            BOOL got;
            UINT message;
            WPARAM wParam;
        };
        // WM_QUIT waits until the queue is empty, whenever it was posted.
        const Expected expected[] = {{TRUE, WM_USER, 1}, {TRUE, WM_USER, 2}, {FALSE, WM_QUIT, 3}};
        for (const auto& e : expected) {
            // GetMessageW returns FALSE only for WM_QUIT, whose wParam carries the 3 given to
            // PostQuitMessage.
            EXPECT_EQ(GetMessageW(&msg, HWND{}, 0, 0), e.got);
            EXPECT_EQ(msg.message, e.message);
            EXPECT_EQ(msg.wParam, e.wParam);
        }
        // The quit is delivered once; after it the queue is empty.
        EXPECT_FALSE(PeekMessageW(&msg, HWND{}, 0, 0, PM_REMOVE));
        // Posting to a window that is gone fails.
        DestroyWindow(w);
        EXPECT_FALSE(PostMessageW(w, WM_USER, 0, 0));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_WINDOW_HANDLE));
    });
}

TEST_F(MessageTest, KeysBecomeCharactersThroughTranslateMessage) {
    std::atomic<std::uint32_t> target{0};
    std::uint32_t pid = start([&] {
        window_test::registerLoggingClass();
        HWND w = CreateWindowExW(0, u"LogWindow", u"keys", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10,
                                 HWND{}, HMENU{}, HINSTANCE{}, nullptr);
        MessageLog::instance().name(w, "w");
        target = w.value;
        MSG msg;
        while (GetMessageW(&msg, HWND{}, 0, 0)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
            // Breaking on the Escape key-up ends the process, so finish returns.
            if (msg.message == WM_KEYUP && msg.wParam == VK_ESCAPE)
                break;
        }
        return 0;
    });
    ASSERT_TRUE(waitForForeground(u"keys"));
    // Drops the creation and activation messages, so only the typed keys remain.
    MessageLog::instance().take();
    auto a = automation();
    a.type(u"a.");
    a.key(VK_LEFT, 0);
    a.key(VK_ESCAPE, 0x1B);
    finish(pid);
    std::vector<Logged> log = MessageLog::instance().take();
    // Each character key gives a down, a char and an up; VK_LEFT has no character, so no WM_CHAR
    // follows it.
    std::vector<Logged> expected = {
        {"w", WM_KEYDOWN, 'A'},       {"w", WM_CHAR, 'a'},
        {"w", WM_KEYUP, 'A'},         {"w", WM_KEYDOWN, VK_OEM_PERIOD},
        {"w", WM_CHAR, '.'},          {"w", WM_KEYUP, VK_OEM_PERIOD},
        {"w", WM_KEYDOWN, VK_LEFT},   {"w", WM_KEYUP, VK_LEFT},
        {"w", WM_KEYDOWN, VK_ESCAPE}, {"w", WM_CHAR, 0x1B},
        {"w", WM_KEYUP, VK_ESCAPE},
    };
    ASSERT_EQ(log.size(), expected.size()) << window_test::describe(log);
    for (std::size_t i = 0; i < log.size(); ++i) {
        EXPECT_EQ(log[i], expected[i]) << i;
        // Logged equality ignores wParam, so the virtual key and the character code are compared
        // here separately.
        EXPECT_EQ(log[i].wParam, expected[i].wParam) << i;
    }
}

} // namespace
