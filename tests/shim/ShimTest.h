#pragma once

// What the shim's tests share: the controller's registers and the frame as device memory, a
// shim started in the test's own device process, and full-screen test windows.

#include <cstdint>
#include <functional>
#include <vector>

#include "device/display/Display.h"
#include "platform/win32.h"
#include "shim/ShimState.h"
#include "tests/support/DeviceTest.h"

namespace shim_test {

constexpr DEVADDR kFrame = device::Display::kFrameBuffer;
constexpr DEVADDR kBase = device::Display::kRegisterBase;

DWORD reg(DWORD offset);
void setReg(DWORD offset, DWORD value);

// The four registers, size, control, start, pitch.
struct Registers {
    DWORD size, control, start, pitch;
    friend bool operator==(const Registers&, const Registers&) = default;
};
Registers registers();
void setRegisters(const Registers& r);
// What the registers hold with the bits outside the fields as given, in each state.
Registers vgaRegisters(DWORD pitch, const Registers& preserved = {});
Registers qvgaRegisters(DWORD pitch, const Registers& preserved = {});
bool lcdIsQvga(DWORD pitch);
bool lcdIsVga(DWORD pitch);

// A 16-bit value that differs between nearby pixels and lines.
std::uint16_t pattern(std::uint32_t x, std::uint32_t y, std::uint32_t seed = 0);
DEVADDR vgaPixel(DWORD pitch, std::uint32_t x, std::uint32_t y);
DEVADDR backPixel(DWORD pitch, std::uint32_t i, std::uint32_t k);
void fillVga(DWORD pitch, std::uint32_t seed);
void fillBack(DWORD pitch, std::uint32_t seed);
std::vector<std::uint16_t> vgaImage(DWORD pitch);  // 480 x 640
std::vector<std::uint16_t> backImage(DWORD pitch); // 240 x 320

// Inside a device process: the state start-up leaves before it looks at gx.dll (screen size,
// process, taskbar, frame buffer checked, aygshell.dll's two addresses), the rest zero.
void startWithoutGapi();
// And the watcher, as start-up's last steps start it.
void startWatcher();

// Inside a device process: a window of the test class. Rectangles are in the program's
// coordinates (240 x 320 while the logical DPI is 192).
HWND makeWindow(DWORD style, DWORD exStyle, RECT r, HWND parent = HWND{});
// A visible popup over the whole screen, in front.
HWND makeGameWindow();

// Polls cond every 10 ms for up to timeoutMs; true once it holds.
bool waitFor(const std::function<bool()>& cond, int timeoutMs = 3000);

} // namespace shim_test
