#pragma once

// gx.dll, the game runtime, as a built-in module. Each process that loads it gets an image in
// its device memory (GxImage) and a display state of its own:
//
// - GXOpenDisplay loads the display driver \Windows\gxdma.dll (the ROM driver or whatever RAM
//   file hides it; a failed load fails the call with 0), then calls SHFullScreen(window, hide
//   taskbar | hide input-panel button | hide Start icon) through the image's pointer slot;
//   GXCloseDisplay calls it with the show flags and releases the driver.
// - GXBeginDraw answers the record's frame pointer as it is at that moment (another library
//   may have redirected it); GXEndDraw hands that frame to the driver's GXDriverPresent when the
//   driver exports one and presenting is not suspended (GXSuspend, GXResume).
// - GXGetDisplayProperties answers from the record.
//
// Every call through the slot is a real call through whatever address the slot holds then.

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>

#include "device/gapi/GxImage.h"
#include "device/loader/BuiltinModule.h"
#include "platform/gx.h"
#include "platform/window.h"

namespace device {

class Memory;
struct TestFaults;

// What a process's runtime instance is doing, for tests and tools.
struct GxDisplayState {
    bool open = false;
    bool suspended = false;
    std::uint64_t frames = 0; // GXEndDraw calls while the display was open
};

class GxRuntime {
public:
    GxRuntime(Memory& memory, const TestFaults& faults);

    // The built-in module to register with the loader (at boot and after a soft reset).
    BuiltinModule module();

    // The image of gx.dll in process pid, or nullopt when gx.dll is not loaded there.
    std::optional<GxImageAddresses> imageOf(std::uint32_t pid) const;
    // The display state of gx.dll in process pid, or nullopt when gx.dll is not loaded there.
    std::optional<GxDisplayState> displayOf(std::uint32_t pid) const;

    // A soft reset dropped device memory and every process: forget the images.
    void reset();

    // --- The exports, for the calling process ---
    int openDisplay(HWND window, DWORD flags);
    int closeDisplay();
    void* beginDraw();
    int endDraw();
    GXDisplayProperties displayProperties();
    int suspend();
    int resume();
    // The record's frame pointer in process pid (0 when there is no image).
    std::uint32_t framePointer(std::uint32_t pid) const;

private:
    struct Instance {
        GxImage image;
        bool open = false;
        bool suspended = false;
        std::uint64_t frames = 0;
        HWND window;
        HMODULE driver;
        FARPROC present = 0;
    };

    bool attach(BuiltinInstance& instance);
    void detach(BuiltinInstance& instance);
    // Calls SHFullScreen through the slot of the calling process's image; FALSE when the slot
    // holds nothing.
    BOOL callThroughSlot(std::uint32_t slot, HWND window, DWORD state);
    std::uint32_t word(std::uint32_t address) const;

    Memory& m_memory;
    const TestFaults& m_faults;
    mutable std::mutex m_mutex; // guards m_instances; never held while other code runs
    std::map<std::uint32_t, Instance> m_instances; // by pid
};

} // namespace device
