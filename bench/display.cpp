// Display figures: the time to compose the panel image from the LCD controller's registers, in
// native scan-out and with the doubled back buffer, and the time to write a screenshot.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "device/display/Display.h"
#include "device/display/LcdController.h"
#include "device/display/PanelPng.h"
#include "device/system/Device.h"
#include "platform/memory.h"
#include "tests/support/DeviceTest.h"

namespace {

using Clock = std::chrono::steady_clock;
using device::Display;
using device::LcdController;

// Median time of one composition, in milliseconds.
double composeMs(Display& display) {
    std::vector<std::uint16_t> panel;
    display.composePanel(panel); // the first one sizes the buffer
    std::vector<double> times;
    for (int i = 0; i < 501; ++i) {
        auto start = Clock::now();
        display.composePanel(panel);
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    return times[times.size() / 2];
}

} // namespace

int main() {
    testing_support::TempDir dir;
    device::DeviceConfig config;
    config.folder = dir.path() / "device";
    config.rom = POCKET_TEST_ROM;
    auto& device = device::Device::boot(config);
    Display& display = device.display();

    auto* frame = DevicePtr<std::uint16_t>(Display::kFrameBuffer);
    for (std::uint32_t i = 0; i < 480 * 640; ++i)
        frame[i] = std::uint16_t(i * 2654435761u >> 16);

    std::printf("compose panel, native 480 x 640:      %8.3f ms  (goal < 1)\n", composeMs(display));

    auto& lcd = display.lcd();
    lcd.write(LcdController::kSizeOffset, 0x07793F);
    lcd.write(LcdController::kControlOffset, LcdController::kDoubleBits);
    lcd.write(LcdController::kPitchOffset, 0x07400000);
    lcd.write(LcdController::kStartOffset,
              (Display::kFrameBuffer + 240 * 960 - Display::kRegisterBase) >> 4);
    std::printf("compose panel, 240 x 320 doubled:     %8.3f ms  (goal < 1)\n", composeMs(display));

    // A start address in unmapped memory: every line is looked up and shown black.
    lcd.write(LcdController::kStartOffset, 0x7FFFFF);
    std::printf("compose panel, source not mapped:     %8.3f ms\n", composeMs(display));

    std::string error;
    auto start = Clock::now();
    if (!device::writePanelPng(dir.path() / "panel.png", error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::printf("write panel PNG (noise, worst case):  %8.3f ms\n",
                std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    device::Device::powerOff();
}
