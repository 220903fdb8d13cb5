#pragma once

#include <cstdint>
#include <memory>
#include <stop_token>

#include "device/kernel/KernelObject.h"

namespace device {

class Process;

// A device thread: a host thread that runs device code on behalf of a process. Its handle is
// signalled once it has ended. Fields other than the constants are guarded by the kernel lock.
class Thread : public KernelObject {
public:
    static constexpr std::uint32_t kStillActive = 0x103;

    Thread(std::uint32_t id, std::shared_ptr<Process> process)
        : id(id), process(std::move(process)) {}

    bool isSignalled(std::uint32_t) const override { return ended; }

    const std::uint32_t id;
    const std::shared_ptr<Process> process; // null for a thread that belongs to no process

    std::stop_source stop;                 // requested when the thread is to be stopped
    int priority = 3;                      // 0 (most urgent) to 7 (idle); only recorded
    std::uint32_t suspendCount = 0;        // the thread starts when this falls to 0
    bool exitCodeSet = false;              // ExitThread chose the exit code
    std::uint32_t exitCode = kStillActive; // STILL_ACTIVE until it ends
    bool ended = false;
};

} // namespace device
