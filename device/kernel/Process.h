#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "device/kernel/KernelObject.h"

namespace device {

class Thread;

// A device process. Its handle is signalled once it has ended: its primary thread returned (or
// was stopped), its other threads were stopped, its libraries detached and its handles closed.
// Fields other than the constants are guarded by the kernel lock.
class Process : public KernelObject {
public:
    static constexpr std::uint32_t kStillActive = 0x103;

    Process(std::uint32_t id, std::u16string path, std::u16string commandLine)
        : id(id), path(std::move(path)), commandLine(std::move(commandLine)) {}

    bool isSignalled(std::uint32_t) const override { return ended; }

    const std::uint32_t id;
    const std::u16string path;        // the program file, a device path
    const std::u16string commandLine; // without the program's own name

    std::uint32_t module = 0;        // the program's module handle, 0 for a host body
    bool hiResAware = false;         // the program draws for the panel's true resolution
    std::shared_ptr<Thread> primary; // null once the process has ended
    std::vector<std::shared_ptr<Thread>> threads; // live threads, the primary among them

    bool started = false;         // the program is loaded (or failed to load: startError)
    std::uint32_t startError = 0; // Win32 error of the load
    bool ending = false;          // no new threads; the others are being stopped
    bool exitCodeSet = false;     // ExitProcess, TerminateProcess or a fault chose the code
    std::uint32_t exitCode = kStillActive;
    bool ended = false;
    bool endedByReset = false; // stopped by a soft reset
};

} // namespace device
