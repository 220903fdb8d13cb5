#pragma once

// The base of every object behind a kernel handle. All state of kernel objects is guarded by
// the kernel's one lock; the methods below are called with it held.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace device {

// One thread blocked in WaitForSingleObject or WaitForMultipleObjects.
struct Waiter {
    std::uint32_t threadId = 0; // who waits: mutexes are owned by thread
    bool done = false;          // satisfied by one of its objects
    std::size_t index = 0;      // which one
    bool abandoned = false;     // a mutex whose owner ended without releasing it
};

class KernelObject {
public:
    virtual ~KernelObject() = default;

    // Whether a wait by thread threadId would be satisfied now.
    virtual bool isSignalled(std::uint32_t threadId) const = 0;
    // Takes the object for a satisfied wait: resets an auto-reset event, takes a mutex.
    // Returns true when the wait reports WAIT_ABANDONED.
    virtual bool acquire(std::uint32_t threadId) { return false; }
    // The handle that referred to this object was closed.
    virtual void handleClosed() {}

    // Waits registered on this object, oldest first: the first one gets an auto-reset event.
    std::vector<std::pair<Waiter*, std::size_t>> waiters;
};

} // namespace device
