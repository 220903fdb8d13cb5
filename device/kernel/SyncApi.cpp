// Platform entry points: handles, waits, events, mutexes, critical sections, time.

#include <condition_variable>
#include <mutex>
#include <thread>

#include "device/core/Text.h"
#include "device/kernel/Event.h"
#include "device/kernel/Kernel.h"
#include "device/kernel/Mutex.h"
#include "device/kernel/ThreadStop.h"
#include "device/system/Device.h"
#include "platform/kernel.h"

using device::Kernel;

namespace {

// Sets ERROR_INVALID_HANDLE when no kernel is current; each caller then returns its own failure
// value: a null handle, FALSE or WAIT_FAILED.
Kernel* kernelOrFail() {
    Kernel* kernel = Kernel::current();
    if (!kernel)
        SetLastError(ERROR_INVALID_HANDLE);
    return kernel;
}

// Creates or opens the named object of type T. Events and mutexes share one name space; a
// name held by an object of the other kind fails with ERROR_INVALID_HANDLE.
template <class T, class Make> HANDLE createNamed(LPCWSTR name, Make make) {
    Kernel* kernel = kernelOrFail();
    if (!kernel)
        return HANDLE{};
    // The name is measured before the kernel lock is taken, so an overlong name fails without
    // touching the name table; a name of exactly MAX_PATH characters is still accepted.
    std::u16string key(device::view(name));
    if (key.size() > MAX_PATH) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return HANDLE{};
    }
    // The lookup, the new handle and the name entry are all made under one hold of the kernel
    // lock, so two threads creating the same name end up sharing one object.
    std::lock_guard lock(kernel->lock());
    if (name) {
        if (auto existing = kernel->namedLocked(key)) {
            if (!std::dynamic_pointer_cast<T>(existing)) {
                SetLastError(ERROR_INVALID_HANDLE);
                return HANDLE{};
            }
            // Opening an existing object adds a second handle to the same object and reports
            // ERROR_ALREADY_EXISTS; a handle value of 0 means the table had no room.
            std::uint32_t handle = kernel->addHandleLocked(existing);
            SetLastError(handle ? ERROR_ALREADY_EXISTS : ERROR_NOT_ENOUGH_MEMORY);
            return HANDLE{handle};
        }
    }
    // make runs only for an unnamed object or a name nothing holds yet; the name is recorded only
    // after the handle exists, so a failed handle leaves the name free.
    auto obj = make(*kernel);
    std::uint32_t handle = kernel->addHandleLocked(obj);
    if (!handle) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return HANDLE{};
    }
    if (name)
        kernel->setNamedLocked(key, obj);
    SetLastError(ERROR_SUCCESS);
    return HANDLE{handle};
}

// Looks the event up and applies change while the kernel lock is held, so a set, signal and reset
// done in one change look like one step to every other caller that takes the lock.
template <class Change> BOOL changeEvent(HANDLE hEvent, Change change) {
    device::stopPoint();
    Kernel* kernel = kernelOrFail();
    if (!kernel)
        return FALSE;
    std::lock_guard lock(kernel->lock());
    auto event = kernel->objectAsLocked<device::Event>(hEvent.value);
    if (!event) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    change(*kernel, *event);
    return TRUE;
}

// Critical sections live in the record itself, guarded by the kernel lock: no allocation, so
// nothing to leak when a program forgets DeleteCriticalSection.
void enter(LPCRITICAL_SECTION cs, bool wait, bool& entered) {
    // Cleared first, so every early return reports that the section was not entered.
    entered = false;
    Kernel* kernel = Kernel::current();
    if (!kernel || !cs)
        return;
    std::uint32_t self = Kernel::currentThreadId();
    std::unique_lock lock(kernel->lock());
    // The owner may enter again: thread 7 entering twice leaves OwnerThread 7 and LockCount 2, and
    // it has to leave twice.
    auto free = [&] { return cs->OwnerThread == 0 || cs->OwnerThread == self; };
    if (!free()) {
        if (!wait)
            return;
        // Counted once for each entry that has to wait, not once for each wake-up.
        ++cs->dwContentions;
        // Woken through kernel->changed(), which LeaveCriticalSection notifies; the wait returns
        // false only when the thread is to be stopped, and then the section is not taken.
        if (!device::waitInterruptible(kernel->changed(), lock, free))
            return;
    }
    cs->OwnerThread = self;
    ++cs->LockCount;
    entered = true;
}

} // namespace

BOOL CloseHandle(HANDLE hObject) {
    device::stopPoint();
    Kernel* kernel = kernelOrFail();
    if (!kernel)
        return FALSE;
    // A false result from closeHandle is reported as ERROR_INVALID_HANDLE.
    if (!kernel->closeHandle(hObject.value)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) {
    device::stopPoint();
    Kernel* kernel = kernelOrFail();
    if (!kernel)
        return WAIT_FAILED;
    // The single handle value is passed as a one-element array, the same form that
    // WaitForMultipleObjects uses.
    return kernel->wait(&hHandle.value, 1, dwMilliseconds);
}

DWORD WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll,
                             DWORD dwMilliseconds) {
    device::stopPoint();
    // Only a wait for any one object is handled: a wait-all request, an empty or overlong list, or
    // a null array fails before the kernel is consulted.
    if (bWaitAll || nCount == 0 || nCount > MAXIMUM_WAIT_OBJECTS || !lpHandles) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    Kernel* kernel = kernelOrFail();
    if (!kernel)
        return WAIT_FAILED;
    // The bound check above keeps nCount within this array.
    std::uint32_t values[MAXIMUM_WAIT_OBJECTS];
    for (DWORD i = 0; i < nCount; ++i)
        values[i] = lpHandles[i].value;
    return kernel->wait(values, nCount, dwMilliseconds);
}

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES, BOOL bManualReset, BOOL bInitialState, LPCWSTR lpName) {
    device::stopPoint();
    // A test fault fails the call as if memory had run out, before any name or handle work is
    // done.
    if (device::testFault(device::Device::current(), "CreateEventW")) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return HANDLE{};
    }
    return createNamed<device::Event>(lpName, [&](Kernel&) {
        // Comparing with FALSE turns any nonzero BOOL into true.
        return std::make_shared<device::Event>(bManualReset != FALSE, bInitialState != FALSE);
    });
}

BOOL SetEvent(HANDLE hEvent) {
    return changeEvent(hEvent, [](Kernel& kernel, device::Event& event) {
        // The event is set before signalLocked sees it, so the waiters it checks find the event
        // signalled.
        event.set();
        kernel.signalLocked(event);
    });
}

BOOL ResetEvent(HANDLE hEvent) {
    return changeEvent(hEvent, [](Kernel&, device::Event& event) { event.reset(); });
}

// Releases the threads waiting now (all of them, or one for an auto-reset event) and leaves the
// event not signalled.
BOOL PulseEvent(HANDLE hEvent) {
    return changeEvent(hEvent, [](Kernel& kernel, device::Event& event) {
        // set, signalLocked and reset run in one hold of the kernel lock, so no other caller that
        // takes the lock sees the event signalled in between.
        event.set();
        kernel.signalLocked(event);
        event.reset();
    });
}

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL bInitialOwner, LPCWSTR lpName) {
    device::stopPoint();
    // The creating thread's id is read here but used only when a new mutex is made.
    std::uint32_t self = Kernel::currentThreadId();
    // Opening an existing mutex never takes it, even with bInitialOwner.
    return createNamed<device::Mutex>(lpName, [&](Kernel&) {
        auto mutex = std::make_shared<device::Mutex>();
        if (bInitialOwner)
            mutex->acquire(self);
        return mutex;
    });
}

BOOL ReleaseMutex(HANDLE hMutex) {
    device::stopPoint();
    Kernel* kernel = kernelOrFail();
    if (!kernel)
        return FALSE;
    std::lock_guard lock(kernel->lock());
    auto mutex = kernel->objectAsLocked<device::Mutex>(hMutex.value);
    if (!mutex) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // A release by a thread that does not own the mutex fails with ERROR_NOT_OWNER and signals
    // nothing.
    if (!mutex->release(Kernel::currentThreadId())) {
        SetLastError(ERROR_NOT_OWNER);
        return FALSE;
    }
    // Waiters are signalled only after a successful release, within the same hold of the lock.
    kernel->signalLocked(*mutex);
    return TRUE;
}

void InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
    device::stopPoint();
    // Value-initialising gives owner 0 and count 0, which is the state enter treats as free.
    if (lpCriticalSection)
        *lpCriticalSection = CRITICAL_SECTION{};
}

void DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
    device::stopPoint();
    Kernel* kernel = Kernel::current();
    if (!kernel || !lpCriticalSection)
        return;
    // Cleared under the kernel lock, so the clearing cannot interleave with an enter or leave of
    // the same section.
    std::lock_guard lock(kernel->lock());
    *lpCriticalSection = CRITICAL_SECTION{};
}

void EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
    device::stopPoint();
    bool entered;
    // Waits as long as needed; whether the section was entered is not reported to the caller.
    enter(lpCriticalSection, true, entered);
}

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
    device::stopPoint();
    bool entered;
    // Does not wait: a section that another thread owns gives FALSE at once.
    enter(lpCriticalSection, false, entered);
    return entered ? TRUE : FALSE;
}

void LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
    device::stopPoint();
    Kernel* kernel = Kernel::current();
    if (!kernel || !lpCriticalSection)
        return;
    std::lock_guard lock(kernel->lock());
    // Leaving a section the thread does not own changes nothing.
    if (lpCriticalSection->OwnerThread != Kernel::currentThreadId())
        return;
    // Only the last leave of a recursive owner frees the section, and notify_all wakes every
    // waiting enter so that it tests the section again.
    if (--lpCriticalSection->LockCount == 0) {
        lpCriticalSection->OwnerThread = 0;
        kernel->changed().notify_all();
    }
}

void Sleep(DWORD dwMilliseconds) {
    device::stopPoint();
    // A zero sleep only yields the processor.
    if (dwMilliseconds == 0) {
        std::this_thread::yield();
        return;
    }
    // A private condition variable: a sleeping thread wakes only when it is to be stopped.
    std::mutex mutex;
    std::condition_variable_any cv;
    std::unique_lock lock(mutex);
    auto never = [] { return false; };
    // The predicate never holds, so an infinite sleep ends only when the thread is to be stopped,
    // and a timed sleep ends at its deadline or at that point.
    if (dwMilliseconds == INFINITE)
        device::waitInterruptible(cv, lock, never);
    else
        device::waitInterruptible(
            cv, lock, std::chrono::steady_clock::now() + std::chrono::milliseconds(dwMilliseconds),
            never);
}

DWORD GetTickCount() {
    device::stopPoint();
    Kernel* kernel = Kernel::current();
    // Returns 0 when no kernel is current.
    return kernel ? kernel->tickCount() : 0;
}
