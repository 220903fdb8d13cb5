/*
 * Runs gx.dll for each process that loads it. The free functions below are its exports: each
 * reaches the booted runtime through runtime() and returns a failure value when there is none.
 * attach lays out a GxImage, binds the exports into its code area and keeps an Instance per pid;
 * detach releases it. Each export copies what it needs from the caller's Instance under m_mutex,
 * then reads record or slot words and calls out with the lock dropped.
 */
#include "device/gapi/GxRuntime.h"

#include <atomic>

#include "device/core/TestFaults.h"
#include "device/kernel/ApiEntry.h"
#include "device/kernel/Kernel.h"
#include "device/kernel/ThreadStop.h"
#include "device/loader/Loader.h"
#include "device/memory/Memory.h"
#include "platform/errors.h"
#include "platform/loader.h"
#include "platform/memory.h"
#include "platform/shell.h"

namespace device {

namespace {

// Passed through the slot to SHFullScreen: the hide set when a display opens, the show set when it
// closes.
constexpr DWORD kHideShell = SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON | SHFS_HIDESTARTICON;
constexpr DWORD kShowShell = SHFS_SHOWTASKBAR | SHFS_SHOWSIPBUTTON | SHFS_SHOWSTARTICON;
// Matched by string equality in attach to send this export to GXOpenDisplay's own entry.
constexpr const char* kOpenDisplayName = "?GXOpenDisplay@@YAHPAUHWND__@@K@Z";

// The hardware buttons of a Pocket PC: the application keys beside the direction pad.
constexpr short kVkApp1 = 0xC1;
constexpr short kVkApp2 = 0xC2;
constexpr short kVkApp3 = 0xC3;
constexpr short kVkApp4 = 0xC4;

// Every export passes the thread's stop point here; with no booted device the caller returns 0,
// nullptr or an empty structure.
GxRuntime* runtime() {
    stopPoint();
    const DeviceParts* parts = bootedParts();
    return parts ? parts->gapi : nullptr;
}

int gxOpenDisplay(HWND window, DWORD flags) {
    auto* gx = runtime();
    return gx ? gx->openDisplay(window, flags) : 0;
}
int gxCloseDisplay() {
    auto* gx = runtime();
    return gx ? gx->closeDisplay() : 0;
}
void* gxBeginDraw() {
    auto* gx = runtime();
    return gx ? gx->beginDraw() : nullptr;
}
int gxEndDraw() {
    auto* gx = runtime();
    return gx ? gx->endDraw() : 0;
}
GXDisplayProperties gxGetDisplayProperties() {
    auto* gx = runtime();
    return gx ? gx->displayProperties() : GXDisplayProperties{};
}
int gxOpenInput() {
    return runtime() ? 1 : 0;
}
int gxCloseInput() {
    return runtime() ? 1 : 0;
}
GXKeyList gxGetDefaultKeys(int options) {
    // Called only for its stop point; the keys do not depend on the runtime.
    runtime();
    GXKeyList keys{};
    keys.vkUp = short(VK_UP);
    keys.vkDown = short(VK_DOWN);
    keys.vkLeft = short(VK_LEFT);
    keys.vkRight = short(VK_RIGHT);
    // Any other options value keeps the portrait mapping; in landscape the key read as up is
    // VK_RIGHT.
    if (options == GX_LANDSCAPEKEYS) {
        // The pad turned a quarter to the left with the screen.
        keys.vkUp = short(VK_RIGHT);
        keys.vkDown = short(VK_LEFT);
        keys.vkLeft = short(VK_UP);
        keys.vkRight = short(VK_DOWN);
    }
    keys.vkA = kVkApp1;
    keys.vkB = kVkApp2;
    keys.vkC = kVkApp3;
    keys.vkStart = kVkApp4;
    return keys;
}
int gxSuspend() {
    auto* gx = runtime();
    return gx ? gx->suspend() : 0;
}
int gxResume() {
    auto* gx = runtime();
    return gx ? gx->resume() : 0;
}

// The cast drops the signature, so each function must match what the calling program passes and
// expects.
template <class F> BuiltinExport exportOf(const char* name, F* fn) {
    return {name, reinterpret_cast<PocketHostProc>(fn)};
}

} // namespace

GxRuntime::GxRuntime(Memory& memory, const TestFaults& faults)
    : m_memory(memory), m_faults(faults) {}

BuiltinModule GxRuntime::module() {
    BuiltinModule module;
    module.name = u"gx.dll";
    // Registered at host code addresses; the attach hook moves each into the process's image.
    module.exports = {
        exportOf(kOpenDisplayName, &gxOpenDisplay),
        exportOf("?GXCloseDisplay@@YAHXZ", &gxCloseDisplay),
        exportOf("?GXBeginDraw@@YAPAXXZ", &gxBeginDraw),
        exportOf("?GXEndDraw@@YAHXZ", &gxEndDraw),
        exportOf("?GXGetDisplayProperties@@YA?AUGXDisplayProperties@@XZ", &gxGetDisplayProperties),
        exportOf("?GXOpenInput@@YAHXZ", &gxOpenInput),
        exportOf("?GXCloseInput@@YAHXZ", &gxCloseInput),
        exportOf("?GXGetDefaultKeys@@YA?AUGXKeyList@@H@Z", &gxGetDefaultKeys),
        exportOf("?GXSuspend@@YAHXZ", &gxSuspend),
        exportOf("?GXResume@@YAHXZ", &gxResume),
    };
    // Both hooks capture this, so the runtime must outlive every registration of the module.
    module.attach = [this](BuiltinInstance& instance) { return attach(instance); };
    module.detach = [this](BuiltinInstance& instance) { detach(instance); };
    return module;
}

std::optional<GxImageAddresses> GxRuntime::imageOf(std::uint32_t pid) const {
    std::lock_guard lock(m_mutex);
    auto it = m_instances.find(pid);
    if (it == m_instances.end())
        return std::nullopt;
    return it->second.image.addresses();
}

std::optional<GxDisplayState> GxRuntime::displayOf(std::uint32_t pid) const {
    std::lock_guard lock(m_mutex);
    auto it = m_instances.find(pid);
    if (it == m_instances.end())
        return std::nullopt;
    const Instance& gx = it->second;
    // open is set while the driver is still loading, so this reports open only once a driver
    // handle is held too.
    return GxDisplayState{gx.open && bool(gx.driver), gx.suspended, gx.frames};
}

void GxRuntime::reset() {
    std::lock_guard lock(m_mutex);
    m_instances.clear();
}

bool GxRuntime::attach(BuiltinInstance& instance) {
    // The slot holds, from the start, what GetProcAddressW(aygshell, "SHFullScreen") answers in
    // this process: the runtime imports it from the shell library.
    Loader& loader = *instance.loader;
    // Stays 0 when aygshell does not load or lacks SHFullScreen, so the slot holds 0; the library
    // is freed at once and only the address is kept.
    FARPROC shFullScreen = 0;
    HMODULE shell;
    if (loader.loadLibrary(instance.pid, u"aygshell.dll", shell) == ERROR_SUCCESS) {
        if (loader.procAddress(instance.pid, shell, "SHFullScreen", shFullScreen) != ERROR_SUCCESS)
            shFullScreen = 0;
        loader.freeLibrary(instance.pid, shell);
    }
    Memory& memory = m_memory;
    const auto layout = m_faults.gxLayout;
    auto image = GxImage::layOut(memory, layout, shFullScreen);
    if (!image)
        return false;
    // The exports move into the image: GXOpenDisplay to its entry, the others to the code
    // area's first entries (in the order of their names).
    unsigned next = 0;
    // Other exports take entries in iteration order: the first at base + 0x40, the second at base
    // + 0x60. Without the GXOpenDisplay export, that entry is erased from the process's exports.
    for (auto it = instance.exports.begin(); it != instance.exports.end();) {
        auto fn = memory.codeAt(it->second);
        bool openDisplay = it->first == kOpenDisplayName;
        if (openDisplay && !image->addresses().openDisplayEntry) {
            it = instance.exports.erase(it);
            continue;
        }
        std::uint32_t address = openDisplay ? image->openDisplayEntry() : image->entry(next++);
        // An export whose host code cannot be found or bound fails the whole attach: the image is
        // released and no Instance is kept.
        if (!fn || !memory.bindCode(address, fn)) {
            image->release(memory);
            return false;
        }
        it->second = address;
        ++it;
    }
    Instance state;
    state.image = std::move(*image);
    std::lock_guard lock(m_mutex);
    m_instances[instance.pid] = std::move(state);
    return true;
}

void GxRuntime::detach(BuiltinInstance& instance) {
    std::optional<GxImage> image;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_instances.find(instance.pid);
        if (it == m_instances.end())
            return;
        // Moved out under the lock and released after it, so the mutex is not held while memory
        // code runs.
        image = std::move(it->second.image);
        m_instances.erase(it);
    }
    image->release(m_memory);
}

// --- The exports ---

int GxRuntime::openDisplay(HWND window, DWORD flags) {
    const std::uint32_t pid = Kernel::currentProcessId();
    std::uint32_t slot = 0;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_instances.find(pid);
        // Also fails while another thread of the process is loading the driver, since open is
        // already true then.
        if (it == m_instances.end() || it->second.open)
            return 0;
        // Taken at once, so that a second thread's open fails while the driver loads.
        it->second.open = true;
        slot = it->second.image.slotWord();
    }
    HMODULE driver = LoadLibraryW(u"\\Windows\\gxdma.dll");
    FARPROC present = driver ? GetProcAddressW(driver, kGXDriverPresentExport) : 0;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_instances.find(pid);
        if (it != m_instances.end()) {
            // A failed load clears open, so a later call may try again; the window is stored
            // either way.
            it->second.open = bool(driver);
            it->second.suspended = false;
            it->second.window = window;
            it->second.driver = driver;
            it->second.present = present;
        }
    }
    if (!driver)
        return 0;
    // GX_FULLSCREEN is the one mode of this display; other flags change nothing.
    (void)flags;
    // The slot is read at the call, so whatever address another library wrote there since attach
    // is the one called.
    callThroughSlot(slot, window, kHideShell);
    return 1;
}

int GxRuntime::closeDisplay() {
    const std::uint32_t pid = Kernel::currentProcessId();
    std::uint32_t slot = 0;
    HWND window;
    HMODULE driver;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_instances.find(pid);
        // A display whose driver is still loading cannot be closed: open is true but driver is
        // empty.
        if (it == m_instances.end() || !it->second.open || !it->second.driver)
            return 0;
        auto& gx = it->second;
        slot = gx.image.slotWord();
        window = gx.window;
        driver = gx.driver;
        // Cleared under the lock before any call, so a second close returns 0 and the driver is
        // freed once.
        gx.open = false;
        gx.driver = HMODULE{};
        gx.present = 0;
        gx.window = HWND{};
    }
    callThroughSlot(slot, window, kShowShell);
    FreeLibrary(driver);
    return 1;
}

void* GxRuntime::beginDraw() {
    std::uint32_t record = 0;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_instances.find(Kernel::currentProcessId());
        if (it == m_instances.end() || !it->second.open)
            return nullptr;
        record = it->second.image.addresses().record;
    }
    // The frame pointer is read on each call, so a redirected frame is what the caller draws into;
    // 0 gives nullptr.
    std::uint32_t frame = word(record + 4);
    return frame ? m_memory.base() + frame : nullptr;
}

int GxRuntime::endDraw() {
    std::uint32_t record = 0;
    FARPROC present = 0;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_instances.find(Kernel::currentProcessId());
        if (it == m_instances.end() || !it->second.open)
            return 0;
        record = it->second.image.addresses().record;
        // Counted on every call while open, even when suspended or when the driver has no present
        // export.
        ++it->second.frames;
        if (!it->second.suspended)
            present = it->second.present;
    }
    if (present) {
        // The display driver is a program's code: its faults are its own (see callOut).
        callOut([&] {
            // With the record {format, frame, pitch, width, height} at offsets 0 to 16, the
            // Standard layout presents (frame, 240, 320, 480).
            return CallProc<BOOL(DEVADDR, DWORD, DWORD, DWORD)>(
                present, word(record + 4), word(record + 12), word(record + 16), word(record + 8));
        });
    }
    return 1;
}

// Needs an image only, not an open display; each pixel steps 2 bytes and each row the record's
// pitch, 480 in the Standard layout.
GXDisplayProperties GxRuntime::displayProperties() {
    std::uint32_t record = 0;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_instances.find(Kernel::currentProcessId());
        if (it == m_instances.end())
            return {};
        record = it->second.image.addresses().record;
    }
    GXDisplayProperties properties{};
    properties.cxWidth = word(record + 12);
    properties.cyHeight = word(record + 16);
    properties.cbxPitch = 2;
    properties.cbyPitch = LONG(word(record + 8));
    properties.cBPP = 16;
    properties.ffFormat = word(record);
    return properties;
}

int GxRuntime::suspend() {
    std::lock_guard lock(m_mutex);
    auto it = m_instances.find(Kernel::currentProcessId());
    if (it == m_instances.end())
        return 0;
    it->second.suspended = true;
    return 1;
}

int GxRuntime::resume() {
    std::lock_guard lock(m_mutex);
    auto it = m_instances.find(Kernel::currentProcessId());
    if (it == m_instances.end())
        return 0;
    it->second.suspended = false;
    return 1;
}

std::uint32_t GxRuntime::framePointer(std::uint32_t pid) const {
    std::uint32_t record = 0;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_instances.find(pid);
        if (it == m_instances.end())
            return 0;
        record = it->second.image.addresses().record;
    }
    return word(record + 4);
}

BOOL GxRuntime::callThroughSlot(std::uint32_t slot, HWND window, DWORD state) {
    // A 0 slot returns FALSE with no call; any other address is called through callOut.
    FARPROC target = word(slot);
    if (!target)
        return FALSE;
    return callOut([&] { return CallProc<BOOL(HWND, DWORD)>(target, window, state); });
}

std::uint32_t GxRuntime::word(std::uint32_t address) const {
    // Other libraries of the process (a driver, a test) rewrite the record and the slot with
    // plain stores; the runtime reads each word once, whole.
    auto* p = reinterpret_cast<std::uint32_t*>(m_memory.base() + address);
    // A relaxed atomic load returns a whole word, never a torn one, but orders nothing else.
    return std::atomic_ref<std::uint32_t>(*p).load(std::memory_order_relaxed);
}

} // namespace device
