#pragma once

// How a device is built: options a test or pocket chooses before boot, read by the components
// that the device hands them to.

#include <cstdint>

#include "device/core/TestFaults.h"

namespace device {

// The frame buffer the display driver lays out and reports. The panel stays 480 x 640 whatever
// it is; other geometries let tests reach a program's checks of the driver's answer.
struct FrameBufferGeometry {
    std::uint32_t width = 480;   // pixels, 1 to 2048
    std::uint32_t height = 640;  // lines, 1 to 2048
    std::uint32_t pitch = 960;   // bytes from one line to the next, a multiple of 16
    std::uint32_t pixelStep = 2; // bytes from one pixel to the next, as reported
};

struct DeviceOptions {
    bool resetFails = false; // KernelIoControl(IOCTL_HAL_REBOOT) returns FALSE
    FrameBufferGeometry frameBuffer;
    bool rawFrameBufferEscape = true; // false: the driver does not answer GETRAWFRAMEBUFFER
    bool shell = true; // the shell (taskbar, Today screen) starts at boot and after every reset
    TestFaults faults; // test options, never pocket flags
};

} // namespace device
