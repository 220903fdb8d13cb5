// Events, mutexes, critical sections and the waits on them.

#include <atomic>
#include <thread>
#include <vector>

#include "platform/kernel.h"
#include "tests/support/DeviceTest.h"

namespace {

using testing_support::DeviceTest;

class SyncTest : public DeviceTest {};

// A thread of the current process that waits on h with timeout and records the result.
struct WaitingThread {
    HANDLE target;
    DWORD timeout;
    // Starts at a value other than WAIT_OBJECT_0, so a waiter that never stored a result is not
    // counted as released.
    std::atomic<DWORD> result{0xDEAD};
    HANDLE thread{};

    // Passes this as the thread argument, so the object must outlive the thread; join() has to run
    // before it goes out of scope.
    void start() {
        thread = CreateThread(
            nullptr, 0,
            [](LPVOID p) -> DWORD {
                auto* self = static_cast<WaitingThread*>(p);
                // The result is stored atomically, so the creating thread can read it after
                // join().
                self->result = WaitForSingleObject(self->target, self->timeout);
                return 0;
            },
            this, 0, nullptr);
    }
    // Waits for the thread to end, then closes its handle; the result is final after this.
    void join() {
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
    }
};

TEST_F(SyncTest, EventStatesAfterEachOperation) {
    // What two successive zero-time-out waits see after each operation.
    struct Case {
        const char* name;
        BOOL manual, initial;
        // op runs between the creation of the event and the two waits.
        std::function<void(HANDLE)> op;
        // first and second are the expected results of the two zero time-out waits.
        DWORD first, second;
    };
    const Case cases[] = {
        {"manual, initially set", TRUE, TRUE, [](HANDLE) {}, WAIT_OBJECT_0, WAIT_OBJECT_0},
        {"auto, initially set", FALSE, TRUE, [](HANDLE) {}, WAIT_OBJECT_0, WAIT_TIMEOUT},
        {"manual, not set", TRUE, FALSE, [](HANDLE) {}, WAIT_TIMEOUT, WAIT_TIMEOUT},
        {"manual, SetEvent", TRUE, FALSE, [](HANDLE h) { SetEvent(h); }, WAIT_OBJECT_0,
         WAIT_OBJECT_0},
        {"auto, SetEvent", FALSE, FALSE, [](HANDLE h) { SetEvent(h); }, WAIT_OBJECT_0,
         WAIT_TIMEOUT},
        {"manual, SetEvent then ResetEvent", TRUE, FALSE,
         [](HANDLE h) {
             SetEvent(h);
             ResetEvent(h);
         },
         WAIT_TIMEOUT, WAIT_TIMEOUT},
        {"manual, PulseEvent with nobody waiting", TRUE, FALSE, [](HANDLE h) { PulseEvent(h); },
         WAIT_TIMEOUT, WAIT_TIMEOUT},
        {"auto, PulseEvent while set", FALSE, TRUE, [](HANDLE h) { PulseEvent(h); }, WAIT_TIMEOUT,
         WAIT_TIMEOUT},
    };
    runInProcess([&] {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            HANDLE h = CreateEventW(nullptr, c.manual, c.initial, nullptr);
            ASSERT_TRUE(h);
            c.op(h);
            // A satisfied wait on an auto-reset event resets it, so for auto events the second
            // wait times out even though the first succeeded. PulseEvent on a set auto event
            // leaves both waits timing out.
            EXPECT_EQ(WaitForSingleObject(h, 0), c.first);
            EXPECT_EQ(WaitForSingleObject(h, 0), c.second);
            EXPECT_TRUE(CloseHandle(h));
        }
    });
}

TEST_F(SyncTest, SetAndPulseReleaseWaitingThreads) {
    // How many of three blocked waiters each operation releases.
    struct Case {
        const char* name;
        BOOL manual;
        // A plain function pointer, so SetEvent and PulseEvent can be stored as they are.
        BOOL (*op)(HANDLE);
        int released;
        // The state a zero time-out wait sees after all the waiters have joined: only a manual
        // SetEvent leaves the event set, and a pulse always leaves it reset.
        DWORD afterwards;
    };
    const Case cases[] = {
        {"manual SetEvent", TRUE, SetEvent, 3, WAIT_OBJECT_0},
        {"auto SetEvent", FALSE, SetEvent, 1, WAIT_TIMEOUT},
        {"manual PulseEvent", TRUE, PulseEvent, 3, WAIT_TIMEOUT},
        {"auto PulseEvent", FALSE, PulseEvent, 1, WAIT_TIMEOUT},
    };
    runInProcess([&] {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            HANDLE h = CreateEventW(nullptr, c.manual, FALSE, nullptr);
            // With a 300 ms time-out, waiters that are not released time out, so join() always
            // returns.
            WaitingThread waiters[3] = {{h, 300}, {h, 300}, {h, 300}};
            for (auto& w : waiters)
                w.start();
            Sleep(50); // all three are blocked
            c.op(h);
            for (auto& w : waiters)
                w.join();
            int released = 0;
            for (auto& w : waiters)
                released += w.result == WAIT_OBJECT_0;
            EXPECT_EQ(released, c.released);
            EXPECT_EQ(WaitForSingleObject(h, 0), c.afterwards);
            CloseHandle(h);
        }
    });
}

TEST_F(SyncTest, WaitForMultipleObjectsResultsAndErrors) {
    runInProcess([] {
        HANDLE a = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        HANDLE b = CreateEventW(nullptr, TRUE, TRUE, nullptr);
        HANDLE c = CreateEventW(nullptr, TRUE, TRUE, nullptr);
        HANDLE abc[] = {a, b, c};
        // MAXIMUM_WAIT_OBJECTS + 1 copies of the unset event a. The over-limit case uses all of
        // them, and the at-limit case uses the first MAXIMUM_WAIT_OBJECTS, which times out at once
        // because a is never set.
        HANDLE many[MAXIMUM_WAIT_OBJECTS + 1];
        for (auto& h : many)
            h = a;
        HANDLE withBad[] = {a, HANDLE{0x12345678}};
        struct Case {
            const char* name;
            DWORD count;
            const HANDLE* handles;
            BOOL waitAll;
            DWORD timeout;
            DWORD expected;
            DWORD error; // checked when expected is WAIT_FAILED
        };
        // With a unset and b and c set, the result is the lowest signalled index, 1. The time-out
        // case passes only a.
        const Case cases[] = {
            {"lowest signalled index wins", 3, abc, FALSE, 0, WAIT_OBJECT_0 + 1, 0},
            {"none signalled, time-out", 1, abc, FALSE, 20, WAIT_TIMEOUT, 0},
            {"wait-all is not supported", 3, abc, TRUE, 0, WAIT_FAILED, ERROR_INVALID_PARAMETER},
            {"no handles", 0, abc, FALSE, 0, WAIT_FAILED, ERROR_INVALID_PARAMETER},
            {"too many handles", MAXIMUM_WAIT_OBJECTS + 1, many, FALSE, 0, WAIT_FAILED,
             ERROR_INVALID_PARAMETER},
            {"null array", 1, nullptr, FALSE, 0, WAIT_FAILED, ERROR_INVALID_PARAMETER},
            {"a handle that names nothing", 2, withBad, FALSE, 0, WAIT_FAILED,
             ERROR_INVALID_HANDLE},
            {"all 64 handles", MAXIMUM_WAIT_OBJECTS, many, FALSE, 0, WAIT_TIMEOUT, 0},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            SetLastError(0);
            EXPECT_EQ(WaitForMultipleObjects(c.count, c.handles, c.waitAll, c.timeout), c.expected);
            if (c.expected == WAIT_FAILED) {
                EXPECT_EQ(GetLastError(), c.error);
            }
        }
        SetLastError(0);
        // A single wait on a handle that names nothing fails the same way: WAIT_FAILED with
        // ERROR_INVALID_HANDLE.
        EXPECT_EQ(WaitForSingleObject(HANDLE{0x12345678}, 0), WAIT_FAILED);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
        for (HANDLE h : abc)
            CloseHandle(h);
    });
}

TEST_F(SyncTest, WaitWakesWhenASecondObjectIsSignalledLater) {
    runInProcess([] {
        // Static so that the captureless thread procedure can reach the event.
        static HANDLE s_late;
        HANDLE never = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        // Auto-reset, so the wait that returns on it also consumes the signal, which the zero
        // time-out wait after it checks.
        s_late = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        HANDLE t = CreateThread(
            nullptr, 0,
            [](LPVOID) -> DWORD {
                Sleep(30);
                SetEvent(s_late);
                return 0;
            },
            nullptr, 0, nullptr);
        HANDLE both[] = {never, s_late};
        EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 5000), WAIT_OBJECT_0 + 1);
        EXPECT_EQ(WaitForSingleObject(s_late, 0), WAIT_TIMEOUT) << "the wait consumed it";
        WaitForSingleObject(t, INFINITE);
    });
}

TEST_F(SyncTest, NamedObjectsOpenTheSameObject) {
    runInProcess([] {
        // The error is seeded with 123, so reading ERROR_SUCCESS afterwards shows the create
        // cleared it.
        SetLastError(123);
        HANDLE m1 = CreateMutexW(nullptr, FALSE, u"/Windows/YqVGA.exe");
        ASSERT_TRUE(m1);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS));
        // The same name opens the existing mutex through a second, distinct handle.
        HANDLE m2 = CreateMutexW(nullptr, TRUE, u"/Windows/YqVGA.exe");
        ASSERT_TRUE(m2);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
        EXPECT_NE(m1, m2);
        // A name that differs only in case makes a new mutex.
        HANDLE other = CreateMutexW(nullptr, FALSE, u"/windows/yqvga.exe");
        EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS)) << "names are case-sensitive";

        HANDLE e1 = CreateEventW(nullptr, TRUE, FALSE, u"ev");
        // This create asks for an auto-reset event that starts set. Both waits still succeed after
        // SetEvent, so the manual-reset kind of the first creation is kept.
        HANDLE e2 = CreateEventW(nullptr, FALSE, TRUE, u"ev");
        EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
        SetEvent(e2);
        EXPECT_EQ(WaitForSingleObject(e1, 0), WAIT_OBJECT_0);
        EXPECT_EQ(WaitForSingleObject(e1, 0), WAIT_OBJECT_0) << "the first creation's kind";

        // The name already belongs to a mutex, so creating an event with it fails with
        // ERROR_INVALID_HANDLE.
        EXPECT_FALSE(CreateEventW(nullptr, TRUE, FALSE, u"/Windows/YqVGA.exe"));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE)) << "a mutex holds that name";

        // Closing every handle to the mutex frees its name; the next create reports ERROR_SUCCESS.
        for (HANDLE h : {m1, m2, other, e1, e2})
            CloseHandle(h);
        CreateMutexW(nullptr, FALSE, u"/Windows/YqVGA.exe");
        EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS)) << "the last handle took the name away";
    });
}

TEST_F(SyncTest, NamedMutexIsSharedAcrossProcesses) {
    HANDLE hostHandle{};
    runInProcess([&] {
        // Left open on purpose; the end of the process closes it.
        HANDLE m = CreateMutexW(nullptr, FALSE, u"single");
        EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS));
        (void)m; // closed with the process
    });
    runInProcess([&] {
        // ERROR_SUCCESS in the second process shows that the first process's handle was closed
        // when it ended and the name was freed.
        CreateMutexW(nullptr, FALSE, u"single");
        EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS)) << "the first process's handle is gone";
        std::uint32_t pid = 0;
        // This process still holds "single", so the other process's create sees
        // ERROR_ALREADY_EXISTS and its entry returns 1.
        dev().kernel().startProcess(
            u"\\Windows\\second.exe", u"",
            [] {
                CreateMutexW(nullptr, FALSE, u"single");
                return GetLastError() == DWORD(ERROR_ALREADY_EXISTS) ? 1 : 0;
            },
            pid);
        std::int32_t code = 0;
        // code receives the second process's exit code; 1 means it found the name already taken.
        dev().kernel().waitProcess(pid, std::chrono::milliseconds(0), code);
        EXPECT_EQ(code, 1);
    });
    (void)hostHandle;
}

TEST_F(SyncTest, MutexOwnershipIsRecursiveAndByThread) {
    runInProcess([] {
        static HANDLE s_m;
        // Created owned by this thread with a count of 1; the wait below raises the count to 2.
        s_m = CreateMutexW(nullptr, TRUE, nullptr);
        EXPECT_EQ(WaitForSingleObject(s_m, 0), WAIT_OBJECT_0) << "the owner takes it again";
        // Runs the wait on another thread and returns its result through the thread's exit code.
        // The statics are needed because the thread procedure captures nothing, and a waiter that
        // gets the mutex releases it again so that it does not stay owned.
        auto otherThreadWait = [](DWORD timeout) {
            static DWORD s_timeout;
            s_timeout = timeout;
            HANDLE t = CreateThread(
                nullptr, 0,
                [](LPVOID) -> DWORD {
                    DWORD r = WaitForSingleObject(s_m, s_timeout);
                    if (r == WAIT_OBJECT_0)
                        ReleaseMutex(s_m);
                    return r;
                },
                nullptr, 0, nullptr);
            WaitForSingleObject(t, INFINITE);
            DWORD code = 0;
            GetExitCodeThread(t, &code);
            CloseHandle(t);
            return code;
        };
        EXPECT_EQ(otherThreadWait(0), WAIT_TIMEOUT);
        // Two releases are needed to match the two acquisitions; after the first, other threads
        // still time out.
        EXPECT_TRUE(ReleaseMutex(s_m));
        EXPECT_EQ(otherThreadWait(0), WAIT_TIMEOUT) << "still owned once";
        EXPECT_TRUE(ReleaseMutex(s_m));
        EXPECT_EQ(otherThreadWait(0), WAIT_OBJECT_0);
        SetLastError(0);
        // Once the other thread has taken and released the mutex, this thread is no longer the
        // owner, so the release fails with ERROR_NOT_OWNER.
        EXPECT_FALSE(ReleaseMutex(s_m));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_OWNER));
    });
}

TEST_F(SyncTest, MutexOfAnEndedThreadIsAbandoned) {
    runInProcess([] {
        static HANDLE s_m;
        s_m = CreateMutexW(nullptr, FALSE, nullptr);
        HANDLE t = CreateThread(
            nullptr, 0, [](LPVOID) -> DWORD { return WaitForSingleObject(s_m, 0); }, nullptr, 0,
            nullptr);
        WaitForSingleObject(t, INFINITE);
        // The next wait returns WAIT_ABANDONED and takes ownership of the mutex.
        EXPECT_EQ(WaitForSingleObject(s_m, 0), WAIT_ABANDONED);
        EXPECT_EQ(WaitForSingleObject(s_m, 0), WAIT_OBJECT_0) << "owned now, recursively";
    });
}

TEST_F(SyncTest, CriticalSectionExcludesOtherThreads) {
    runInProcess([] {
        static CRITICAL_SECTION s_cs;
        // Static so that the captureless thread procedures can reach them.
        static int s_counter;
        s_counter = 0;
        InitializeCriticalSection(&s_cs);
        EnterCriticalSection(&s_cs);
        EnterCriticalSection(&s_cs);
        EXPECT_EQ(s_cs.OwnerThread, GetCurrentThreadId());
        // LockCount counts the owner's recursive entries, so two enters give 2.
        EXPECT_EQ(s_cs.LockCount, 2u);
        HANDLE t = CreateThread(
            nullptr, 0, [](LPVOID) -> DWORD { return TryEnterCriticalSection(&s_cs); }, nullptr, 0,
            nullptr);
        WaitForSingleObject(t, INFINITE);
        DWORD code = 9;
        GetExitCodeThread(t, &code);
        EXPECT_EQ(code, DWORD(FALSE));
        LeaveCriticalSection(&s_cs);
        LeaveCriticalSection(&s_cs);
        // After two leaves, the section has no owner.
        EXPECT_EQ(s_cs.OwnerThread, 0u);

        HANDLE workers[4];
        for (auto& w : workers) {
            w = CreateThread(
                nullptr, 0,
                [](LPVOID) -> DWORD {
                    for (int i = 0; i < 1000; ++i) {
                        EnterCriticalSection(&s_cs);
                        int seen = s_counter;
                        // The yield between reading and writing the counter widens the window, so
                        // without exclusion some increments would be lost.
                        std::this_thread::yield();
                        s_counter = seen + 1;
                        LeaveCriticalSection(&s_cs);
                    }
                    return 0;
                },
                nullptr, 0, nullptr);
        }
        // A wait on one handle returns WAIT_OBJECT_0 once the first worker ends.
        EXPECT_EQ(WaitForMultipleObjects(1, &workers[0], FALSE, INFINITE), WAIT_OBJECT_0);
        for (auto& w : workers)
            WaitForSingleObject(w, INFINITE);
        // 4 workers times 1000 increments is 4000 when none are lost.
        EXPECT_EQ(s_counter, 4000);
        DeleteCriticalSection(&s_cs);
    });
}

TEST_F(SyncTest, SleepAndTickCount) {
    runInProcess([] {
        DWORD start = GetTickCount();
        Sleep(30);
        // The difference is taken in unsigned DWORD arithmetic, so it stays correct even if the
        // tick count wraps during the sleep.
        EXPECT_GE(GetTickCount() - start, 30u);
    });
}

} // namespace
