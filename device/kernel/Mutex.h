#pragma once

#include "device/kernel/KernelObject.h"

namespace device {

// A mutex owned by one thread at a time, recursively. When its owner ends without releasing
// it, the next waiter gets it with WAIT_ABANDONED.
class Mutex : public KernelObject {
public:
    bool isSignalled(std::uint32_t threadId) const override {
        return m_owner == 0 || m_owner == threadId;
    }
    bool acquire(std::uint32_t threadId) override {
        m_owner = threadId;
        ++m_count;
        bool abandoned = m_abandoned;
        m_abandoned = false;
        return abandoned;
    }

    std::uint32_t owner() const { return m_owner; }
    // False when threadId does not own it.
    bool release(std::uint32_t threadId) {
        if (m_owner == 0 || m_owner != threadId)
            return false;
        if (--m_count == 0)
            m_owner = 0;
        return true;
    }
    void abandon() {
        m_owner = 0;
        m_count = 0;
        m_abandoned = true;
    }

private:
    std::uint32_t m_owner = 0; // thread id, 0 when free
    std::uint32_t m_count = 0; // recursion depth of the owner
    bool m_abandoned = false;
};

} // namespace device
