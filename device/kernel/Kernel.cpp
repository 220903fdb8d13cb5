/*
 * Keeps the kernel's handle table, named objects and waits, and a per-thread record of which
 * device thread is running. Each device thread stores itself in a thread_local pointer, which the
 * id, stop and pseudo-handle lookups read without the lock. Everything else runs under m_lock. A
 * waiter registers itself on every object it waits for, and whoever changes an object calls
 * signalLocked. That hands the object to registered waiters, oldest first, and wakes every sleeper
 * on m_changed to recheck. Handles are multiples of four that cycle through a fixed range; each is
 * tagged with the creating process, so closeHandlesOfLocked can sweep them when that process ends.
 */
#include "device/kernel/Kernel.h"

#include <atomic>

#include "device/kernel/MsgQueue.h"
#include "device/kernel/Mutex.h"
#include "device/kernel/Process.h"
#include "device/kernel/Thread.h"
#include "device/kernel/ThreadStop.h"
#include "platform/kernel.h"

namespace device {

namespace {

// Set by each device thread for its own lifetime and null on a host thread; this is how
// currentThread tells the two apart.
thread_local Thread* t_current = nullptr;
// A host thread's id, taken from the shared counter on first use and kept for the thread's life.
thread_local std::uint32_t t_hostThreadId = 0;

// Process and thread ids share one counter, as on the device; they never repeat while the host
// process lives, so a pid from before a soft reset names no new process.
std::atomic<std::uint32_t> g_nextId{0x1000};

constexpr std::uint32_t kFirstHandle = 0x00001000;
constexpr std::uint32_t kLastHandle = 0x3FFFFFFC;

} // namespace

// fetch_add returns the old value, so ids go 0x1000, 0x1004, 0x1008, and so on, and stay multiples
// of four.
std::uint32_t newKernelId() {
    return g_nextId.fetch_add(4);
}
void setCurrentThread(Thread* thread) {
    t_current = thread;
}

std::stop_token currentStopToken() {
    return t_current ? t_current->stop.get_token() : std::stop_token{};
}

// The uncaught_exceptions check stops a stop point reached in a destructor during unwinding from
// throwing a second exception, which would end the host process through std::terminate.
void stopPoint() {
    if (t_current && t_current->stop.stop_requested() && std::uncaught_exceptions() == 0)
        throw ThreadStop{};
}

// Unlike stopPoint, it throws without looking at the stop request; the same unwinding rule still
// holds.
void stopInterrupted() {
    if (std::uncaught_exceptions() == 0)
        throw ThreadStop{};
}

Kernel::Kernel(KernelHost& host)
    : m_host(host), m_bootTime(std::chrono::steady_clock::now().time_since_epoch().count()) {
    m_nextHandle = kFirstHandle;
    // Started last, once every member is set: the supervisor takes m_lock at once and waits for a
    // reset or shutdown request.
    m_supervisor = std::thread([this] { supervise(); });
}

Kernel::~Kernel() {
    // Joins the supervisor and stops the device threads while the members they use still exist.
    shutdown();
}

Thread* Kernel::currentThread() {
    return t_current;
}

std::uint32_t Kernel::currentThreadId() {
    if (t_current)
        return t_current->id;
    if (!t_hostThreadId)
        t_hostThreadId = newKernelId();
    return t_hostThreadId;
}

std::uint32_t Kernel::currentProcessId() {
    return t_current && t_current->process ? t_current->process->id : 0;
}

// The time since m_bootTime, cut to 32 bits. It wraps to 0 after 2^32 ms (about 49.7 days) and
// restarts at 0 after a soft reset, which rewrites m_bootTime.
std::uint32_t Kernel::tickCount() const {
    auto elapsed = std::chrono::steady_clock::now().time_since_epoch() -
                   std::chrono::steady_clock::duration(m_bootTime.load());
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

void Kernel::addProcessEndHook(std::function<void(std::uint32_t)> hook) {
    std::lock_guard lock(m_lock);
    m_processEndHooks.push_back(std::move(hook));
}

void Kernel::addThreadEndHook(std::function<void(std::uint32_t)> hook) {
    std::lock_guard lock(m_lock);
    m_threadEndHooks.push_back(std::move(hook));
}

void Kernel::addHandleRange(std::uint32_t mask, std::uint32_t base,
                            std::function<bool(std::uint32_t)> close) {
    std::lock_guard lock(m_lock);
    m_ranges.push_back({mask, base, std::move(close)});
}

// --- Handles ---

std::uint32_t Kernel::addHandleLocked(std::shared_ptr<KernelObject> obj) {
    // There are N usable values from kFirstHandle to kLastHandle; this refuses at N-1 entries, so
    // at least one value stays free and the probe loop below always ends.
    if (m_handles.size() >= (kLastHandle - kFirstHandle) / 4)
        return 0;
    // Skips values still in use after a wrap; from 0x3FFFFFFC, for example, the next candidate is
    // 0x1000.
    while (m_handles.count(m_nextHandle)) {
        m_nextHandle = m_nextHandle >= kLastHandle ? kFirstHandle : m_nextHandle + 4;
    }
    std::uint32_t handle = m_nextHandle;
    m_nextHandle = m_nextHandle >= kLastHandle ? kFirstHandle : m_nextHandle + 4;
    m_handles[handle] = {std::move(obj), currentProcessId()};
    return handle;
}

std::shared_ptr<KernelObject> Kernel::objectLocked(std::uint32_t handle) {
    // Looked up by pointer in m_threads so the caller gets a shared owner; a host thread has no
    // entry and gets null.
    if (handle == kCurrentThreadHandle) {
        for (auto& thread : m_threads) {
            if (thread.get() == t_current)
                return thread;
        }
        return nullptr;
    }
    if (handle == kCurrentProcessHandle) {
        if (!t_current || !t_current->process)
            return nullptr;
        // Looked up by id, so an ended process, already erased, yields null.
        auto it = m_processes.find(t_current->process->id);
        return it == m_processes.end() ? nullptr : it->second;
    }
    auto it = m_handles.find(handle);
    return it == m_handles.end() ? nullptr : it->second.object;
}

bool Kernel::closeHandle(std::uint32_t handle) {
    std::function<bool(std::uint32_t)> foreign;
    {
        std::lock_guard lock(m_lock);
        // Every range is checked, and the last match wins.
        for (auto& range : m_ranges) {
            if ((handle & range.mask) == range.base)
                foreign = range.close;
        }
        if (!foreign) {
            // Pseudo-handles report success and close nothing.
            if (handle == kCurrentProcessHandle || handle == kCurrentThreadHandle)
                return true;
            auto it = m_handles.find(handle);
            if (it == m_handles.end())
                return false;
            auto object = std::move(it->second.object);
            m_handles.erase(it);
            // The entry is erased before handleClosed runs; the moved shared_ptr keeps the object
            // alive until this block ends.
            object->handleClosed();
            m_changed.notify_all();
            return true;
        }
    }
    // Called after the lock is released, so the owning component may take its own locks or call
    // back into the kernel.
    return foreign(handle);
}

void Kernel::closeHandlesOfLocked(std::uint32_t pid) {
    // erase returns the next iterator, so the sweep continues after each removal.
    for (auto it = m_handles.begin(); it != m_handles.end();) {
        if (it->second.owner == pid) {
            it->second.object->handleClosed();
            it = m_handles.erase(it);
        } else {
            ++it;
        }
    }
    m_changed.notify_all();
}

// --- Named objects ---

std::shared_ptr<KernelObject> Kernel::namedLocked(const std::u16string& name) {
    auto it = m_named.find(name);
    if (it == m_named.end())
        return nullptr;
    // Entries hold weak pointers: once the last owner goes the name is free again, and the stale
    // entry is dropped here on lookup.
    auto obj = it->second.lock();
    if (!obj)
        m_named.erase(it);
    return obj;
}

void Kernel::setNamedLocked(const std::u16string& name, std::shared_ptr<KernelObject> obj) {
    m_named[name] = obj;
}

std::shared_ptr<MsgQueue> Kernel::namedQueueLocked(const std::u16string& name) {
    auto it = m_namedQueues.find(name);
    if (it == m_namedQueues.end())
        return nullptr;
    auto queue = it->second.lock();
    if (!queue)
        m_namedQueues.erase(it);
    return queue;
}

void Kernel::setNamedQueueLocked(const std::u16string& name, std::shared_ptr<MsgQueue> queue) {
    m_namedQueues[name] = queue;
}

// --- Waits ---

void Kernel::signalLocked(KernelObject& obj) {
    // Oldest waiter first. acquire can change the state, so with an auto-reset event the first
    // eligible waiter clears it and the rest find it unsignalled; a manual-reset event satisfies
    // all of them.
    for (auto& [waiter, index] : obj.waiters) {
        // A waiter already satisfied by another of its objects keeps that one; done is set only
        // once.
        if (waiter->done || !obj.isSignalled(waiter->threadId))
            continue;
        waiter->abandoned = obj.acquire(waiter->threadId);
        waiter->done = true;
        waiter->index = index;
    }
    // Woken threads recheck their own done flag, and the rest go back to sleep.
    m_changed.notify_all();
}

std::uint32_t Kernel::wait(const std::uint32_t* handles, std::uint32_t count,
                           std::uint32_t timeoutMs) {
    // Taken before the lock, so time spent waiting for the lock counts against the timeout.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::uint32_t self = currentThreadId();
    std::unique_lock lock(m_lock);

    std::vector<std::shared_ptr<KernelObject>> objects;
    std::vector<KernelObject*> targets;
    for (std::uint32_t i = 0; i < count; ++i) {
        auto obj = objectLocked(handles[i]);
        // Any bad handle fails the whole wait before anything is acquired.
        if (!obj) {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
        auto* end = dynamic_cast<MsgQueueEnd*>(obj.get());
        // A queue end is waited on through its target. objects keeps the shared pointers alive
        // while targets holds raw ones.
        targets.push_back(end ? &end->waitTarget() : obj.get());
        objects.push_back(std::move(obj));
    }
    // Fast path in handle order. With three handles of which the second and third are signalled,
    // only the second is acquired and the result is WAIT_OBJECT_0 + 1.
    for (std::uint32_t i = 0; i < count; ++i) {
        if (targets[i]->isSignalled(self))
            return (targets[i]->acquire(self) ? WAIT_ABANDONED : WAIT_OBJECT_0) + i;
    }
    // A zero timeout only polls: nothing is registered.
    if (timeoutMs == 0)
        return WAIT_TIMEOUT;

    Waiter waiter;
    waiter.threadId = self;
    struct Registration {
        Waiter& waiter;
        std::vector<KernelObject*>& targets;
        // Runs on every exit, exceptions included. Because lock was declared first, it is still
        // held here, so no object is left pointing at this frame's Waiter.
        ~Registration() {
            for (auto* target : targets) {
                std::erase_if(target->waiters, [&](auto& w) { return w.first == &waiter; });
            }
        }
    } registration{waiter, targets};
    // Each registration stores i, so signalLocked can report which handle satisfied the wait.
    for (std::uint32_t i = 0; i < count; ++i)
        targets[i]->waiters.emplace_back(&waiter, i);

    auto done = [&] { return waiter.done; };
    if (timeoutMs == INFINITE)
        waitInterruptible(m_changed, lock, done);
    else
        waitInterruptible(m_changed, lock, deadline, done);
    if (!waiter.done)
        return WAIT_TIMEOUT;
    return (waiter.abandoned ? WAIT_ABANDONED : WAIT_OBJECT_0) + waiter.index;
}

} // namespace device
