// Platform entry points: threads.

#include <mutex>

#include "device/kernel/Kernel.h"
#include "device/kernel/Thread.h"
#include "device/kernel/ThreadStop.h"
#include "device/system/Device.h"
#include "platform/kernel.h"

using device::Kernel;

namespace {

std::shared_ptr<device::Thread> threadOf(Kernel& kernel, HANDLE handle) {
    auto thread = kernel.objectAsLocked<device::Thread>(handle.value);
    if (!thread)
        SetLastError(ERROR_INVALID_HANDLE);
    return thread;
}

} // namespace

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, DWORD, LPTHREAD_START_ROUTINE lpStartAddress,
                    LPVOID lpParameter, DWORD dwCreationFlags, LPDWORD lpThreadId) {
    device::stopPoint();
    if (device::testFault(device::Device::current(), "CreateThread")) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return HANDLE{};
    }
    Kernel* kernel = Kernel::current();
    if (!kernel || !lpStartAddress) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return HANDLE{};
    }
    std::uint32_t handle = 0, tid = 0;
    std::uint32_t error =
        kernel->createThread([=] { return lpStartAddress(lpParameter); },
                             (dwCreationFlags & CREATE_SUSPENDED) != 0, handle, tid);
    if (error) {
        SetLastError(error);
        return HANDLE{};
    }
    if (lpThreadId)
        *lpThreadId = tid;
    return HANDLE{handle};
}

DWORD ResumeThread(HANDLE hThread) {
    device::stopPoint();
    Kernel* kernel = Kernel::current();
    if (!kernel) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0xFFFFFFFF;
    }
    std::lock_guard lock(kernel->lock());
    auto thread = threadOf(*kernel, hThread);
    if (!thread)
        return 0xFFFFFFFF;
    DWORD previous = thread->suspendCount;
    if (previous > 0 && --thread->suspendCount == 0)
        kernel->changed().notify_all();
    return previous;
}

BOOL SetThreadPriority(HANDLE hThread, int nPriority) {
    device::stopPoint();
    Kernel* kernel = Kernel::current();
    if (!kernel) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (nPriority < THREAD_PRIORITY_TIME_CRITICAL || nPriority > THREAD_PRIORITY_IDLE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard lock(kernel->lock());
    auto thread = threadOf(*kernel, hThread);
    if (!thread)
        return FALSE;
    thread->priority = nPriority;
    return TRUE;
}

int GetThreadPriority(HANDLE hThread) {
    device::stopPoint();
    Kernel* kernel = Kernel::current();
    if (!kernel) {
        SetLastError(ERROR_INVALID_HANDLE);
        return THREAD_PRIORITY_ERROR_RETURN;
    }
    std::lock_guard lock(kernel->lock());
    auto thread = threadOf(*kernel, hThread);
    return thread ? thread->priority : THREAD_PRIORITY_ERROR_RETURN;
}

HANDLE GetCurrentThread() {
    return HANDLE{Kernel::kCurrentThreadHandle};
}

DWORD GetCurrentThreadId() {
    return Kernel::currentThreadId();
}

BOOL GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode) {
    device::stopPoint();
    Kernel* kernel = Kernel::current();
    if (!kernel || !lpExitCode) {
        SetLastError(kernel ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard lock(kernel->lock());
    auto thread = threadOf(*kernel, hThread);
    if (!thread)
        return FALSE;
    *lpExitCode = thread->ended ? thread->exitCode : STILL_ACTIVE;
    return TRUE;
}

void ExitThread(DWORD dwExitCode) {
    Kernel* kernel = Kernel::current();
    if (!kernel)
        std::abort();
    kernel->exitThread(dwExitCode);
}
