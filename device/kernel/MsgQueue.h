#pragma once

// Point-to-point message queues. A queue is shared by its ends; each handle is one end, made
// for reading or for writing. The read end is signalled while a message waits, the write end
// while there is room.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "device/kernel/KernelObject.h"

namespace device {

class Kernel;

// The queue itself. Guarded by the kernel lock.
class MsgQueue {
public:
    struct Message {
        std::vector<std::uint8_t> data;
        std::uint32_t flags = 0;
    };

    MsgQueue(std::u16string name, std::uint32_t maxMessages, std::uint32_t maxMessage,
             bool allowBroken)
        : name(std::move(name)), maxMessages(maxMessages), maxMessage(maxMessage),
          allowBroken(allowBroken), readable(*this), writable(*this) {}

    bool full() const { return maxMessages != 0 && messages.size() >= maxMessages; }

    // Results are Win32 error codes; the kernel lock is taken inside. Both block up to
    // timeoutMs (0xFFFFFFFF: without limit) and wake up when the calling thread is stopped.
    std::uint32_t write(Kernel& kernel, const void* data, std::uint32_t size,
                        std::uint32_t timeoutMs, std::uint32_t flags);
    std::uint32_t read(Kernel& kernel, void* buffer, std::uint32_t size, std::uint32_t& got,
                       std::uint32_t timeoutMs, std::uint32_t& flags);

    const std::u16string name;       // empty for an unnamed queue
    const std::uint32_t maxMessages; // 0: no limit
    const std::uint32_t maxMessage;  // bytes
    const bool allowBroken;          // writes succeed with no reader

    std::deque<Message> messages;
    std::uint32_t readers = 0;
    std::uint32_t writers = 0;
    bool hadWriter = false; // a read that finds no writer left fails rather than waits

    struct Readable : KernelObject {
        explicit Readable(MsgQueue& q) : queue(q) {}
        bool isSignalled(std::uint32_t) const override { return !queue.messages.empty(); }
        MsgQueue& queue;
    } readable;
    struct Writable : KernelObject {
        explicit Writable(MsgQueue& q) : queue(q) {}
        bool isSignalled(std::uint32_t) const override { return !queue.full(); }
        MsgQueue& queue;
    } writable;
};

// One end of a queue, the object behind one queue handle.
class MsgQueueEnd : public KernelObject {
public:
    MsgQueueEnd(std::shared_ptr<MsgQueue> queue, bool read);

    bool isSignalled(std::uint32_t threadId) const override {
        return read ? queue->readable.isSignalled(threadId) : queue->writable.isSignalled(threadId);
    }
    void handleClosed() override;
    KernelObject& waitTarget() {
        return read ? static_cast<KernelObject&>(queue->readable)
                    : static_cast<KernelObject&>(queue->writable);
    }

    const std::shared_ptr<MsgQueue> queue;
    const bool read;
    bool open = true;
};

} // namespace device
