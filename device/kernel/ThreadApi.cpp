// Platform entry points: threads.

#include <mutex>

#include <cstdlib>

#include "device/core/TestFaults.h"
#include "device/kernel/ApiEntry.h"
#include "device/kernel/Kernel.h"
#include "device/kernel/Thread.h"
#include "platform/kernel.h"

using device::DeviceParts;
using device::Kernel;

namespace {

// Called with the kernel lock held; a null result sets ERROR_INVALID_HANDLE for the caller.
std::shared_ptr<device::Thread> threadOf(Kernel& kernel, HANDLE handle) {
    auto thread = kernel.objectAsLocked<device::Thread>(handle.value);
    if (!thread)
        SetLastError(ERROR_INVALID_HANDLE);
    return thread;
}

// Runs fn on the thread behind handle under the kernel's lock; failed (with
// ERROR_INVALID_HANDLE) when the handle names no thread.
template <class Result, class Fn>
Result withThread(const DeviceParts& parts, HANDLE handle, Result failed, Fn fn) {
    Kernel& kernel = *parts.kernel;
    std::lock_guard lock(kernel.lock());
    auto thread = threadOf(kernel, handle);
    return thread ? fn(kernel, *thread) : failed;
}

} // namespace

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, DWORD, LPTHREAD_START_ROUTINE lpStartAddress,
                    LPVOID lpParameter, DWORD dwCreationFlags, LPDWORD lpThreadId) {
    return device::apiCall(HANDLE{}, [&](const DeviceParts& parts) -> HANDLE {
        // A test fault fails the call as out of memory, before the start address is checked.
        if (device::testFault(parts.device, "CreateThread")) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return HANDLE{};
        }
        if (!lpStartAddress) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return HANDLE{};
        }
        std::uint32_t handle = 0, tid = 0;
        // The start routine and its parameter are captured by value, so the new thread can still
        // call them after CreateThread has returned.
        std::uint32_t error =
            parts.kernel->createThread([=] { return lpStartAddress(lpParameter); },
                                       (dwCreationFlags & CREATE_SUSPENDED) != 0, handle, tid);
        // A nonzero error from createThread becomes the last error, and the result is a null
        // handle.
        if (error) {
            SetLastError(error);
            return HANDLE{};
        }
        if (lpThreadId)
            *lpThreadId = tid;
        return HANDLE{handle};
    });
}

DWORD ResumeThread(HANDLE hThread) {
    // 0xFFFFFFFF is the failure result; on success the count from before the call is returned.
    return device::apiCall(DWORD(0xFFFFFFFF), [&](const DeviceParts& parts) -> DWORD {
        return withThread(parts, hThread, DWORD(0xFFFFFFFF),
                          [](Kernel& kernel, device::Thread& thread) -> DWORD {
                              // Example: a count of 2 returns 2 and leaves 1; a count of 1 returns
                              // 1, reaches 0 and wakes the waiters on changed() so the thread can
                              // start; a count of 0 returns 0 and changes nothing.
                              DWORD previous = thread.suspendCount;
                              if (previous > 0 && --thread.suspendCount == 0)
                                  kernel.changed().notify_all();
                              return previous;
                          });
    });
}

BOOL SetThreadPriority(HANDLE hThread, int nPriority) {
    return device::apiCall(FALSE, [&](const DeviceParts& parts) -> BOOL {
        // The range is checked before the lock is taken; an accepted value is only stored on the
        // thread.
        if (nPriority < THREAD_PRIORITY_TIME_CRITICAL || nPriority > THREAD_PRIORITY_IDLE) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        return withThread(parts, hThread, FALSE, [&](Kernel&, device::Thread& thread) -> BOOL {
            thread.priority = nPriority;
            return TRUE;
        });
    });
}

int GetThreadPriority(HANDLE hThread) {
    return device::apiCall(int(THREAD_PRIORITY_ERROR_RETURN), [&](const DeviceParts& parts) -> int {
        // THREAD_PRIORITY_ERROR_RETURN is the result when the handle names no thread.
        return withThread(parts, hThread, int(THREAD_PRIORITY_ERROR_RETURN),
                          [](Kernel&, device::Thread& thread) { return thread.priority; });
    });
}

HANDLE GetCurrentThread() {
    // A fixed pseudo handle rather than a table entry; no kernel lookup is made.
    return HANDLE{Kernel::kCurrentThreadHandle};
}

DWORD GetCurrentThreadId() {
    return Kernel::currentThreadId();
}

BOOL GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode) {
    return device::apiCall(FALSE, [&](const DeviceParts& parts) -> BOOL {
        if (!lpExitCode) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        // A thread that has not ended reports STILL_ACTIVE, whatever exitCode holds.
        return withThread(parts, hThread, FALSE, [&](Kernel&, device::Thread& thread) -> BOOL {
            *lpExitCode = thread.ended ? thread.exitCode : STILL_ACTIVE;
            return TRUE;
        });
    });
}

// Ends the calling thread by unwinding it: no guard (it stops anyway).
void ExitThread(DWORD dwExitCode) {
    // Without booted parts there is no kernel thread to end, so the host process aborts.
    const DeviceParts* parts = device::bootedParts();
    if (!parts)
        std::abort();
    parts->kernel->exitThread(dwExitCode);
}
