#pragma once

// The virtual device: one per host process at a time. It owns the components behind
// platform/ and lives from boot to power-off; a soft reset stops every device process and
// boots again, keeping the registry and the RAM files.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "device/core/DeviceError.h"
#include "device/core/DeviceOptions.h"
#include "device/kernel/KernelHost.h"

namespace device {

class Registry;
class FileSystem;
class Memory;
class Kernel;
class Loader;
class Display;
class PowerManager;
class WindowSystem;
class Painter;
class GxRuntime;

struct DeviceConfig {
    std::filesystem::path folder; // registry store, RAM files, the lock
    std::filesystem::path rom;    // the ROM image: default.reg and Windows/
    DeviceOptions options;
};

// The composition root: it makes the components in order, hands each the references and hooks
// it needs (calls that go up the order are callbacks or interfaces declared in the lower
// component) and takes them down in the reverse order.
class Device : private KernelHost {
public:
    // Boots a device in config.folder, creating the folder (first boot) when it does not
    // exist. Throws DeviceError when the folder is in use by another host process or cannot be
    // used. Only one device may be booted at a time in a host process.
    static Device& boot(const DeviceConfig& config);
    // Stops every device process and releases the folder.
    static void powerOff();

    virtual ~Device();

    const DeviceConfig& config() const { return m_config; }
    bool wasFirstBoot() const { return m_firstBoot; }
    // Number of soft resets completed since boot.
    std::uint64_t resetCount() const { return m_resetCount.load(); }

    Registry& registry() { return *m_registry; }
    FileSystem& files() { return *m_files; }
    Memory& memory() { return *m_memory; }
    Kernel& kernel() { return *m_kernel; }
    Loader& loader() { return *m_loader; }
    Display& display() { return *m_display; }
    PowerManager& power() { return *m_power; }
    WindowSystem& windows() { return *m_windows; }
    Painter& painter() { return *m_painter; }
    GxRuntime& gapi() { return *m_gapi; }

private:
    explicit Device(const DeviceConfig& config);
    // A loader with the built-in modules: coredll.dll, the shell's library, the Control
    // Panel's program, the game runtime. Made at boot and after every soft reset.
    void makeLoader();

    // --- KernelHost ---
    std::uint32_t loadProgram(std::uint32_t pid, std::u16string_view path,
                              LoadedProgram& out) override;
    void unloadProcess(std::uint32_t pid) override;
    // The soft reset's second half, run by the kernel once every process is stopped: drops the
    // volatile state (memory regions, the loader's) and counts the reset.
    void resetVolatileState() override;
    // The device is up (booted, or done with a soft reset): starts the shell and returns once
    // its windows are there.
    void startUp() override;

    DeviceConfig m_config;
    bool m_firstBoot = false;
    std::atomic<std::uint64_t> m_resetCount{0};
    int m_lockFd = -1;

    std::unique_ptr<Registry> m_registry;
    std::unique_ptr<FileSystem> m_files;
    std::unique_ptr<Memory> m_memory;
    std::unique_ptr<Kernel> m_kernel;
    std::unique_ptr<Loader> m_loader;
    std::unique_ptr<Display> m_display;
    std::unique_ptr<PowerManager> m_power;
    std::unique_ptr<WindowSystem> m_windows;
    std::unique_ptr<Painter> m_painter;
    std::unique_ptr<GxRuntime> m_gapi;
};

} // namespace device
