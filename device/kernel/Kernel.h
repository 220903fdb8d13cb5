#pragma once

// Device processes and threads, kernel objects and their handles, waits, the soft reset.
//
// Every device thread is a host thread. All kernel objects live under one lock; whoever changes
// an object's state calls signal() on it, which hands it to waiting threads and wakes them.
// Handles are 32-bit values from one table; each remembers the process that made it, so that
// a process's handles are closed when it ends. Process and thread ids come from one counter
// that never repeats while the host process lives.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

namespace device {

class KernelHost;
class KernelObject;
class MsgQueue;
class Process;
class Thread;

enum class ProcessWait { Exited, SoftReset, Timeout };

class Kernel {
public:
    // How long the device waits for a thread that is to be stopped before it reports it and
    // goes on without it.
    static constexpr std::chrono::seconds kStopGrace{5};
    // Pseudo-handles for the calling process and thread. No table hands them out, and
    // INVALID_HANDLE_VALUE stays invalid.
    static constexpr std::uint32_t kCurrentProcessHandle = 0xFFFFFFF0;
    static constexpr std::uint32_t kCurrentThreadHandle = 0xFFFFFFF1;
    // Exit code of a process ended by a fault (a call into an address that holds no code).
    static constexpr std::uint32_t kAccessViolation = 0xC0000005;
    // Exit code of a process that pocket or the tests stopped.
    static constexpr std::uint32_t kStoppedExitCode = 0xFFFFFFFF;

    explicit Kernel(KernelHost& host);
    ~Kernel();
    Kernel(const Kernel&) = delete;
    Kernel& operator=(const Kernel&) = delete;

    // --- Processes, for pocket run and the tests ---

    // Starts the program at path (a device path) through the loader; the result is a Win32
    // error code (the load's), pid the new process's id.
    std::uint32_t startProcess(std::u16string_view path, std::u16string_view commandLine,
                               std::uint32_t& pid);
    // Starts a process whose primary thread runs body in place of a program's WinMain; its
    // result is the exit code. No module is loaded.
    std::uint32_t startProcess(std::u16string_view path, std::u16string_view commandLine,
                               std::function<int()> body, std::uint32_t& pid);
    // Waits until the process has ended (timeout 0: without limit). SoftReset: a soft reset
    // stopped it; it returns once the device has booted again.
    ProcessWait waitProcess(std::uint32_t pid, std::chrono::milliseconds timeout,
                            std::int32_t& exitCode);
    // Stops the process and waits (a bounded time) for its end.
    void stopProcess(std::uint32_t pid);
    // Stops every device thread and the supervisor; used at power-off.
    void shutdown();

    // --- Hooks for other components ---

    // Called on the primary thread of an ending process, after its libraries detached and
    // before its handles are closed (the window system destroys the process's windows here).
    void addProcessEndHook(std::function<void(std::uint32_t pid)> hook);
    // Called on a secondary thread that is ending (returned or stopped), before its handle is
    // signalled (the window system destroys the thread's windows here).
    void addThreadEndHook(std::function<void(std::uint32_t tid)> hook);
    // Handles (h & mask) == base belong to another component; CloseHandle hands them to close.
    void addHandleRange(std::uint32_t mask, std::uint32_t base,
                        std::function<bool(std::uint32_t)> close);

    // --- For the platform entry points. Methods marked "locked" expect lock() held. ---

    std::mutex& lock() { return m_lock; }
    std::condition_variable_any& changed() { return m_changed; }

    // The calling device thread, or null on a host thread.
    static Thread* currentThread();
    // The calling thread's id; a host thread gets one of its own on first use.
    static std::uint32_t currentThreadId();
    // The calling thread's process id, 0 on a host thread or a thread of no process.
    static std::uint32_t currentProcessId();

    // A new handle for obj, owned by the calling process (locked).
    std::uint32_t addHandleLocked(std::shared_ptr<KernelObject> obj);
    // The object behind a handle (pseudo-handles included), or null (locked).
    std::shared_ptr<KernelObject> objectLocked(std::uint32_t handle);
    template <class T> std::shared_ptr<T> objectAsLocked(std::uint32_t handle) {
        return std::dynamic_pointer_cast<T>(objectLocked(handle));
    }
    // Closes a kernel handle or hands it to the component whose range it is in.
    bool closeHandle(std::uint32_t handle);
    // Hands obj to waiters it now satisfies and wakes them (locked).
    void signalLocked(KernelObject& obj);
    // Wait-any over the handles: WAIT_OBJECT_0 + i, WAIT_ABANDONED + i, WAIT_TIMEOUT, or
    // WAIT_FAILED with the last error set.
    std::uint32_t wait(const std::uint32_t* handles, std::uint32_t count, std::uint32_t timeoutMs);

    // Named events and mutexes share one name space (locked). Null when absent.
    std::shared_ptr<KernelObject> namedLocked(const std::u16string& name);
    void setNamedLocked(const std::u16string& name, std::shared_ptr<KernelObject> obj);
    std::shared_ptr<MsgQueue> namedQueueLocked(const std::u16string& name);
    void setNamedQueueLocked(const std::u16string& name, std::shared_ptr<MsgQueue> queue);

    // Threads. startRoutine runs on the new thread; its result is the exit code.
    std::uint32_t createThread(std::function<std::uint32_t()> startRoutine, bool suspended,
                               std::uint32_t& handle, std::uint32_t& tid);
    [[noreturn]] void exitThread(std::uint32_t exitCode);
    // Ends the process with exitCode: every thread of it is stopped. When it is the calling
    // thread's process, this does not return.
    void terminateProcess(Process& process, std::uint32_t exitCode);
    // The calling process ends with kAccessViolation; on a host thread the host process aborts.
    [[noreturn]] void fault(const char* what);
    std::shared_ptr<Process> processLocked(std::uint32_t pid);
    // Power-off has begun (locked).
    bool shuttingDownLocked() const { return m_shuttingDown; }

    // Milliseconds since the device booted (the last soft reset included).
    std::uint32_t tickCount() const;

    // Soft reset: stops every process and boots the device again. On a device thread this does
    // not return; on a host thread it returns once the device is up again.
    void softReset();

private:
    struct HandleEntry {
        std::shared_ptr<KernelObject> object;
        std::uint32_t owner = 0; // process id, 0 for a host thread
    };
    struct HandleRange {
        std::uint32_t mask, base;
        std::function<bool(std::uint32_t)> close;
    };
    struct EndedProcess {
        std::uint32_t exitCode = 0;
        bool byReset = false;
    };

    std::uint32_t launchProcess(std::u16string_view path, std::u16string_view commandLine,
                                std::function<int()> body, std::uint32_t& pid);
    std::shared_ptr<Thread> spawnLocked(std::shared_ptr<Process> process,
                                        std::function<void(Thread&)> run);
    void runPrimary(Process& process, Thread& thread, const std::function<int()>& body);
    void runSecondary(Thread& thread, const std::function<std::uint32_t()>& startRoutine);
    void threadEnded(Thread& thread, std::unique_lock<std::mutex>& lock);
    void endProcess(Process& process, Thread& primary);
    void requestStopLocked(Process& process);
    bool waitThreadsEnded(std::unique_lock<std::mutex>& lock,
                          const std::vector<std::shared_ptr<Thread>>& threads,
                          std::chrono::steady_clock::duration grace);
    void closeHandlesOfLocked(std::uint32_t pid);
    void stopAllAndWait();
    void supervise();
    void performReset();
    void reportUnstopped(const Thread& thread);

    KernelHost& m_host;
    std::mutex m_lock;
    std::condition_variable_any m_changed;

    std::unordered_map<std::uint32_t, HandleEntry> m_handles;
    std::uint32_t m_nextHandle = 0;
    std::vector<HandleRange> m_ranges;
    std::unordered_map<std::u16string, std::weak_ptr<KernelObject>> m_named;
    std::unordered_map<std::u16string, std::weak_ptr<MsgQueue>> m_namedQueues;

    std::unordered_map<std::uint32_t, std::shared_ptr<Process>> m_processes; // live ones
    std::unordered_map<std::uint32_t, EndedProcess> m_ended;
    std::vector<std::shared_ptr<Thread>> m_threads; // every live device thread
    std::uint32_t m_hostThreads = 0;                // host threads that still touch the kernel
    std::vector<std::function<void(std::uint32_t)>> m_processEndHooks;
    std::vector<std::function<void(std::uint32_t)>> m_threadEndHooks;

    std::atomic<std::chrono::steady_clock::rep> m_bootTime{0};
    bool m_resetRequested = false;
    bool m_resetting = false;
    bool m_startingUp = false;  // a reset is done and the device starts its shell
    std::uint64_t m_resets = 0; // completed soft resets
    bool m_shuttingDown = false;
    std::thread m_supervisor;
    std::thread::id m_supervisorId; // set by the supervisor itself (locked)
};

} // namespace device
