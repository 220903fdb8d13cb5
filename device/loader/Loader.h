#pragma once

// Modules: programs and libraries loaded from device files, and the built-in modules.
//
// Every device process has its own instance of each module it loads (its own globals, its
// own reference count, its own HMODULE). Loads and unloads of one process are serialised by
// that process's loader lock, which is recursive and held while a library entry runs, so an
// entry may load and free libraries itself. The tables are guarded by one mutex that is never
// held while module code runs.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "device/kernel/KernelHost.h"
#include "device/loader/BuiltinModule.h"
#include "device/loader/ResourceImage.h"
#include "platform/loader.h"

namespace device {

class FileSystem;
class HostLibrary;
class Memory;
struct TestFaults;

class Loader {
public:
    // Modules are read from files, laid out in memory; private copies of module files go to
    // <folder>/tmp/modules. The built-in modules other than coredll.dll are registered by the
    // device.
    Loader(Memory& memory, FileSystem& files, const std::filesystem::path& folder,
           const TestFaults& faults);
    ~Loader();

    // --- Processes (the kernel's side) ---

    // Loads the program file at path into process pid and finds its WinMain. A Win32 error
    // code: ERROR_MOD_NOT_FOUND for a missing file, ERROR_BAD_EXE_FORMAT for a file that is
    // no module or has no entry.
    std::uint32_t loadProgram(std::uint32_t pid, std::u16string_view path, LoadedProgram& out);
    // The end of process pid: detachLibraries, then releaseModules. Call it on the process's
    // primary thread.
    void unloadProcess(std::uint32_t pid);
    // DllMain(DLL_PROCESS_DETACH) for each library still attached, the last attached first,
    // and the detach hooks of built-in modules. An exception from one entry (the device's
    // thread stop) does not keep the others from running; the first one is rethrown.
    void detachLibraries(std::uint32_t pid);
    // Unloads every module of the process, without further calls into them.
    void releaseModules(std::uint32_t pid);

    // --- Built-in modules ---

    // Adds a built-in module (or program, BuiltinModule::program). Registering a name again adds
    // the exports to the known ones and replaces hooks and resources that the new registration
    // gives.
    void registerBuiltin(BuiltinModule module);

    // --- Libraries (what LoadLibraryW and friends do, for an explicit process) ---

    // A name without a folder is a built-in module or a file in \Windows; a name with a
    // folder is that file (a built-in module's name in \Windows is still the built-in one).
    // ".dll" is added to a file name without an extension. Win32 error code.
    std::uint32_t loadLibrary(std::uint32_t pid, std::u16string_view name, HMODULE& out);
    std::uint32_t freeLibrary(std::uint32_t pid, HMODULE module);
    // Null when the process has no such module; an empty name asks for the program.
    HMODULE moduleHandle(std::uint32_t pid, std::u16string_view name) const;
    // The code address of an export: ERROR_INVALID_HANDLE, ERROR_PROC_NOT_FOUND.
    std::uint32_t procAddress(std::uint32_t pid, HMODULE module, const std::string& name,
                              FARPROC& out) const;
    // The host function behind an export, for device components that call into a module
    // directly (the Control Panel host calling CPlApplet); null when there is none.
    PocketHostProc hostProc(std::uint32_t pid, HMODULE module, const std::string& name) const;
    // The device path of a module of the process; a null module names the program.
    std::optional<std::u16string> moduleFileName(std::uint32_t pid, HMODULE module) const;
    // True when module is one of the process's modules (null: the process has a program).
    bool ownsModule(std::uint32_t pid, HMODULE module) const;

    // --- Resources ---

    // The resources of a loaded module of any process (the window system reads dialog
    // templates through this); null for an unknown module.
    std::shared_ptr<const ResourceImage> resources(HMODULE module) const;
    // A resource handle valid while the module stays loaded: ERROR_INVALID_HANDLE,
    // ERROR_RESOURCE_TYPE_NOT_FOUND, ERROR_RESOURCE_NAME_NOT_FOUND.
    std::uint32_t findResource(HMODULE module, const ResourceName& name, const ResourceName& type,
                               HRSRC& out) const;
    // The data behind a resource handle (HGLOBAL and HRSRC share their values), with the image
    // that holds it; null image for a handle that is not (or no longer) valid.
    std::pair<std::shared_ptr<const ResourceImage>, std::span<const std::uint8_t>>
    resourceData(std::uint32_t handle) const;

private:
    struct Module;
    struct Process;

    // The code address of a host function, in the device's code region; 0 for null.
    FARPROC codeAddress(PocketHostProc fn) const;
    std::shared_ptr<std::recursive_mutex> processLock(std::uint32_t pid);
    // The built-in module a path in \Windows names, or null.
    std::shared_ptr<const BuiltinModule> builtinFor(std::u16string_view path) const;
    std::shared_ptr<Module> find(std::uint32_t pid, HMODULE module) const;
    std::shared_ptr<HostLibrary> hostOf(const Module& module) const;
    std::shared_ptr<Module> findByPath(std::uint32_t pid, std::u16string_view key) const;
    std::uint32_t loadFile(std::uint32_t pid, std::u16string_view path, bool program,
                           std::shared_ptr<Module>& out);
    std::uint32_t loadBuiltin(std::uint32_t pid, std::shared_ptr<const BuiltinModule> builtin,
                              std::shared_ptr<Module>& out);
    std::uint32_t attach(const std::shared_ptr<Module>& module);
    void detach(Module& module);
    void add(const std::shared_ptr<Module>& module);
    void remove(const std::shared_ptr<Module>& module);
    void dispose(std::shared_ptr<Module> module);

    Memory& m_memory;
    FileSystem& m_files;
    const TestFaults& m_faults;
    std::filesystem::path m_copies; // private copies of module files while they are opened

    mutable std::mutex m_mutex;
    std::map<std::u16string, std::shared_ptr<const BuiltinModule>> m_builtins; // by folded name
    std::map<std::uint32_t, std::shared_ptr<Module>> m_modules;                // by HMODULE
    std::map<std::uint32_t, Process> m_processes;                              // by pid
    // Resource handle ranges: first handle of a module's range -> the module.
    std::map<std::uint32_t, std::shared_ptr<Module>> m_resourceRanges;
    std::uint32_t m_nextModule = 0x1000;
    std::uint32_t m_nextResource = 0x10000;
    std::uint64_t m_nextAttach = 1;
};

} // namespace device
