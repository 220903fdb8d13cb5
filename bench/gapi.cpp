// Game runtime figures: frames per second of the demo game's draw-and-present loop with the ROM
// display driver (draw a frame into the GAPI buffer, GXEndDraw doubles it into the frame buffer),
// its parts, and the bytes the driver writes per frame. Baseline in the same run: copying the
// 153,600-byte GAPI frame once with memcpy.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "device/display/Display.h"
#include "device/kernel/Kernel.h"
#include "device/system/Device.h"
#include "platform/gx.h"
#include "platform/win32.h"
#include "samples/gapidemo/DemoFrame.h"
#include "tests/support/DeviceTest.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kFrames = 600;

template <class F> double perSecond(F&& step) {
    step(0); // warm
    auto start = Clock::now();
    for (int i = 0; i < kFrames; ++i)
        step(std::uint32_t(i));
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return kFrames / seconds;
}

// Bytes of the frame buffer that one present writes: changed from one fill or from another.
std::size_t bytesWritten(device::Display& display) {
    auto* fb = DevicePtr<std::uint8_t>(display.frameAddress());
    std::size_t size = std::size_t(display.geometry().pitch) * display.geometry().height;
    std::vector<bool> written(size);
    for (std::uint8_t fill : {0x5A, 0xA5}) {
        std::memset(fb, fill, size);
        GXEndDraw();
        for (std::size_t i = 0; i < size; ++i)
            written[i] = written[i] || fb[i] != fill;
    }
    return std::size_t(std::count(written.begin(), written.end(), true));
}

void measure(std::uint32_t pitch) {
    testing_support::TempDir dir;
    device::DeviceConfig config;
    config.folder = dir.path() / "device";
    config.rom = POCKET_TEST_ROM;
    config.options.shell = false;
    config.options.frameBuffer.pitch = pitch;
    auto& device = device::Device::boot(config);
    std::uint32_t pid = 0;
    device.kernel().startProcess(
        u"\\Windows\\gapibench.exe", u"",
        [&] {
            if (GXOpenDisplay(HWND(1u), GX_FULLSCREEN) != 1) {
                std::printf("GXOpenDisplay failed\n");
                return 1;
            }
            auto* frame = static_cast<std::uint8_t*>(GXBeginDraw());
            std::vector<std::uint8_t> copy(gapidemo::kWidth * gapidemo::kHeight * 2);
            double baseline = perSecond([&](std::uint32_t) {
                std::memcpy(copy.data(), frame, copy.size());
                asm volatile("" ::"r"(copy.data()) : "memory");
            });
            double draw = perSecond([&](std::uint32_t f) {
                gapidemo::drawDemoFrame(static_cast<std::uint8_t*>(GXBeginDraw()), 480, f);
            });
            double present = perSecond([&](std::uint32_t) { GXEndDraw(); });
            double loop = perSecond([&](std::uint32_t f) {
                gapidemo::drawDemoFrame(static_cast<std::uint8_t*>(GXBeginDraw()), 480, f);
                GXEndDraw();
            });
            std::size_t bytes = bytesWritten(device.display());
            std::printf("frame buffer pitch %u:\n", pitch);
            std::printf("  draw + present (the demo's loop):  %9.0f frames/s\n", loop);
            std::printf("  draw only:                         %9.0f frames/s\n", draw);
            std::printf("  present only (ROM driver doubling):%9.0f frames/s\n", present);
            std::printf("  one present / one 153,600-byte memcpy: %5.2f x the time\n",
                        baseline / present);
            std::printf("  bytes written per frame:           %9zu\n", bytes);
            GXCloseDisplay();
            return 0;
        },
        pid);
    std::int32_t code = 0;
    device.kernel().waitProcess(pid, std::chrono::milliseconds(0), code);
    device::Device::powerOff();
}

} // namespace

int main() {
    measure(960);
    measure(1024);
    return 0;
}
