// Device processes: exit codes, handles to them, their end, and stopping them.

#include <atomic>
#include <chrono>

#include "device/kernel/Kernel.h"
#include "platform/kernel.h"
#include "tests/support/DeviceTest.h"

namespace {

using namespace std::chrono_literals;
using testing_support::DeviceTest;

// Adds nothing to DeviceTest; the tests use runProcess, runInProcess, dev() and reboot() from it.
class ProcessTest : public DeviceTest {};

TEST_F(ProcessTest, ExitCodeIsWhatTheEntryReturnsOrWhatEndedIt) {
    // Each case's body is the entry of a fresh device process started by runProcess; expected is
    // the exit code that process must report.
    struct Case {
        const char* name;
        std::function<int()> body;
        std::int32_t expected;
    };
    const Case cases[] = {
        {"returns 7", [] { return 7; }, 7},
        {"returns -1", [] { return -1; }, -1},
        {"ExitProcess", []() -> int { ExitProcess(42); }, 42},
        {"ExitThread on the primary thread", []() -> int { ExitThread(9); }, 9},
        {"TerminateProcess on itself",
         [] {
             // The return 0 after this call must never run; an exit code of 5 shows that the
             // terminate code won.
             TerminateProcess(GetCurrentProcess(), 5);
             return 0;
         },
         5},
        {"ExitProcess from a second thread",
         [] {
             // The second thread ends the whole process with 77 while the primary thread is
             // blocked waiting for it.
             HANDLE t = CreateThread(
                 nullptr, 0, [](LPVOID) -> DWORD { ExitProcess(77); }, nullptr, 0, nullptr);
             WaitForSingleObject(t, INFINITE); // stopped by the process's end
             // Reached only if the primary thread kept running after another thread called
             // ExitProcess.
             ADD_FAILURE() << "the primary thread went on after ExitProcess";
             return 0;
         },
         77},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // runProcess reports how the wait ended and the exit code; every case here, including a
        // self-terminate, must end as Exited.
        auto result = runProcess(c.body);
        EXPECT_EQ(result.wait, device::ProcessWait::Exited);
        EXPECT_EQ(result.exitCode, c.expected);
    }
}

TEST_F(ProcessTest, IdentityAndCommandLine) {
    // The pid is kept so that it can be compared with the id of a later process.
    DWORD pid = 0;
    runInProcess([&] {
        pid = GetCurrentProcessId();
        EXPECT_NE(pid, 0u);
        EXPECT_NE(GetCurrentThreadId(), 0u);
        // The primary thread's id must differ from its process's id, so the two are not the same
        // number.
        EXPECT_NE(GetCurrentThreadId(), pid);
    });
    EXPECT_EQ(GetCurrentProcessId(), 0u) << "a host thread belongs to no process";
    DWORD second = 0;
    // The second process starts after the first has ended, so an equal id would mean the id was
    // reused.
    runInProcess([&] { second = GetCurrentProcessId(); });
    EXPECT_NE(second, pid) << "process ids are not reused";
}

TEST_F(ProcessTest, OpenProcessAndProgramPathOfAnotherProcess) {
    HANDLE release{};
    runInProcess([&] { release = CreateEventW(nullptr, TRUE, FALSE, u"release"); });
    std::atomic<DWORD> otherPid{0};
    std::uint32_t pid = 0;
    // startProcess takes a program path, a command line, the entry and an out pid, and returns 0
    // on success.
    ASSERT_EQ(dev().kernel().startProcess(
                  u"\\Windows\\Other.EXE", u"",
                  [&] {
                      otherPid = GetCurrentProcessId();
                      // Opens the named event and blocks on it, which keeps Other.EXE alive until
                      // the process below sets the event.
                      HANDLE ev = CreateEventW(nullptr, TRUE, FALSE, u"release");
                      WaitForSingleObject(ev, INFINITE);
                      return 3;
                  },
                  pid),
              0u);

    runInProcess([&] {
        HANDLE h = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, pid);
        ASSERT_TRUE(h);
        WCHAR path[MAX_PATH];
        // 18 is the length of "\Windows\Other.EXE" without its terminator: 9 characters for
        // "\Windows\" and 9 for "Other.EXE".
        EXPECT_EQ(GetModuleFileNameExW(h, HMODULE{}, path, MAX_PATH), 18u);
        EXPECT_EQ(std::u16string(path), u"\\Windows\\Other.EXE");

        WCHAR shortBuffer[5];
        // With 5 characters of room the call returns 5 and sets ERROR_INSUFFICIENT_BUFFER. The
        // buffer holds the first 4 characters plus a terminator, which is "\Win".
        EXPECT_EQ(GetModuleFileNameExW(h, HMODULE{}, shortBuffer, 5), 5u);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
        EXPECT_EQ(std::u16string(shortBuffer), u"\\Win");

        DWORD code = 0;
        EXPECT_TRUE(GetExitCodeProcess(h, &code));
        // STILL_ACTIVE while the other process is still blocked on the event.
        EXPECT_EQ(code, STILL_ACTIVE);
        HANDLE ev = CreateEventW(nullptr, TRUE, FALSE, u"release");
        SetEvent(ev);
        // A process handle becomes signalled when the process ends; the exit code then reads as
        // the 3 that its entry returned.
        EXPECT_EQ(WaitForSingleObject(h, 5000), WAIT_OBJECT_0);
        EXPECT_TRUE(GetExitCodeProcess(h, &code));
        EXPECT_EQ(code, 3u);
        CloseHandle(ev);
        CloseHandle(h);

        SetLastError(0);
        // The pid of a process that has ended no longer opens; it fails with
        // ERROR_INVALID_PARAMETER.
        EXPECT_FALSE(OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, pid)) << "it has ended";
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    });
    std::int32_t code = 0;
    // A 0 ms wait only polls. The process has already ended, so it reports Exited with code 3.
    EXPECT_EQ(dev().kernel().waitProcess(pid, 0ms, code), device::ProcessWait::Exited);
    EXPECT_EQ(code, 3);
    CloseHandle(release);
}

TEST_F(ProcessTest, EndingStopsOtherThreadsBlockedInWaitsAndClosesHandles) {
    std::atomic<bool> unwound{false};
    HANDLE kept{};
    runInProcess([&] {
        // The destructor sets the flag, so a true flag proves the thread's stack was unwound
        // rather than left behind.
        struct Flag {
            std::atomic<bool>& flag;
            ~Flag() { flag = true; }
        };
        // A static pointer carries the test's atomic into the captureless thread procedure.
        static std::atomic<bool>* s_unwound;
        s_unwound = &unwound;
        // Created inside the process and used from the host after the process ends, to show that
        // its handles were closed.
        kept = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        HANDLE t = CreateThread(
            nullptr, 0,
            [](LPVOID) -> DWORD {
                Flag f{*s_unwound};
                HANDLE never = CreateEventW(nullptr, TRUE, FALSE, nullptr);
                WaitForSingleObject(never, INFINITE);
                return 0;
            },
            nullptr, 0, nullptr);
        ASSERT_TRUE(t);
        // Gives the thread time to enter its endless wait before the primary thread returns and
        // ends the process.
        Sleep(20);
    });
    EXPECT_TRUE(unwound) << "the blocked thread was unwound when its process ended";
    SetLastError(0);
    EXPECT_FALSE(SetEvent(kept)) << "the process's handles were closed";
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

TEST_F(ProcessTest, StopProcessUnwindsEveryBlockingCall) {
    struct Case {
        const char* name;
        std::function<void()> block;
    };
    const Case cases[] = {
        {"Sleep", [] { Sleep(INFINITE); }},
        {"WaitForSingleObject",
         [] { WaitForSingleObject(CreateEventW(nullptr, FALSE, FALSE, nullptr), INFINITE); }},
        {"ReadMsgQueue",
         [] {
             // Same field order as MSGQUEUEOPTIONS: size, flags, 4 messages, 16 bytes, read end.
             // No writer is ever opened, so the read has nothing to return.
             MSGQUEUEOPTIONS o{sizeof o, 0, 4, 16, TRUE};
             HANDLE q = CreateMsgQueue(nullptr, &o);
             char buf[16];
             DWORD got, flags;
             ReadMsgQueue(q, buf, sizeof buf, &got, INFINITE, &flags);
         }},
        {"EnterCriticalSection",
         [] {
             // The helper thread enters cs and ends while still holding it, so the primary
             // thread's entry below is expected to block until the stop.
             static CRITICAL_SECTION cs;
             InitializeCriticalSection(&cs);
             HANDLE t = CreateThread(
                 nullptr, 0,
                 [](LPVOID) -> DWORD {
                     EnterCriticalSection(&cs);
                     return 0;
                 },
                 nullptr, 0, nullptr);
             WaitForSingleObject(t, INFINITE);
             EnterCriticalSection(&cs);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // blocked marks that the entry has started, returned would mean the blocking call came
        // back, and unwound marks that Flag's destructor ran.
        std::atomic<bool> blocked{false}, returned{false}, unwound{false};
        std::uint32_t pid = 0;
        ASSERT_EQ(dev().kernel().startProcess(
                      u"\\Windows\\block.exe", u"",
                      [&] {
                          struct Flag {
                              std::atomic<bool>& flag;
                              ~Flag() { flag = true; }
                          } f{unwound};
                          blocked = true;
                          c.block();
                          returned = true;
                          return 0;
                      },
                      pid),
                  0u);
        // Spins until the entry has started, then allows 20 ms more so that c.block() has most
        // likely reached its wait.
        while (!blocked)
            std::this_thread::sleep_for(1ms);
        std::this_thread::sleep_for(20ms);
        auto start = std::chrono::steady_clock::now();
        dev().kernel().stopProcess(pid);
        // stopProcess must finish within 2 s for every kind of blocking call.
        EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
        std::int32_t code = 0;
        EXPECT_EQ(dev().kernel().waitProcess(pid, 1000ms, code), device::ProcessWait::Exited);
        // A stopped process reports Kernel::kStoppedExitCode, not a code from its entry.
        EXPECT_EQ(code, std::int32_t(device::Kernel::kStoppedExitCode));
        // The blocking call never returned, yet destructors ran, so the stop unwound the stack.
        EXPECT_FALSE(returned);
        EXPECT_TRUE(unwound);
    }
}

TEST_F(ProcessTest, WaitProcessTimesOut) {
    std::uint32_t pid = 0;
    ASSERT_EQ(dev().kernel().startProcess(
                  u"\\Windows\\sleepy.exe", u"",
                  [] {
                      Sleep(INFINITE);
                      return 0;
                  },
                  pid),
              0u);
    std::int32_t code = 0;
    // The entry sleeps forever, so a 30 ms wait ends with Timeout.
    EXPECT_EQ(dev().kernel().waitProcess(pid, 30ms, code), device::ProcessWait::Timeout);
    dev().kernel().stopProcess(pid);
    // After stopProcess, the same short wait finds the process Exited.
    EXPECT_EQ(dev().kernel().waitProcess(pid, 30ms, code), device::ProcessWait::Exited);
}

TEST_F(ProcessTest, CreateProcessOfAMissingProgramFails) {
    runInProcess([] {
        PROCESS_INFORMATION pi{};
        EXPECT_FALSE(CreateProcessW(u"\\Windows\\nothere.exe", nullptr, nullptr, nullptr, FALSE, 0,
                                    nullptr, nullptr, nullptr, &pi));
        // Only a nonzero error is required; the exact code is not pinned down.
        EXPECT_NE(GetLastError(), 0u);
    });
}

TEST_F(ProcessTest, PowerOffStopsRunningProcesses) {
    std::atomic<bool> unwound{false};
    std::uint32_t pid = 0;
    ASSERT_EQ(dev().kernel().startProcess(
                  u"\\Windows\\forever.exe", u"",
                  [&] {
                      struct Flag {
                          std::atomic<bool>& flag;
                          ~Flag() { flag = true; }
                      } f{unwound};
                      // Blocks forever, so only the reboot below can end this process.
                      Sleep(INFINITE);
                      return 0;
                  },
                  pid),
              0u);
    // The test expects reboot() to stop the running process and unwind its stack.
    reboot();
    EXPECT_TRUE(unwound);
}

} // namespace
