// Platform entry points: processes.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "device/core/Text.h"
#include "device/kernel/ApiEntry.h"
#include "device/kernel/Kernel.h"
#include "device/kernel/Process.h"
#include "device/kernel/Thread.h"
#include "platform/kernel.h"

using device::DeviceParts;
using device::Kernel;

namespace {

// Callers hold the kernel lock; a handle that names no process sets ERROR_INVALID_HANDLE and gives
// null.
std::shared_ptr<device::Process> processOf(Kernel& kernel, HANDLE handle) {
    auto process = kernel.objectAsLocked<device::Process>(handle.value);
    if (!process)
        SetLastError(ERROR_INVALID_HANDLE);
    return process;
}

} // namespace

BOOL CreateProcessW(LPCWSTR lpApplicationName, LPWSTR lpCommandLine,
                    LPSECURITY_ATTRIBUTES lpProcessAttributes,
                    LPSECURITY_ATTRIBUTES lpThreadAttributes, BOOL bInheritHandles,
                    DWORD dwCreationFlags, LPVOID lpEnvironment, LPCWSTR lpCurrentDirectory,
                    LPVOID lpStartupInfo, LPPROCESS_INFORMATION lpProcessInformation) {
    return device::apiCall(FALSE, [&](const DeviceParts& parts) -> BOOL {
        Kernel& kernel = *parts.kernel;
        // Only the application name and command line are supported: any attributes, inheritance,
        // creation flags, environment, directory or startup info fail with
        // ERROR_INVALID_PARAMETER.
        if (!lpApplicationName || lpProcessAttributes || lpThreadAttributes || bInheritHandles ||
            dwCreationFlags || lpEnvironment || lpCurrentDirectory || lpStartupInfo) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        std::uint32_t pid = 0;
        // startProcess returns a Win32 error code and passes the new process id back through pid.
        std::uint32_t error =
            kernel.startProcess(device::view(lpApplicationName), device::view(lpCommandLine), pid);
        if (error) {
            SetLastError(error);
            return FALSE;
        }
        if (lpProcessInformation) {
            std::lock_guard lock(kernel.lock());
            *lpProcessInformation = {};
            lpProcessInformation->dwProcessId = pid;
            // The process may already have ended; its handles then name nothing.
            if (auto process = kernel.processLocked(pid)) {
                // Each handle filled in is a new handle-table entry on the process or thread
                // object.
                lpProcessInformation->hProcess = HANDLE{kernel.addHandleLocked(process)};
                // primary is null once the process has ended, which leaves hThread and dwThreadId
                // zero.
                if (process->primary) {
                    lpProcessInformation->hThread =
                        HANDLE{kernel.addHandleLocked(process->primary)};
                    lpProcessInformation->dwThreadId = process->primary->id;
                }
            }
        }
        return TRUE;
    });
}

HANDLE GetCurrentProcess() {
    // A fixed value, returned without adding anything to the handle table.
    return HANDLE{Kernel::kCurrentProcessHandle};
}

DWORD GetCurrentProcessId() {
    return Kernel::currentProcessId();
}

// Access and inheritance are ignored; an unknown id fails with ERROR_INVALID_PARAMETER rather than
// ERROR_INVALID_HANDLE.
HANDLE OpenProcess(DWORD, BOOL, DWORD dwProcessId) {
    return device::apiCall(HANDLE{}, [&](const DeviceParts& parts) -> HANDLE {
        Kernel& kernel = *parts.kernel;
        std::lock_guard lock(kernel.lock());
        auto process = kernel.processLocked(dwProcessId);
        if (!process) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return HANDLE{};
        }
        return HANDLE{kernel.addHandleLocked(process)};
    });
}

BOOL GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode) {
    return device::apiCall(FALSE, [&](const DeviceParts& parts) -> BOOL {
        Kernel& kernel = *parts.kernel;
        if (!lpExitCode) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        std::lock_guard lock(kernel.lock());
        auto process = processOf(kernel, hProcess);
        if (!process)
            return FALSE;
        *lpExitCode = process->ended ? process->exitCode : STILL_ACTIVE;
        return TRUE;
    });
}

BOOL TerminateProcess(HANDLE hProcess, UINT uExitCode) {
    return device::apiCall(FALSE, [&](const DeviceParts& parts) -> BOOL {
        Kernel& kernel = *parts.kernel;
        std::shared_ptr<device::Process> process;
        {
            // The lock is held only to look up the process; terminateProcess runs without it, and
            // the shared_ptr keeps the process alive meanwhile.
            std::lock_guard lock(kernel.lock());
            process = processOf(kernel, hProcess);
        }
        if (!process)
            return FALSE;
        kernel.terminateProcess(*process, uExitCode);
        return TRUE;
    });
}

// Ends the calling process by unwinding its thread: no guard, no stop point (it stops anyway).
void ExitProcess(UINT uExitCode) {
    const DeviceParts* parts = device::bootedParts();
    device::Thread* self = Kernel::currentThread();
    if (!parts || !self) {
        std::fprintf(stderr, "pocket: ExitProcess called on a host thread\n");
        std::abort();
    }
    // A thread that belongs to no process is ended through exitThread with the same code.
    if (!self->process)
        parts->kernel->exitThread(uExitCode);
    parts->kernel->terminateProcess(*self->process, uExitCode);
    // Throwing ThreadStop after terminateProcess unwinds the calling thread's stack, so
    // ExitProcess never returns to its caller.
    throw device::ThreadStop{};
}

DWORD GetModuleFileNameExW(HANDLE hProcess, HMODULE hModule, LPWSTR lpFilename, DWORD nSize) {
    return device::apiCall(DWORD(0), [&](const DeviceParts& parts) -> DWORD {
        Kernel& kernel = *parts.kernel;
        // nSize 0 is rejected because at least one character is needed for the terminator.
        if (!lpFilename || nSize == 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        std::u16string path;
        {
            std::lock_guard lock(kernel.lock());
            auto process = processOf(kernel, hProcess);
            if (!process)
                return 0;
            // Only the program's own module is known here; libraries are the loader's.
            if (hModule && hModule.value != process->module) {
                SetLastError(ERROR_INVALID_HANDLE);
                return 0;
            }
            path = process->path;
        }
        // A short buffer gets the path cut short, still terminated, and the error says so.
        DWORD copied = std::min<DWORD>(static_cast<DWORD>(path.size()), nSize - 1);
        std::copy_n(path.data(), copied, lpFilename);
        lpFilename[copied] = u'\0';
        // Example: a 20-character path with nSize 10 copies 9 characters, puts the terminator at
        // index 9 and returns 10 with ERROR_INSUFFICIENT_BUFFER; a path that fits returns its
        // length without the terminator.
        if (copied < path.size()) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return nSize;
        }
        return copied;
    });
}
