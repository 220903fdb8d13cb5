// Threads: exit codes, signalled handles, suspension, priorities.

#include <atomic>

#include "platform/kernel.h"
#include "tests/support/DeviceTest.h"

namespace {

using testing_support::DeviceTest;

class ThreadTest : public DeviceTest {};

// Every case's routine receives 0x55 as its parameter, so the third case expects 0x55 back. Each
// case checks four things: the handle stays signalled after the thread ends, the exit code
// survives until the handle is closed, a second CloseHandle on the same handle fails, and that
// failure reports ERROR_INVALID_HANDLE.
TEST_F(ThreadTest, ExitCodesAndSignalledHandles) {
    struct Case {
        const char* name;
        LPTHREAD_START_ROUTINE routine;
        DWORD expected;
    };
    const Case cases[] = {
        {"returns", [](LPVOID) -> DWORD { return 17; }, 17},
        {"ExitThread", [](LPVOID) -> DWORD { ExitThread(23); }, 23},
        {"returns its parameter", [](LPVOID p) -> DWORD { return DWORD(uintptr_t(p)); }, 0x55},
    };
    runInProcess([&] {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            DWORD tid = 0;
            HANDLE h = CreateThread(nullptr, 0, c.routine, reinterpret_cast<LPVOID>(0x55), 0, &tid);
            ASSERT_TRUE(h);
            EXPECT_NE(tid, 0u);
            EXPECT_NE(tid, GetCurrentThreadId());
            EXPECT_EQ(WaitForSingleObject(h, 5000), WAIT_OBJECT_0);
            EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_OBJECT_0) << "stays signalled";
            DWORD code = 0;
            EXPECT_TRUE(GetExitCodeThread(h, &code));
            EXPECT_EQ(code, c.expected);
            EXPECT_TRUE(CloseHandle(h));
            EXPECT_FALSE(CloseHandle(h));
            EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
        }
    });
}

TEST_F(ThreadTest, SuspendedThreadRunsAfterResume) {
    runInProcess([] {
        // The flag is static so that the captureless lambda, which must convert to
        // LPTHREAD_START_ROUTINE, can reach it. It is reset on every run because a static keeps
        // its value from any earlier run.
        static std::atomic<bool> s_ran;
        s_ran = false;
        HANDLE h = CreateThread(
            nullptr, 0,
            [](LPVOID) -> DWORD {
                s_ran = true;
                return 1;
            },
            nullptr, CREATE_SUSPENDED, nullptr);
        ASSERT_TRUE(h);
        // The 50 ms wait timing out, the flag still false and the exit code STILL_ACTIVE together
        // show that a thread created with CREATE_SUSPENDED has not started.
        EXPECT_EQ(WaitForSingleObject(h, 50), WAIT_TIMEOUT);
        EXPECT_FALSE(s_ran);
        DWORD code = 0;
        GetExitCodeThread(h, &code);
        EXPECT_EQ(code, STILL_ACTIVE);
        // ResumeThread returns the previous suspend count. Here that is 1, set by
        // CREATE_SUSPENDED, and 0 once the thread has finished. For a handle never issued it
        // returns (DWORD)-1, which is 0xFFFFFFFF.
        EXPECT_EQ(ResumeThread(h), 1u);
        EXPECT_EQ(WaitForSingleObject(h, 5000), WAIT_OBJECT_0);
        EXPECT_TRUE(s_ran);
        EXPECT_EQ(ResumeThread(h), 0u);
        EXPECT_EQ(ResumeThread(HANDLE{0x777}), 0xFFFFFFFFu);
    });
}

TEST_F(ThreadTest, PrioritiesUseThePlatformScale) {
    runInProcess([] {
        EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_NORMAL);
        struct Case {
            int priority;
            BOOL ok;
        };
        // The priority set by an accepted case stays on the current thread into the next case.
        // Each refused case must return FALSE and leave ERROR_INVALID_PARAMETER.
        for (auto c : {Case{THREAD_PRIORITY_IDLE, TRUE}, Case{THREAD_PRIORITY_TIME_CRITICAL, TRUE},
                       Case{-1, FALSE}, Case{8, FALSE}}) {
            SCOPED_TRACE(c.priority);
            EXPECT_EQ(SetThreadPriority(GetCurrentThread(), c.priority), c.ok);
            if (c.ok) {
                EXPECT_EQ(GetThreadPriority(GetCurrentThread()), c.priority);
            } else {
                EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
            }
        }
        // GetThreadPriority reports a bad handle through the THREAD_PRIORITY_ERROR_RETURN value
        // rather than through a priority.
        EXPECT_EQ(GetThreadPriority(HANDLE{0x777}), THREAD_PRIORITY_ERROR_RETURN);
    });
}

} // namespace
