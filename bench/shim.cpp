// Shim figures: the back buffer's fill on a switch to QVGA and the expansion at shut-down, each
// as a ratio to memcpy of the bytes it reads (fill) or writes (expansion), in the same run.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "device/core/Device.h"
#include "device/display/Display.h"
#include "platform/memory.h"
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

} // namespace

int main() {
    testing_support::TempDir dir;
    device::DeviceConfig config;
    config.folder = dir.path() / "device";
    config.rom = POCKET_TEST_ROM;
    config.options.shell = false;
    device::Device::boot(config);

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
    device::Device::powerOff();
    return 0;
}
