/*
 * Moves whole messages between the ends of a queue under the kernel lock. write copies the
 * caller's bytes into the deque and signals readable, and read copies the front message out, pops
 * it and signals writable. Both block through waitReady, which tests its condition first, fails at
 * once for a zero time-out, and otherwise waits on the kernel's change signal, with no deadline
 * for INFINITE. The reader and writer counts that MsgQueueEnd's constructor and handleClosed keep
 * decide when a side counts as broken, and broken is part of each wait condition, so a wait can
 * end with ERROR_PIPE_NOT_CONNECTED instead of data.
 */
#include "device/kernel/MsgQueue.h"

#include <cstring>
#include <mutex>

#include "device/kernel/Kernel.h"
#include "device/kernel/ThreadStop.h"
#include "platform/kernel.h"

namespace device {

namespace {

// Waits until ready() holds or the time-out passes; false on time-out.
template <class Ready>
bool waitReady(Kernel& kernel, std::unique_lock<std::mutex>& lock, std::uint32_t timeoutMs,
               Ready ready) {
    if (ready())
        return true;
    // A zero time-out only polls: the condition was just tested and failed, so it reports a
    // time-out without waiting.
    if (timeoutMs == 0)
        return false;
    if (timeoutMs == INFINITE)
        return waitInterruptible(kernel.changed(), lock, ready);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    return waitInterruptible(kernel.changed(), lock, deadline, ready);
}

} // namespace

std::uint32_t MsgQueue::write(Kernel& kernel, const void* data, std::uint32_t size,
                              std::uint32_t timeoutMs, std::uint32_t flags) {
    if (!data || size == 0)
        return ERROR_INVALID_PARAMETER;
    if (size > maxMessage)
        return ERROR_INSUFFICIENT_BUFFER;
    std::unique_lock lock(kernel.lock());
    // Unless allowBroken is set, a queue with no open read end rejects writes; this is tested
    // before the wait and again after it, because readers can close while the writer waits.
    auto broken = [&] { return readers == 0 && !allowBroken; };
    if (broken())
        return ERROR_PIPE_NOT_CONNECTED;
    // Waits for room or a broken queue; with maxMessages 2 and two messages queued, this blocks
    // until a read pops one.
    if (!waitReady(kernel, lock, timeoutMs, [&] { return !full() || broken(); }))
        return ERROR_TIMEOUT;
    if (broken())
        return ERROR_PIPE_NOT_CONNECTED;
    auto* bytes = static_cast<const std::uint8_t*>(data);
    // The bytes are copied, so the caller's buffer is free again at once; the flags travel with
    // the message and come back from read.
    messages.push_back({std::vector<std::uint8_t>(bytes, bytes + size), flags});
    kernel.signalLocked(readable);
    return ERROR_SUCCESS;
}

std::uint32_t MsgQueue::read(Kernel& kernel, void* buffer, std::uint32_t size, std::uint32_t& got,
                             std::uint32_t timeoutMs, std::uint32_t& flags) {
    got = 0;
    if (!buffer && size != 0)
        return ERROR_INVALID_PARAMETER;
    std::unique_lock lock(kernel.lock());
    // Once every writer has gone, an empty queue stays empty: fail rather than wait.
    auto broken = [&] { return writers == 0 && hadWriter; };
    // hadWriter keeps a queue that never had a writer from counting as broken, so a reader opened
    // before any writer waits instead of failing.
    if (!waitReady(kernel, lock, timeoutMs, [&] { return !messages.empty() || broken(); }))
        return ERROR_TIMEOUT;
    // Reached only when the wait ended on broken() with nothing queued; messages already queued
    // are still delivered after every writer has closed.
    if (messages.empty())
        return ERROR_PIPE_NOT_CONNECTED;
    Message& message = messages.front();
    // Example: a 100-byte message and a 64-byte buffer give ERROR_INSUFFICIENT_BUFFER with got set
    // to 100, the size the caller needs.
    if (message.data.size() > size) {
        // The message stays for a read with a buffer large enough.
        got = static_cast<std::uint32_t>(message.data.size());
        return ERROR_INSUFFICIENT_BUFFER;
    }
    std::memcpy(buffer, message.data.data(), message.data.size());
    got = static_cast<std::uint32_t>(message.data.size());
    // flags is written only on success, so a failed read leaves the caller's value as it was.
    flags = message.flags;
    messages.pop_front();
    kernel.signalLocked(writable);
    return ERROR_SUCCESS;
}

MsgQueueEnd::MsgQueueEnd(std::shared_ptr<MsgQueue> queue, bool read)
    : queue(std::move(queue)), read(read) {
    // Each end adds one to its side's count; handleClosed takes it off again.
    if (read) {
        ++this->queue->readers;
    } else {
        ++this->queue->writers;
        this->queue->hadWriter = true;
    }
}

void MsgQueueEnd::handleClosed() {
    // open makes a second close a no-op, so a count is never decremented twice for one end.
    if (!open)
        return;
    open = false;
    if (read)
        --queue->readers;
    else
        --queue->writers;
}

} // namespace device
