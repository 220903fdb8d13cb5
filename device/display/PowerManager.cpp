/*
 * Keeps the device's suspended flag and a table of message queues registered for power
 * notifications, and writes a POWER_BROADCAST record to the matching queues when the state
 * changes. registerQueue takes a writer count on the queue under the kernel lock. dropLocked gives
 * that count back and wakes readers, whether the registration ends through unregister, through its
 * process ending, or through clear. m_lock guards the table and the flag and is taken before the
 * kernel lock. broadcast copies the matching queues out and writes to them only after releasing
 * m_lock.
 */
#include "device/display/PowerManager.h"

#include <algorithm>

#include "device/display/Display.h"
#include "device/kernel/Kernel.h"
#include "device/kernel/MsgQueue.h"
#include "platform/display.h"
#include "platform/errors.h"

namespace device {

PowerManager::PowerManager(Kernel& kernel, Display& display)
    : m_kernel(kernel), m_display(display) {}

PowerManager::~PowerManager() {
    clear();
}

std::uint32_t PowerManager::registerQueue(std::uint32_t queueHandle, std::uint32_t flags,
                                          std::uint32_t pid, std::uint32_t& error) {
    std::lock_guard lock(m_lock);
    if (m_registrations.size() >= kMaxRegistrations) {
        error = ERROR_NOT_ENOUGH_MEMORY;
        return 0;
    }
    std::shared_ptr<MsgQueue> queue;
    {
        // Only an open read end of a message queue is accepted; a write end or a closed end is
        // rejected.
        std::lock_guard kernelLock(m_kernel.lock());
        auto end = m_kernel.objectAsLocked<MsgQueueEnd>(queueHandle);
        if (!end || !end->read || !end->open) {
            error = ERROR_INVALID_HANDLE;
            return 0;
        }
        queue = end->queue;
        // The power manager writes to the queue from now on.
        ++queue->writers;
        queue->hadWriter = true;
    }
    std::uint32_t handle = 0;
    // A handle is kHandleBase plus a counter that runs from 1 up to ~kHandleMask - 1 (0x0FFFFFFE)
    // and then wraps to 1, so a handle is never 0. The loop skips values still held by a live
    // registration, and the table holds at most kMaxRegistrations.
    do {
        handle = kHandleBase + m_next;
        m_next = m_next + 1 < ~kHandleMask ? m_next + 1 : 1;
    } while (std::any_of(m_registrations.begin(), m_registrations.end(),
                         [&](const Registration& r) { return r.handle == handle; }));
    m_registrations.push_back({handle, pid, flags, std::move(queue)});
    return handle;
}

// The caller holds m_lock. The erase invalidates it and every later iterator into the table.
void PowerManager::dropLocked(std::vector<Registration>::iterator it) {
    {
        std::lock_guard kernelLock(m_kernel.lock());
        --it->queue->writers;
        // A reader waiting on a queue that lost its last writer learns it now.
        m_kernel.signalLocked(it->queue->readable);
    }
    m_registrations.erase(it);
}

bool PowerManager::unregister(std::uint32_t handle, std::uint32_t pid) {
    std::lock_guard lock(m_lock);
    auto it =
        std::find_if(m_registrations.begin(), m_registrations.end(),
                     [&](const Registration& r) { return r.handle == handle && r.pid == pid; });
    if (it == m_registrations.end())
        return false;
    dropLocked(it);
    return true;
}

void PowerManager::processEnded(std::uint32_t pid) {
    std::lock_guard lock(m_lock);
    for (auto it = m_registrations.begin(); it != m_registrations.end();) {
        if (it->pid == pid) {
            dropLocked(it);
            // dropLocked invalidates iterators, so the scan restarts from the beginning after each
            // removal; the table is capped at kMaxRegistrations.
            it = m_registrations.begin();
        } else {
            ++it;
        }
    }
}

void PowerManager::clear() {
    std::lock_guard lock(m_lock);
    while (!m_registrations.empty())
        dropLocked(m_registrations.end() - 1);
    m_suspended = false;
}

bool PowerManager::suspend() {
    {
        std::lock_guard lock(m_lock);
        // The flag changes under m_lock, so of two racing calls only one goes on to broadcast.
        if (m_suspended)
            return false;
        m_suspended = true;
    }
    broadcast(PBT_TRANSITION, POWER_STATE_SUSPEND);
    return true;
}

bool PowerManager::resume() {
    {
        std::lock_guard lock(m_lock);
        if (!m_suspended)
            return false;
        m_suspended = false;
    }
    // The controller wakes up in its native state; programs that had reprogrammed it learn of
    // the resume from the notifications below.
    m_display.restoreNativeScanOut();
    broadcast(PBT_RESUME, 0);
    broadcast(PBT_TRANSITION, POWER_STATE_ON);
    return true;
}

bool PowerManager::suspended() const {
    std::lock_guard lock(m_lock);
    return m_suspended;
}

std::size_t PowerManager::registrations() const {
    std::lock_guard lock(m_lock);
    return m_registrations.size();
}

// A registration's flags act as a mask of message types: its queue gets the record only when those
// flags share a bit with message. Length counts only the SystemPowerState field.
void PowerManager::broadcast(std::uint32_t message, std::uint32_t flags) {
    POWER_BROADCAST record{};
    record.Message = message;
    record.Flags = flags;
    record.Length = sizeof record.SystemPowerState;
    std::vector<std::shared_ptr<MsgQueue>> queues;
    {
        std::lock_guard lock(m_lock);
        // Copying the shared pointers keeps each queue alive for the write, even if its
        // registration is dropped meanwhile.
        for (const auto& r : m_registrations)
            if (r.flags & message)
                queues.push_back(r.queue);
    }
    // Never waits: a queue that is full or has lost its reader misses the notification.
    for (auto& queue : queues)
        queue->write(m_kernel, &record, sizeof record, 0, 0);
}

} // namespace device
