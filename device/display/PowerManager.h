#pragma once

// The power manager: the device's power state and the queues registered for its notifications.
//
// suspend() and resume() come from outside the device (pocket's script, the tests): they
// broadcast the transition to every registered queue and, on resume, put the LCD controller
// back into native scan-out, as the hardware comes out of sleep. Device threads are not frozen
// in between; the panel simply stays as it is.

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace device {

class Display;
class Kernel;
class MsgQueue;

class PowerManager {
public:
    static constexpr std::uint32_t kHandleBase = 0x50000000;
    static constexpr std::uint32_t kHandleMask = 0xF0000000;
    static constexpr std::uint32_t kMaxRegistrations = 256;

    PowerManager(Kernel& kernel, Display& display);
    ~PowerManager();

    // A registration handle, or 0 (with a Win32 error in error) when queueHandle is not the read
    // end of a message queue of the kernel or the table is full.
    std::uint32_t registerQueue(std::uint32_t queueHandle, std::uint32_t flags, std::uint32_t pid,
                                std::uint32_t& error);
    bool unregister(std::uint32_t handle, std::uint32_t pid);
    void processEnded(std::uint32_t pid);
    // Soft reset: every registration is gone with its process.
    void clear();

    // False when the device is already in that state (nothing is sent).
    bool suspend();
    bool resume();
    bool suspended() const;
    std::size_t registrations() const;

private:
    struct Registration {
        std::uint32_t handle = 0;
        std::uint32_t pid = 0;
        std::uint32_t flags = 0;
        std::shared_ptr<MsgQueue> queue;
    };

    void broadcast(std::uint32_t message, std::uint32_t flags);
    void dropLocked(std::vector<Registration>::iterator it);

    Kernel& m_kernel;
    Display& m_display;
    mutable std::mutex m_lock; // taken before the kernel lock, never inside it
    std::vector<Registration> m_registrations;
    std::uint32_t m_next = 1;
    bool m_suspended = false;
};

} // namespace device
