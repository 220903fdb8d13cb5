#pragma once

// What the kernel asks of the device above it: the program of a process loaded and unloaded,
// the soft reset's second half, the start-up once the device is up. The device hands itself
// in at boot; the kernel knows nothing of the loader or the shell.

#include <cstdint>
#include <string_view>

#include "platform/loader.h"

namespace device {

// A process's program, loaded: its module, its WinMain and whether it is hi-res aware.
struct LoadedProgram {
    HMODULE module;
    PROGRAM_WINMAIN entry = nullptr;
    bool hiResAware = false;
};

class KernelHost {
public:
    // Loads the program file at path into process pid and finds its WinMain; a Win32 error
    // code.
    virtual std::uint32_t loadProgram(std::uint32_t pid, std::u16string_view path,
                                      LoadedProgram& out) = 0;
    // The end of process pid, on its primary thread: its modules are detached and unloaded.
    virtual void unloadProcess(std::uint32_t pid) = 0;
    // A soft reset stopped every process: the volatile state of the components goes.
    virtual void resetVolatileState() = 0;
    // The device is up (booted, or done with a soft reset): the shell starts.
    virtual void startUp() = 0;

protected:
    ~KernelHost() = default;
};

} // namespace device
