#pragma once

// Processes, threads, synchronisation, point-to-point message queues and the HAL.
//
// A thread that is to be stopped (its process ends, the device resets) leaves its current
// platform call by unwinding; a thread outside any platform call is stopped at its next one.
// Programs must let that unwinding pass: a catch (...) rethrows, and no blocking call is made
// from a noexcept function. Destructors that run during the unwinding may still call the
// platform: their calls do not throw again, and blocking ones return at once.
//
// A process ends when its primary thread returns from WinMain (the result is its exit code),
// calls ExitProcess or ExitThread, or is ended by TerminateProcess: its other threads are
// stopped, its libraries get their detach call, and its handles are closed.

#include "platform/errors.h"
#include "platform/types.h"

// Errors of kernel objects.
inline constexpr LONG ERROR_PIPE_NOT_CONNECTED = 233; // the queue's other end is gone
inline constexpr LONG ERROR_NOT_OWNER = 288; // ReleaseMutex by a thread that does not own it

// --- Time ---
PLATFORM_API void Sleep(DWORD dwMilliseconds);
PLATFORM_API DWORD GetTickCount();

// --- Handles and waits ---
inline constexpr DWORD WAIT_OBJECT_0 = 0x00000000;
inline constexpr DWORD WAIT_ABANDONED = 0x00000080;
inline constexpr DWORD WAIT_TIMEOUT = 0x00000102;
inline constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;
inline constexpr DWORD MAXIMUM_WAIT_OBJECTS = 64;

PLATFORM_API BOOL CloseHandle(HANDLE hObject);
PLATFORM_API DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds);
// Only wait-any (bWaitAll FALSE) is supported, as on the device: bWaitAll, no handles or more
// than MAXIMUM_WAIT_OBJECTS fail with ERROR_INVALID_PARAMETER.
PLATFORM_API DWORD WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll,
                                          DWORD dwMilliseconds);

// --- Events and mutexes ---
PLATFORM_API HANDLE CreateEventW(LPSECURITY_ATTRIBUTES lpEventAttributes, BOOL bManualReset,
                                 BOOL bInitialState, LPCWSTR lpName);
PLATFORM_API BOOL SetEvent(HANDLE hEvent);
PLATFORM_API BOOL ResetEvent(HANDLE hEvent);
PLATFORM_API BOOL PulseEvent(HANDLE hEvent);
// A named mutex that exists already is opened; GetLastError then says ERROR_ALREADY_EXISTS.
PLATFORM_API HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner,
                                 LPCWSTR lpName);
PLATFORM_API BOOL ReleaseMutex(HANDLE hMutex);

// --- Critical sections ---
struct CRITICAL_SECTION {
    DWORD LockCount;   // recursion count of the owner
    DWORD OwnerThread; // thread id of the owner, 0 when free
    void* Internal;    // the system's record
    DWORD dwContentions;
    DWORD needtrap;
};
using LPCRITICAL_SECTION = CRITICAL_SECTION*;

PLATFORM_API void InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
PLATFORM_API void DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
PLATFORM_API void EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
PLATFORM_API BOOL TryEnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
PLATFORM_API void LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection);

// --- Threads ---
using PTHREAD_START_ROUTINE = DWORD (*)(LPVOID lpThreadParameter);
using LPTHREAD_START_ROUTINE = PTHREAD_START_ROUTINE;

inline constexpr DWORD CREATE_SUSPENDED = 0x00000004;
inline constexpr DWORD STILL_ACTIVE = 0x00000103;

// Thread priorities run from 0 (most urgent) to 7 (idle) on this platform.
inline constexpr int THREAD_PRIORITY_TIME_CRITICAL = 0;
inline constexpr int THREAD_PRIORITY_HIGHEST = 1;
inline constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 2;
inline constexpr int THREAD_PRIORITY_NORMAL = 3;
inline constexpr int THREAD_PRIORITY_BELOW_NORMAL = 4;
inline constexpr int THREAD_PRIORITY_LOWEST = 5;
inline constexpr int THREAD_PRIORITY_ABOVE_IDLE = 6;
inline constexpr int THREAD_PRIORITY_IDLE = 7;
inline constexpr int THREAD_PRIORITY_ERROR_RETURN = 0x7FFFFFFF;

PLATFORM_API HANDLE CreateThread(LPSECURITY_ATTRIBUTES lpThreadAttributes, DWORD dwStackSize,
                                 LPTHREAD_START_ROUTINE lpStartAddress, LPVOID lpParameter,
                                 DWORD dwCreationFlags, LPDWORD lpThreadId);
PLATFORM_API DWORD ResumeThread(HANDLE hThread);
PLATFORM_API BOOL SetThreadPriority(HANDLE hThread, int nPriority);
PLATFORM_API int GetThreadPriority(HANDLE hThread);
// A pseudo-handle that names the calling thread wherever a thread handle is taken.
PLATFORM_API HANDLE GetCurrentThread();
PLATFORM_API DWORD GetCurrentThreadId();
PLATFORM_API BOOL GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode);
PLATFORM_API [[noreturn]] void ExitThread(DWORD dwExitCode);

// --- Processes ---
inline constexpr DWORD PROCESS_ALL_ACCESS = 0x001F0FFF;
inline constexpr DWORD PROCESS_QUERY_INFORMATION = 0x0400;
inline constexpr DWORD SYNCHRONIZE = 0x00100000;

struct PROCESS_INFORMATION {
    HANDLE hProcess;
    HANDLE hThread;
    DWORD dwProcessId;
    DWORD dwThreadId;
};
using LPPROCESS_INFORMATION = PROCESS_INFORMATION*;

// As on the device: no inheritance, no environment, no current directory; the arguments that
// do not exist there must be zero.
PLATFORM_API BOOL CreateProcessW(LPCWSTR lpApplicationName, LPWSTR lpCommandLine,
                                 LPSECURITY_ATTRIBUTES lpProcessAttributes,
                                 LPSECURITY_ATTRIBUTES lpThreadAttributes, BOOL bInheritHandles,
                                 DWORD dwCreationFlags, LPVOID lpEnvironment,
                                 LPCWSTR lpCurrentDirectory, LPVOID lpStartupInfo,
                                 LPPROCESS_INFORMATION lpProcessInformation);
// A pseudo-handle that names the calling process; closing it does nothing.
PLATFORM_API HANDLE GetCurrentProcess();
PLATFORM_API DWORD GetCurrentProcessId();
// ERROR_INVALID_PARAMETER for a process that does not run (any more).
PLATFORM_API HANDLE OpenProcess(DWORD dwDesiredAccess, BOOL bInheritHandle, DWORD dwProcessId);
PLATFORM_API BOOL GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode);
PLATFORM_API BOOL TerminateProcess(HANDLE hProcess, UINT uExitCode);
PLATFORM_API [[noreturn]] void ExitProcess(UINT uExitCode);
// The program path of a process (hModule null or the program's own module). A buffer too short
// gets the path cut to nSize - 1 characters and terminated; the result is then nSize and the
// last error ERROR_INSUFFICIENT_BUFFER.
PLATFORM_API DWORD GetModuleFileNameExW(HANDLE hProcess, HMODULE hModule, LPWSTR lpFilename,
                                        DWORD nSize);

// --- Point-to-point message queues ---
struct MSGQUEUEOPTIONS {
    DWORD dwSize; // sizeof(MSGQUEUEOPTIONS), 20
    DWORD dwFlags;
    DWORD dwMaxMessages; // 0: no limit
    DWORD cbMaxMessage;
    BOOL bReadAccess;
};
using LPMSGQUEUEOPTIONS = MSGQUEUEOPTIONS*;
static_assert(sizeof(MSGQUEUEOPTIONS) == 20);

inline constexpr DWORD MSGQUEUE_NOPRECOMMIT = 0x00000001;
inline constexpr DWORD MSGQUEUE_ALLOW_BROKEN = 0x00000002;
inline constexpr DWORD MSGQUEUE_MSGALERT = 0x00000001;

// Queues with the same name are the two ends of one queue (the second CreateMsgQueue sets
// ERROR_ALREADY_EXISTS and keeps the queue's limits); an unnamed queue's other end is made with
// OpenMsgQueue. The read end is signalled while a message waits, the write end while there is
// room. Writes and reads wait up to their time-out (ERROR_TIMEOUT); a message longer than
// cbMaxMessage fails with ERROR_INSUFFICIENT_BUFFER, as does a read whose buffer is too short
// (the message stays queued, its size in *lpNumberOfBytesRead). A write with no reader left
// fails with ERROR_PIPE_NOT_CONNECTED unless the queue was made with MSGQUEUE_ALLOW_BROKEN; so
// does a read of an empty queue whose writers have all gone.
PLATFORM_API HANDLE CreateMsgQueue(LPCWSTR lpszName, LPMSGQUEUEOPTIONS lpOptions);
PLATFORM_API HANDLE OpenMsgQueue(HANDLE hSrcProc, HANDLE hMsgQ, LPMSGQUEUEOPTIONS lpOptions);
PLATFORM_API BOOL WriteMsgQueue(HANDLE hMsgQ, LPVOID lpBuffer, DWORD cbDataSize, DWORD dwTimeout,
                                DWORD dwFlags);
PLATFORM_API BOOL ReadMsgQueue(HANDLE hMsgQ, LPVOID lpBuffer, DWORD cbBufferSize,
                               LPDWORD lpNumberOfBytesRead, DWORD dwTimeout, DWORD* pdwFlags);
PLATFORM_API BOOL CloseMsgQueue(HANDLE hMsgQ);

// --- HAL ---
inline constexpr DWORD IOCTL_HAL_REBOOT = 0x0101003C;

// IOCTL_HAL_REBOOT does not return: every process is stopped and the device boots again.
// Should the reset fail, it returns FALSE.
PLATFORM_API BOOL KernelIoControl(DWORD dwIoControlCode, LPVOID lpInBuf, DWORD nInBufSize,
                                  LPVOID lpOutBuf, DWORD nOutBufSize, LPDWORD lpBytesReturned);
