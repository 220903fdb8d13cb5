#pragma once

#include "device/kernel/KernelObject.h"

namespace device {

// A manual- or auto-reset event. An auto-reset event lets exactly one waiter through per set.
class Event : public KernelObject {
public:
    Event(bool manualReset, bool signalled) : m_manualReset(manualReset), m_signalled(signalled) {}

    bool isSignalled(std::uint32_t) const override { return m_signalled; }
    bool acquire(std::uint32_t) override {
        if (!m_manualReset)
            m_signalled = false;
        return false;
    }

    void set() { m_signalled = true; }
    void reset() { m_signalled = false; }

private:
    bool m_manualReset;
    bool m_signalled;
};

} // namespace device
