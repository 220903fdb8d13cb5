#pragma once

// Modules: programs and libraries loaded from device files, and the built-in modules.
// (Placeholder for the kernel's side of the contract until the loader lands.)

#include <cstdint>
#include <string_view>

#include "platform/loader.h"

namespace device {

class Device;

struct LoadedProgram {
    HMODULE module;
    PROGRAM_WINMAIN entry = nullptr;
    bool hiResAware = false;
};

class Loader {
public:
    explicit Loader(Device& device);
    ~Loader();

    // Loads the program at path into process pid; a Win32 error code.
    std::uint32_t loadProgram(std::uint32_t pid, std::u16string_view path, LoadedProgram& out);
    // Detaches and unloads every module of process pid.
    void unloadProcess(std::uint32_t pid);

private:
    Device& m_device;
};

} // namespace device
