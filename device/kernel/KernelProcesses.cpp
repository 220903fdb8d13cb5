// Processes, threads, stopping them, and the soft reset: the half of Kernel that starts and
// ends host threads.

#include <cstdio>
#include <exception>

#include "device/core/Text.h"
#include "device/kernel/Kernel.h"
#include "device/kernel/KernelHost.h"
#include "device/kernel/Mutex.h"
#include "device/kernel/Process.h"
#include "device/kernel/Thread.h"
#include "device/kernel/ThreadStop.h"
#include "platform/kernel.h"

namespace device {

// Defined in Kernel.cpp, beside the id counter and the thread_local current thread.
std::uint32_t newKernelId();
void setCurrentThread(Thread* thread);

namespace {

// What a C++ exception that nobody catches ends a process with on the device.
constexpr std::uint32_t kUnhandledException = 0xE06D7363;
// The show-command passed as WinMain's last argument.
constexpr int kShowNormal = 1;

// Builds text for stderr messages, such as "thread 4100 of process 4096 (path)" with ids in
// decimal; a thread of no process gets only its id.
std::string describe(const Thread& thread) {
    std::string text = "thread " + std::to_string(thread.id);
    if (thread.process)
        text += " of process " + std::to_string(thread.process->id) + " (" +
                toUtf8(thread.process->path) + ")";
    return text;
}

// The first code wins. After stopProcess sets kStoppedExitCode, a program that then returns 0
// still ends with 0xFFFFFFFF.
void setExitCodeLocked(Process& process, std::uint32_t code) {
    if (process.exitCodeSet)
        return;
    process.exitCodeSet = true;
    process.exitCode = code;
}

} // namespace

void Kernel::reportUnstopped(const Thread& thread) {
    std::fprintf(stderr, "pocket: %s did not stop within %lld s; going on without it\n",
                 describe(thread).c_str(), static_cast<long long>(kStopGrace.count()));
}

std::shared_ptr<Process> Kernel::processLocked(std::uint32_t pid) {
    auto it = m_processes.find(pid);
    return it == m_processes.end() ? nullptr : it->second;
}

std::shared_ptr<Thread> Kernel::spawnLocked(std::shared_ptr<Process> process,
                                            std::function<void(Thread&)> run) {
    // The lambda holds its own shared pointer, so the Thread lives until the host thread finishes,
    // even after it leaves m_threads.
    auto thread = std::make_shared<Thread>(newKernelId(), process);
    try {
        std::thread host([this, thread, run = std::move(run)] {
            setCurrentThread(thread.get());
            run(*thread);
            setCurrentThread(nullptr);
            std::lock_guard lock(m_lock);
            --m_hostThreads;
            m_changed.notify_all();
        });
        // Nothing joins a device thread. m_hostThreads counts it until it has made its last use of
        // the lock, and shutdown waits for that count to reach zero.
        host.detach();
    } catch (const std::system_error&) {
        // Thread creation failed: nothing was counted or listed, and both callers report
        // ERROR_NOT_ENOUGH_MEMORY.
        return nullptr;
    }
    // The new thread cannot get past its first use of the lock, which the caller holds.
    ++m_hostThreads;
    // A thread made by a host caller belongs to no process and goes only into m_threads.
    if (process)
        process->threads.push_back(thread);
    m_threads.push_back(thread);
    return thread;
}

// --- Processes ---

std::uint32_t Kernel::startProcess(std::u16string_view path, std::u16string_view commandLine,
                                   std::uint32_t& pid) {
    return launchProcess(path, commandLine, nullptr, pid);
}

std::uint32_t Kernel::startProcess(std::u16string_view path, std::u16string_view commandLine,
                                   std::function<int()> body, std::uint32_t& pid) {
    // An empty body would make runPrimary load the program file instead, so it is refused here.
    if (!body)
        return ERROR_INVALID_PARAMETER;
    return launchProcess(path, commandLine, std::move(body), pid);
}

std::uint32_t Kernel::launchProcess(std::u16string_view path, std::u16string_view commandLine,
                                    std::function<int()> body, std::uint32_t& pid) {
    pid = 0;
    std::unique_lock lock(m_lock);
    // A process started while the device resets waits for it to be up again; the supervisor
    // starting the shell of the rebooted device must not wait for a reset it is to perform.
    bool bySupervisor = std::this_thread::get_id() == m_supervisorId;
    if (!waitInterruptible(m_changed, lock, [&] {
            return m_shuttingDown || bySupervisor || (!m_resetRequested && !m_resetting);
        }))
        return ERROR_ACCESS_DENIED;
    // Checked again because shutdown is one of the conditions that ends the wait above.
    if (m_shuttingDown)
        return ERROR_ACCESS_DENIED;
    auto process =
        std::make_shared<Process>(newKernelId(), std::u16string(path), std::u16string(commandLine));
    // Listed before its thread starts, so waitProcess and stopProcess find it at once.
    m_processes[process->id] = process;
    auto primary = spawnLocked(process, [this, process, body = std::move(body)](Thread& thread) {
        runPrimary(*process, thread, body);
    });
    if (!primary) {
        // Undone on failure, so no live entry is left without a thread.
        m_processes.erase(process->id);
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    process->primary = primary;
    // Blocks until runPrimary has marked the start, so startError holds the load's result; pid is
    // set only after that.
    if (!waitInterruptible(m_changed, lock, [&] { return process->started; }))
        return ERROR_ACCESS_DENIED;
    pid = process->id;
    return process->startError;
}

void Kernel::runPrimary(Process& process, Thread& thread, const std::function<int()>& body) {
    // Acts once per process. The first call decides startError, so the closing markStarted call is
    // a no-op after a normal start.
    auto markStarted = [&](std::uint32_t error) {
        std::lock_guard lock(m_lock);
        if (process.started)
            return;
        process.started = true;
        process.startError = error;
        // A failed start also becomes the exit code; a file with no WinMain, for example, ends
        // with ERROR_BAD_EXE_FORMAT.
        if (error)
            setExitCodeLocked(process, error);
        m_changed.notify_all();
    };
    try {
        // A process stopped before this point never loads its program.
        stopPoint();
        int result = 0;
        if (body) {
            // With a body, the start succeeds at once, so startProcess returns while body runs.
            markStarted(0);
            result = body();
        } else {
            LoadedProgram loaded{};
            // The load runs on the primary thread itself, without the kernel lock.
            std::uint32_t error = m_host.loadProgram(process.id, process.path, loaded);
            if (error == 0 && !loaded.entry)
                error = ERROR_BAD_EXE_FORMAT;
            {
                std::lock_guard lock(m_lock);
                process.module = loaded.module.value;
                process.hiResAware = loaded.hiResAware;
            }
            markStarted(error);
            if (error == 0) {
                // The program may write into its command line, as into any buffer it owns.
                std::u16string commandLine = process.commandLine;
                // The previous-instance argument is always empty.
                result = loaded.entry(loaded.module, HINSTANCE{}, commandLine.data(), kShowNormal);
            }
        }
        std::lock_guard lock(m_lock);
        // Takes effect only if nothing set the code first, for example ExitThread or
        // TerminateProcess.
        setExitCodeLocked(process, static_cast<std::uint32_t>(result));
    } catch (const ThreadStop&) {
    } catch (const std::exception& e) {
        // Reported, and the process ends with kUnhandledException, as an uncaught C++ exception
        // ends one on the device.
        std::fprintf(stderr, "pocket: process %u (%s) ended by an uncaught exception: %s\n",
                     process.id, toUtf8(process.path).c_str(), e.what());
        std::lock_guard lock(m_lock);
        setExitCodeLocked(process, kUnhandledException);
    } catch (...) {
        std::fprintf(stderr, "pocket: process %u (%s) ended by an uncaught exception\n", process.id,
                     toUtf8(process.path).c_str());
        std::lock_guard lock(m_lock);
        setExitCodeLocked(process, kUnhandledException);
    }
    // Stopped before its program was even loaded.
    markStarted(ERROR_ACCESS_DENIED);
    // Reached on every path, stopped or not, so every started process is ended and recorded.
    endProcess(process, thread);
}

bool Kernel::waitThreadsEnded(std::unique_lock<std::mutex>& lock,
                              const std::vector<std::shared_ptr<Thread>>& threads,
                              std::chrono::steady_clock::duration grace) {
    auto allEnded = [&] {
        for (auto& thread : threads) {
            if (!thread->ended)
                return false;
        }
        return true;
    };
    // Not interruptible: the stopping thread itself may be one that is being stopped.
    if (m_changed.wait_for(lock, grace, allEnded))
        return true;
    // Each straggler is reported but not waited for again; the caller goes on.
    for (auto& thread : threads) {
        if (!thread->ended)
            reportUnstopped(*thread);
    }
    return false;
}

void Kernel::endProcess(Process& process, Thread& primary) {
    std::unique_lock lock(m_lock);
    // From here on, createThread refuses new threads for this process.
    process.ending = true;
    std::vector<std::shared_ptr<Thread>> others;
    for (auto& thread : process.threads) {
        if (thread.get() != &primary) {
            // Only the other threads are asked to stop; the primary is the one running this code.
            thread->stop.request_stop();
            others.push_back(thread);
        }
    }
    waitThreadsEnded(lock, others, kStopGrace);

    // The libraries' detach calls run on the primary thread as on the device, and may wait
    // themselves; they get a fresh stop request of their own.
    primary.stop = std::stop_source();
    // Copied under the lock and run without it, so the hooks may take the lock themselves.
    // Unloading comes first, so the hooks see a process whose libraries are already detached.
    auto hooks = m_processEndHooks;
    lock.unlock();
    try {
        m_host.unloadProcess(process.id);
    } catch (const ThreadStop&) {
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pocket: unloading process %u failed: %s\n", process.id, e.what());
    }
    for (auto& hook : hooks) {
        try {
            hook(process.id);
        } catch (const ThreadStop&) {
        } catch (const std::exception& e) {
            std::fprintf(stderr, "pocket: ending process %u: %s\n", process.id, e.what());
        }
    }
    lock.lock();
    // Applies only when nothing set the code, for example when the process was stopped before its
    // program returned.
    setExitCodeLocked(process, kStoppedExitCode);
    threadEnded(primary, lock);
    // Runs after threadEnded, so mutexes the primary owned are abandoned while their handles still
    // exist.
    closeHandlesOfLocked(process.id);
    process.ended = true;
    // A process that ends during a reset is marked, and waitProcess then reports SoftReset.
    process.endedByReset = m_resetting;
    // m_ended outlives the live entry, so waitProcess still finds the exit code after the erase
    // below.
    m_ended[process.id] = {process.exitCode, process.endedByReset};
    m_processes.erase(process.id);
    // The primary thread refers to its process: let go of it so that the two can be freed.
    process.primary.reset();
    // Wakes waits on the process handle.
    signalLocked(process);
}

// --- Threads ---

std::uint32_t Kernel::createThread(std::function<std::uint32_t()> startRoutine, bool suspended,
                                   std::uint32_t& handle, std::uint32_t& tid) {
    std::lock_guard lock(m_lock);
    Thread* self = currentThread();
    // A host caller makes a thread of no process.
    std::shared_ptr<Process> process = self ? self->process : nullptr;
    // An ending process gets no new threads; nor does anyone while the device goes down.
    if ((process && process->ending) || m_resetting || m_shuttingDown)
        return ERROR_ACCESS_DENIED;
    auto thread = spawnLocked(process, [this, startRoutine = std::move(startRoutine)](
                                           Thread& self) { runSecondary(self, startRoutine); });
    if (!thread)
        return ERROR_NOT_ENOUGH_MEMORY;
    // Set after spawning but still under the lock, which runSecondary must take before it reads
    // the count.
    thread->suspendCount = suspended ? 1 : 0;
    // The handle is owned by the calling process, so it is closed when that process ends.
    handle = addHandleLocked(thread);
    tid = thread->id;
    return 0;
}

void Kernel::runSecondary(Thread& thread, const std::function<std::uint32_t()>& startRoutine) {
    try {
        {
            std::unique_lock lock(m_lock);
            // Blocks while the thread is suspended.
            waitInterruptible(m_changed, lock, [&] { return thread.suspendCount == 0; });
        }
        stopPoint();
        std::uint32_t code = startRoutine();
        std::lock_guard lock(m_lock);
        if (!thread.exitCodeSet) {
            thread.exitCodeSet = true;
            thread.exitCode = code;
        }
    } catch (const ThreadStop&) {
    } catch (const std::exception& e) {
        // Only this thread ends. No exit code is set, so threadEnded falls back to the process's
        // code or 0.
        std::fprintf(stderr, "pocket: %s ended by an uncaught exception: %s\n",
                     describe(thread).c_str(), e.what());
    } catch (...) {
        std::fprintf(stderr, "pocket: %s ended by an uncaught exception\n",
                     describe(thread).c_str());
    }
    std::unique_lock lock(m_lock);
    // Copied under the lock and run without it, as in endProcess.
    auto hooks = m_threadEndHooks;
    lock.unlock();
    for (auto& hook : hooks) {
        try {
            hook(thread.id);
        } catch (const ThreadStop&) {
        } catch (const std::exception& e) {
            std::fprintf(stderr, "pocket: ending %s: %s\n", describe(thread).c_str(), e.what());
        }
    }
    lock.lock();
    threadEnded(thread, lock);
}

void Kernel::threadEnded(Thread& thread, std::unique_lock<std::mutex>&) {
    // Fallback for a thread that stopped or failed before setting a code: its process's code if
    // set, else 0.
    if (!thread.exitCodeSet) {
        thread.exitCodeSet = true;
        thread.exitCode =
            thread.process && thread.process->exitCodeSet ? thread.process->exitCode : 0;
    }
    thread.ended = true;
    // Mutexes the thread still owns are abandoned and signalled, so their next waiter gets
    // WAIT_ABANDONED; only mutexes with a handle in the table are seen.
    for (auto& [handle, entry] : m_handles) {
        auto* mutex = dynamic_cast<Mutex*>(entry.object.get());
        if (mutex && mutex->owner() == thread.id) {
            mutex->abandon();
            signalLocked(*mutex);
        }
    }
    if (thread.process)
        std::erase_if(thread.process->threads, [&](auto& t) { return t.get() == &thread; });
    std::erase_if(m_threads, [&](auto& t) { return t.get() == &thread; });
    // Runs last, once ended is set, and wakes waits on the thread's handle.
    signalLocked(thread);
}

void Kernel::exitThread(std::uint32_t exitCode) {
    Thread* self = currentThread();
    // ExitThread needs a device thread to unwind; on a host thread the host process aborts.
    if (!self) {
        std::fprintf(stderr, "pocket: ExitThread called on a host thread\n");
        std::abort();
    }
    {
        std::lock_guard lock(m_lock);
        if (!self->exitCodeSet) {
            self->exitCodeSet = true;
            self->exitCode = exitCode;
        }
        // The primary thread's exit code is its process's.
        if (self->process && self->process->primary.get() == self)
            setExitCodeLocked(*self->process, exitCode);
    }
    // Caught by runPrimary or runSecondary, which then end the thread as if its routine had
    // returned.
    throw ThreadStop{};
}

void Kernel::terminateProcess(Process& process, std::uint32_t exitCode) {
    {
        std::lock_guard lock(m_lock);
        // An ended process keeps its code and gets no stop requests.
        if (!process.ended) {
            setExitCodeLocked(process, exitCode);
            requestStopLocked(process);
        }
    }
    // On the caller's own process it unwinds at once, without waiting for a stop point.
    if (currentThread() && currentThread()->process.get() == &process)
        throw ThreadStop{};
}

void Kernel::requestStopLocked(Process& process) {
    for (auto& thread : process.threads)
        thread->stop.request_stop();
}

void Kernel::fault(const char* what) {
    Thread* self = currentThread();
    if (!self || !self->process) {
        std::fprintf(stderr, "pocket: %s on a thread of no device process\n", what);
        std::abort();
    }
    std::fprintf(stderr, "pocket: process %u (%s) stopped: %s\n", self->process->id,
                 toUtf8(self->process->path).c_str(), what);
    terminateProcess(*self->process, kAccessViolation);
    throw ThreadStop{};
}

// --- Waiting for and stopping processes from the host ---

ProcessWait Kernel::waitProcess(std::uint32_t pid, std::chrono::milliseconds timeout,
                                std::int32_t& exitCode) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    std::unique_lock lock(m_lock);
    // A pid that is neither live nor recorded counts as ended, so an unknown pid returns at once
    // with -1.
    auto ended = [&] { return m_ended.count(pid) || !m_processes.count(pid); };
    // A zero timeout means no limit, not an immediate check.
    if (timeout.count() == 0)
        waitInterruptible(m_changed, lock, ended);
    else if (!waitInterruptible(m_changed, lock, deadline, ended))
        return ProcessWait::Timeout;
    auto it = m_ended.find(pid);
    if (it == m_ended.end()) {
        exitCode = -1; // never a process of this device
        return ProcessWait::Exited;
    }
    exitCode = static_cast<std::int32_t>(it->second.exitCode);
    if (!it->second.byReset)
        return ProcessWait::Exited;
    // Report the reset once the device is up again, its shell included.
    waitInterruptible(m_changed, lock,
                      [&] { return (!m_resetting && !m_startingUp) || m_shuttingDown; });
    return ProcessWait::SoftReset;
}

void Kernel::stopProcess(std::uint32_t pid) {
    std::unique_lock lock(m_lock);
    auto process = processLocked(pid);
    if (!process)
        return;
    setExitCodeLocked(*process, kStoppedExitCode);
    requestStopLocked(*process);
    // The primary thread stops the others within one grace period, then runs the detach calls.
    if (!m_changed.wait_for(lock, 2 * kStopGrace, [&] { return process->ended; }) &&
        process->primary && !process->primary->ended)
        reportUnstopped(*process->primary);
}

void Kernel::stopAllAndWait() {
    std::unique_lock lock(m_lock);
    // Exit codes are set first, so a process that ends from the stop request is recorded with
    // kStoppedExitCode unless it already had a code.
    for (auto& [pid, process] : m_processes)
        setExitCodeLocked(*process, kStoppedExitCode);
    for (auto& thread : m_threads)
        thread->stop.request_stop();
    // Every device thread, of a process or not, must leave m_threads; those that don't are
    // reported and left running.
    if (m_changed.wait_for(lock, 2 * kStopGrace, [&] { return m_threads.empty(); }))
        return;
    for (auto& thread : m_threads)
        reportUnstopped(*thread);
}

void Kernel::shutdown() {
    {
        std::lock_guard lock(m_lock);
        // A second call, such as the destructor's after an explicit shutdown, returns at once.
        if (m_shuttingDown)
            return;
        m_shuttingDown = true;
        m_changed.notify_all();
    }
    // The supervisor is joined first, so a reset under way finishes, shell start included, and
    // none runs while the threads are being stopped.
    if (m_supervisor.joinable())
        m_supervisor.join();
    stopAllAndWait();
    std::unique_lock lock(m_lock);
    // Threads that did not stop were reported; wait no longer for them.
    m_changed.wait_for(lock, kStopGrace, [&] { return m_hostThreads == 0; });
}

// --- Soft reset ---

void Kernel::softReset() {
    std::unique_lock lock(m_lock);
    // A reset under way (or starting its shell) has already begun: this request gets the next.
    std::uint64_t target = m_resets + 1 + (m_resetting || m_startingUp ? 1 : 0);
    // With m_resets at 2, for example, an idle device gives target 3 and a reset under way gives
    // 4, since that reset may have stopped everything before this request.
    m_resetRequested = true;
    m_changed.notify_all();
    if (currentThread()) {
        // Never returns: the reset stops this thread with every other one.
        waitInterruptible(m_changed, lock, [] { return false; });
        return;
    }
    // A host caller waits until its reset has completed, shell start included, or until the device
    // shuts down.
    m_changed.wait(lock, [&] { return m_resets >= target || m_shuttingDown; });
}

void Kernel::supervise() {
    std::unique_lock lock(m_lock);
    // Stored under the lock, so launchProcess can tell the supervisor's own shell start from other
    // callers.
    m_supervisorId = std::this_thread::get_id();
    for (;;) {
        m_changed.wait(lock, [&] { return m_resetRequested || m_shuttingDown; });
        if (m_shuttingDown)
            return;
        m_resetting = true;
        // Cleared at the start, so a request made during this reset triggers another round.
        m_resetRequested = false;
        // Unlocked for the reset: stopAllAndWait takes the lock itself, and the threads being
        // stopped need it to end.
        lock.unlock();
        performReset();
        lock.lock();
        // The shell starts as a process of the rebooted device: processes may start again.
        m_resetting = false;
        m_startingUp = true;
        m_changed.notify_all();
        lock.unlock();
        // Unlocked while the shell starts, because starting it launches a process, which takes the
        // lock and waits for its primary thread.
        m_host.startUp();
        lock.lock();
        m_startingUp = false;
        // Counted only after the shell has started; host callers waiting in softReset compare
        // against this.
        ++m_resets;
        m_changed.notify_all();
    }
}

void Kernel::performReset() {
    // Threads are stopped first, and only then do the tables go.
    stopAllAndWait();
    {
        std::lock_guard lock(m_lock);
        for (auto& [handle, entry] : m_handles)
            entry.object->handleClosed();
        m_handles.clear();
        m_named.clear();
        m_namedQueues.clear();
        // Handle numbering and tickCount restart as after a boot; process and thread ids do not.
        m_nextHandle = 0x1000;
        m_bootTime = std::chrono::steady_clock::now().time_since_epoch().count();
    }
    // Called outside the lock, so the components can drop their own volatile state.
    m_host.resetVolatileState();
}

} // namespace device
