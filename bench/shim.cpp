// Shim figures: the back buffer's fill on a switch to QVGA and the expansion at shut-down, each
// as a ratio to memcpy of the bytes it reads (fill) or writes (expansion), in the same run; and
// the demo game's frame loop with the ROM display driver and with the shim in its place: frames
// per second and the bytes of the frame buffer that presenting a frame writes.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "device/display/Display.h"
#include "device/kernel/Kernel.h"
#include "device/system/Device.h"
#include "platform/gx.h"
#include "platform/memory.h"
#include "platform/win32.h"
#include "samples/gapidemo/DemoFrame.h"
#include "shim/ShimState.h"
#include "tests/support/DeviceTest.h"

namespace {

using Clock = std::chrono::steady_clock;
using device::Display;

// Median times of one call of each, in microseconds; the two alternate, so that both see the
// same load of the machine.
std::pair<double, double> medianUs(const std::function<void()>& fn,
                                   const std::function<void()>& baseline) {
    fn();
    baseline();
    std::vector<double> a, b;
    for (int i = 0; i < 2001; ++i) {
        auto start = Clock::now();
        fn();
        auto mid = Clock::now();
        baseline();
        auto end = Clock::now();
        a.push_back(std::chrono::duration<double, std::micro>(mid - start).count());
        b.push_back(std::chrono::duration<double, std::micro>(end - mid).count());
    }
    std::nth_element(a.begin(), a.begin() + a.size() / 2, a.end());
    std::nth_element(b.begin(), b.begin() + b.size() / 2, b.end());
    return {a[a.size() / 2], b[b.size() / 2]};
}

struct LoopFigures {
    double framesPerSecond = 0;
    std::size_t bytesPerFrame = 0;
};

// The demo's loop (draw a frame into the GAPI buffer, GXEndDraw) in a device process whose game
// window is in front, with whatever \Windows\gxdma.dll is now.
LoopFigures gameLoop(device::Device& device) {
    LoopFigures figures;
    std::uint32_t pid = 0;
    device.kernel().startProcess(
        u"\\Windows\\gapibench.exe", u"",
        [&] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = DefWindowProcW;
            wc.lpszClassName = u"BenchGame";
            RegisterClassW(&wc);
            HWND game = CreateWindowExW(
                0, u"BenchGame", u"", WS_POPUP | WS_VISIBLE, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                GetSystemMetrics(SM_CYSCREEN), HWND{}, HMENU{}, HINSTANCE{}, nullptr);
            SetForegroundWindow(game);
            if (GXOpenDisplay(game, GX_FULLSCREEN) != 1) {
                std::printf("GXOpenDisplay failed\n");
                return 1;
            }
            constexpr int kFrames = 600;
            auto step = [](std::uint32_t f) {
                gapidemo::drawDemoFrame(static_cast<std::uint8_t*>(GXBeginDraw()), 480, f);
                GXEndDraw();
            };
            step(0);
            auto start = Clock::now();
            for (int i = 0; i < kFrames; ++i)
                step(std::uint32_t(i));
            figures.framesPerSecond =
                kFrames / std::chrono::duration<double>(Clock::now() - start).count();
            // Bytes of the frame buffer that one present changes, from either of two fills.
            auto* fb = DevicePtr<std::uint8_t>(Display::kFrameBuffer);
            const std::size_t size = 960 * 640;
            std::vector<bool> written(size);
            for (std::uint8_t fill : {0x5A, 0xA5}) {
                std::memset(fb, fill, size);
                GXEndDraw();
                for (std::size_t i = 0; i < size; ++i)
                    written[i] = written[i] || fb[i] != fill;
            }
            figures.bytesPerFrame = std::size_t(std::count(written.begin(), written.end(), true));
            GXCloseDisplay();
            DestroyWindow(game);
            return 0;
        },
        pid);
    std::int32_t code = 0;
    device.kernel().waitProcess(pid, std::chrono::milliseconds(0), code);
    return figures;
}

void installShim(device::Device& device) {
    std::uint32_t pid = 0;
    device.kernel().startProcess(
        u"\\Windows\\install.exe", u"",
        [] { return CopyFileW(u"\\Windows\\quadel.dll", u"\\Windows\\gxdma.dll", FALSE) ? 0 : 1; },
        pid);
    std::int32_t code = 0;
    device.kernel().waitProcess(pid, std::chrono::milliseconds(0), code);
    if (code != 0)
        std::printf("installing the shim failed\n");
}

} // namespace

int main() {
    testing_support::TempDir dir;
    device::DeviceConfig config;
    config.folder = dir.path() / "device";
    config.rom = POCKET_TEST_ROM;
    config.options.shell = false;
    device::Device& device = device::Device::boot(config);

    // The state start-up leaves for the standard frame buffer.
    g_shim = ShimState{};
    g_shim.frameInfo = {1, 16, Display::kFrameBuffer, 2, 960, 480, 640};
    g_shim.backBuffer = Display::kFrameBuffer + 240 * 960;
    g_shim.regBase = Display::kFrameBuffer & 0xFE000000;

    auto* frame = DevicePtr<std::uint16_t>(Display::kFrameBuffer);
    for (std::uint32_t i = 0; i < 480 * 640; ++i)
        frame[i] = std::uint16_t(i * 2654435761u >> 16);
    std::vector<std::uint8_t> host(614400);

    const auto [fill, readCopy] = medianUs(
        [] { LCDFillBackBuffer(); },
        [&] { std::memcpy(host.data(), DevicePtr<std::uint8_t>(Display::kFrameBuffer), 307200); });
    const auto [expand, writeCopy] = medianUs(
        [] { LCDExpandFrame(); },
        [&] { std::memcpy(DevicePtr<std::uint8_t>(Display::kFrameBuffer), host.data(), 614400); });

    std::printf("fill of the back buffer (320 lines):   %8.1f us\n", fill);
    std::printf("memcpy of 307,200 bytes:               %8.1f us\n", readCopy);
    std::printf("  ratio                                %8.2f x  (goal <= 1.5)\n", fill / readCopy);
    std::printf("expansion at shut-down (640 lines):    %8.1f us\n", expand);
    std::printf("memcpy of 614,400 bytes:               %8.1f us\n", writeCopy);
    std::printf("  ratio                                %8.2f x  (goal <= 1.5)\n",
                expand / writeCopy);

    const LoopFigures rom = gameLoop(device);
    installShim(device);
    const LoopFigures shim = gameLoop(device);
    std::printf(
        "demo loop, ROM driver:                 %8.0f frames/s  %7zu bytes written a frame\n",
        rom.framesPerSecond, rom.bytesPerFrame);
    std::printf("demo loop, shim:                       %8.0f frames/s  %7zu bytes written a frame"
                "  (goal 0)\n",
                shim.framesPerSecond, shim.bytesPerFrame);
    std::printf("  ratio of frame rates                 %8.2f x\n",
                shim.framesPerSecond / rom.framesPerSecond);
    device::Device::powerOff();
    return 0;
}
