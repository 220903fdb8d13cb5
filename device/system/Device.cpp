#include "device/system/Device.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <mutex>

#include "device/display/Display.h"
#include "device/display/PowerManager.h"
#include "device/files/FileSystem.h"
#include "device/gapi/GxRuntime.h"
#include "device/kernel/Kernel.h"
#include "device/loader/Loader.h"
#include "device/memory/Memory.h"
#include "device/paint/Painter.h"
#include "device/registry/Registry.h"
#include "device/shell/Taskbar.h"
#include "device/system/DeviceFolder.h"
#include "device/window/WindowSystem.h"

namespace device {

namespace {

std::mutex g_bootMutex;
// Read by every platform call on any thread; written at boot and power-off only.
std::atomic<Device*> g_current{nullptr};

} // namespace

Device::Device(const DeviceConfig& config) : m_config(config) {}

Device& Device::boot(const DeviceConfig& config) {
    std::lock_guard lock(g_bootMutex);
    if (g_current)
        throw DeviceError("a device is already booted in this process");
    std::unique_ptr<Device> device(new Device(config));
    device->m_lockFd = DeviceFolder::open(config.folder, device->m_firstBoot);
    device->m_registry = Registry::open(config.folder / "registry.db", config.rom / "default.reg");
    device->m_files = std::make_unique<FileSystem>(config.folder / "files", config.rom);
    device->m_memory = std::make_unique<Memory>();
    device->m_kernel = std::make_unique<Kernel>(*device);
    // CloseHandle hands handles of other components' ranges to them through
    // Kernel::addHandleRange, and a component that keeps state per process drops it through
    // Kernel::addProcessEndHook.
    FileSystem* files = device->m_files.get();
    device->m_kernel->addHandleRange(FileSystem::kHandleMask, FileSystem::kHandleBase,
                                     [files](std::uint32_t h) { return files->closeHandle(h); });
    // What a process leaves open goes with it.
    Registry* registry = device->m_registry.get();
    device->m_kernel->addProcessEndHook([registry, files](std::uint32_t pid) {
        registry->processEnded(pid);
        files->processEnded(pid);
    });
    device->m_loader = std::make_unique<Loader>(*device);
    device->m_gapi = std::make_unique<GxRuntime>(*device);
    device->m_loader->registerBuiltin(device->m_gapi->module());
    device->m_display =
        std::make_unique<Display>(*device->m_memory, *device->m_registry, config.options);
    device->m_power = std::make_unique<PowerManager>(*device->m_kernel, *device->m_display);
    Display* display = device->m_display.get();
    PowerManager* power = device->m_power.get();
    device->m_kernel->addProcessEndHook([display, power](std::uint32_t pid) {
        display->dcs().processEnded(pid);
        power->processEnded(pid);
    });
    device->m_kernel->addHandleRange(
        PowerManager::kHandleMask, PowerManager::kHandleBase,
        [power](std::uint32_t h) { return power->unregister(h, Kernel::currentProcessId()); });
    device->m_windows = std::make_unique<WindowSystem>(*device);
    device->m_painter = std::make_unique<Painter>(*device);
    Painter* painter = device->m_painter.get();
    display->setBeforeCompose([painter] { painter->flush(); });
    g_current = device.get();
    device->startUp();
    return *device.release();
}

Device* Device::current() {
    return g_current.load();
}

void Device::powerOff() {
    std::lock_guard lock(g_bootMutex);
    Device* device = g_current.load();
    if (!device)
        return;
    // Every process is stopped while the whole device is still there: their libraries detach
    // and their windows go down through the other components.
    device->m_kernel->shutdown();
    g_current = nullptr;
    delete device;
}

void Device::resetVolatileState() {
    {
        // The display's memory comes back at once, as the hardware's does; no composition of
        // the panel sees it missing.
        auto scanOut = m_display->holdScanOut();
        m_memory->reset();
        m_display->powerOn();
        m_painter->frameLost();
    }
    m_power->clear();
    // The loader's state is its modules' instances and the images it laid out in memory: a
    // fresh loader has none of them.
    m_loader.reset();
    m_loader = std::make_unique<Loader>(*this);
    m_gapi->reset();
    m_loader->registerBuiltin(m_gapi->module());
    // The display settings (the logical DPI) are read at boot.
    m_windows->reboot();
    ++m_resetCount;
}

void Device::startUp() {
    if (m_config.options.shell)
        Taskbar::startShell(*this);
}

Device::~Device() {
    // Components go down in the reverse order of boot: nothing may run on a component that is
    // already gone. The kernel stops the device threads first.
    if (m_kernel)
        m_kernel->shutdown();
    if (m_display)
        m_display->setBeforeCompose({});
    m_painter.reset();
    m_windows.reset();
    m_power.reset();
    m_display.reset();
    m_loader.reset();
    m_gapi.reset();
    m_kernel.reset();
    m_memory.reset();
    m_files.reset();
    m_registry.reset();
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

} // namespace device
