#pragma once

// Built-in modules: libraries that the device itself provides (coredll.dll, aygshell.dll,
// gx.dll, ...). A component registers one with the loader at boot; LoadLibraryW finds it
// before any file. Each device process that loads it gets its own instance, with the hooks
// run on that process's thread.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/loader.h"
#include "platform/memory.h"
#include "platform/types.h"

namespace device {

class Loader;

struct BuiltinExport {
    std::string name;  // as GetProcAddressW is asked for it (decorated names included)
    PocketHostProc fn; // the host function behind the export
};

// One process's instance of a built-in module, as its hooks see it.
struct BuiltinInstance {
    std::uint32_t pid = 0;
    HMODULE module;
    // Export name -> code address, filled with the code addresses of the registered host
    // functions. The attach hook may change an entry, e.g. to an address inside an image it
    // laid out in device memory, so that the export's code stands where callers expect it.
    std::map<std::string, FARPROC> exports;
    // Whatever the hooks keep for this instance (an image's addresses, ...).
    std::shared_ptr<void> state;
    // The loader that attaches it, for a hook that loads other modules (set for each call).
    Loader* loader = nullptr;
};

struct BuiltinModule {
    std::u16string name; // "gx.dll": matched ignoring case
    std::vector<BuiltinExport> exports;
    // Run on the first load in a process, before LoadLibraryW returns; false fails the load
    // with ERROR_DLL_INIT_FAILED (and no detach).
    std::function<bool(BuiltinInstance&)> attach;
    // Run when the process releases its last reference or ends.
    std::function<void(BuiltinInstance&)> detach;
    // The module's .res image, served like a file module's resources; may be empty.
    std::vector<std::uint8_t> resources;
    // Set for a program of the device's own ("ctlpnl.exe"): its entry, which a process started
    // with that file in \Windows runs in place of a file's WinMain. LoadLibraryW never loads it.
    PROGRAM_WINMAIN program = nullptr;
    bool hiResAware = false; // the program draws for the panel's true resolution
};

} // namespace device
