#include "device/system/Device.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <mutex>

#include "device/controls/ControlClasses.h"
#include "device/core/Text.h"
#include "device/display/Display.h"
#include "device/display/PanelPng.h"
#include "device/display/PowerManager.h"
#include "device/files/FileSystem.h"
#include "device/gapi/GxRuntime.h"
#include "device/kernel/ApiEntry.h"
#include "device/kernel/Kernel.h"
#include "device/kernel/Process.h"
#include "device/kernel/Thread.h"
#include "device/kernel/ThreadStop.h"
#include "device/loader/Loader.h"
#include "device/memory/Memory.h"
#include "device/paint/Painter.h"
#include "device/registry/Registry.h"
#include "device/shell/ControlPanel.h"
#include "device/shell/ShellClasses.h"
#include "device/shell/ShellModule.h"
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
    device->m_kernel = std::make_unique<Kernel>(static_cast<KernelHost&>(*device));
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
    device->m_gapi =
        std::make_unique<GxRuntime>(*device->m_memory, device->m_config.options.faults);
    device->makeLoader();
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
    device->m_windows = std::make_unique<WindowSystem>(*device->m_kernel, *display);
    ControlClasses::registerClasses(*device->m_windows);
    ShellClasses::registerClasses(*device->m_windows);
    device->m_painter = std::make_unique<Painter>(*device->m_windows, *display, *device->m_memory);
    // The painter draws the window tree: the display asks it for the latest picture before a
    // composition, the window system hands it the windows that moved.
    Painter* painter = device->m_painter.get();
    display->setBeforeCompose([painter] { painter->flush(); });
    device->m_windows->setInvalidateHook([painter](HWND hwnd) { painter->invalidate(hwnd); });
    g_current = device.get();
    DeviceParts parts;
    parts.device = device.get();
    parts.faults = &device->m_config.options.faults;
    parts.resetFails = device->m_config.options.resetFails;
    parts.kernel = device->m_kernel.get();
    parts.registry = device->m_registry.get();
    parts.files = device->m_files.get();
    parts.memory = device->m_memory.get();
    parts.loader = device->m_loader.get();
    parts.display = device->m_display.get();
    parts.power = device->m_power.get();
    parts.windows = device->m_windows.get();
    parts.painter = device->m_painter.get();
    parts.gapi = device->m_gapi.get();
    setBootedParts(&parts);
    device->startUp();
    return *device.release();
}

bool writePanelPng(const std::filesystem::path& path, std::string& error) {
    const DeviceParts* parts = bootedParts();
    if (!parts) {
        error = "no device is running";
        return false;
    }
    return writePanelPng(*parts->display, path, error);
}

void Device::makeLoader() {
    m_loader =
        std::make_unique<Loader>(*m_memory, *m_files, m_config.folder, m_config.options.faults);
    m_loader->registerBuiltin(shellModule());
    m_loader->registerBuiltin(ControlPanel::program());
    m_loader->registerBuiltin(m_gapi->module());
}

std::uint32_t Device::loadProgram(std::uint32_t pid, std::u16string_view path, LoadedProgram& out) {
    return m_loader->loadProgram(pid, path, out);
}

void Device::unloadProcess(std::uint32_t pid) {
    m_loader->unloadProcess(pid);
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
    setBootedParts(nullptr);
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
    m_gapi->reset();
    makeLoader();
    setBootedLoader(m_loader.get());
    // The display read its settings again at power-on; the window system forgets what the
    // programs asked of the shell.
    m_windows->reboot();
    ++m_resetCount;
}

void Device::startUp() {
    if (m_config.options.shell)
        Taskbar::startShell(*m_kernel, *m_windows, *m_registry);
}

Device::~Device() {
    // Components go down in the reverse order of boot: nothing may run on a component that is
    // already gone. The kernel stops the device threads first.
    if (m_kernel)
        m_kernel->shutdown();
    if (m_display)
        m_display->setBeforeCompose({});
    if (m_windows)
        m_windows->setInvalidateHook({});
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

// The test options' helpers for the entry points that reach the device as a whole.
bool testFault(Device& device, std::string_view call) {
    return device.config().options.faults.failsCall(call);
}

bool hiddenForTest(Device& device, std::u16string_view module) {
    return device.config().options.faults.hidesModule(module);
}

bool exportHiddenForTest(Device& device, std::string_view name) {
    return device.config().options.faults.hidesExport(name);
}

void testStall(Device& device, std::string_view call) {
    const auto& faults = device.config().options.faults;
    if (faults.stallCall.empty() || faults.stallCall != call || !faults.stallMilliseconds)
        return;
    Thread* thread = Kernel::currentThread();
    if (!thread || !thread->process)
        return;
    {
        std::lock_guard lock(device.kernel().lock());
        if (thread->process->primary.get() == thread)
            return;
    }
    // Nothing signals this; the wait ends at the deadline or when the thread is to be stopped.
    std::mutex mutex;
    std::condition_variable_any never;
    std::unique_lock lock(mutex);
    auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(faults.stallMilliseconds);
    waitInterruptible(never, lock, deadline, [] { return false; });
}

} // namespace device
