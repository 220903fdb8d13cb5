// Painting figures, with the probe dialog on the panel: the time to compose the panel image
// when nothing changed (the painter's check included), to redraw the dialog after one control
// changed, for an idle point (a message handled and the painter's flush at it), and to draw the
// whole panel anew.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <thread>
#include <vector>

#include "device/controls/Button.h"
#include "device/display/Display.h"
#include "device/files/FileSystem.h"
#include "device/kernel/Kernel.h"
#include "device/paint/Painter.h"
#include "device/system/Device.h"
#include "device/window/Automation.h"
#include "device/window/WindowSystem.h"
#include "tests/modules/dialogprobe/dialogprobe_ids.h"
#include "tests/support/DeviceTest.h"

namespace {

using Clock = std::chrono::steady_clock;

// Median time of one call of fn after prepare, in milliseconds.
double medianMs(const std::function<void()>& prepare, const std::function<void()>& fn) {
    std::vector<double> times;
    for (int i = 0; i < 301; ++i) {
        prepare();
        auto start = Clock::now();
        fn();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    return times[times.size() / 2];
}

HWND startProbe(device::Device& device) {
    std::ifstream in(std::string(POCKET_TEST_MODULES) + "/dialogprobe.exe", std::ios::binary);
    std::vector<std::uint8_t> image{std::istreambuf_iterator<char>(in),
                                    std::istreambuf_iterator<char>()};
    std::uint32_t pid = 0;
    if (image.empty() || device.files().writeFile(u"\\Windows\\dialogprobe.exe", image) != 0 ||
        device.kernel().startProcess(u"\\Windows\\dialogprobe.exe", u"", pid) != 0)
        return {};
    device::Automation automation(device.windows());
    for (int i = 0; i < 500; ++i) {
        device.windows().waitIdle(std::chrono::milliseconds(200));
        HWND fg = automation.foreground();
        if (fg && automation.text(fg) == u"Probe")
            return fg;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return {};
}

} // namespace

int main() {
    testing_support::TempDir dir;
    device::DeviceConfig config;
    config.folder = dir.path() / "device";
    config.rom = POCKET_TEST_ROM;
    auto& device = device::Device::boot(config);
    HWND dialog = startProbe(device);
    if (!dialog) {
        std::fprintf(stderr, "bench_paint: the probe dialog did not come up\n");
        device::Device::powerOff();
        return 1;
    }
    device::WindowSystem& windows = device.windows();
    device::Painter& painter = device.painter();
    device::Display& display = device.display();
    HWND check = device::Automation(windows).findControl(dialog, IDC_CHECK);
    std::vector<std::uint16_t> panel;
    display.composePanel(panel);

    double idle = medianMs([] {}, [&] { display.composePanel(panel); });
    std::printf("compose panel, dialog up, no change:  %8.3f ms  (goal < 1)\n", idle);

    // One control changes as BM_SETCHECK would change it; the flush redraws its area.
    double oneControl = medianMs(
        [&] {
            std::lock_guard lock(windows.lock());
            if (auto* s = windows.stateLocked<device::Button::State>(check))
                s->check = s->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
        },
        [&] { painter.flush(); });
    std::printf("redraw after one control changed:     %8.3f ms  (goal < 2)\n", oneControl);
    std::printf("  windows drawn for it:               %8d\n", painter.lastPaintedWindows());

    // An idle point: the dialog handles one message and waits again; the painter's thread
    // flushes (nothing changed) before waitIdle returns. The flush's share is the check above.
    double idlePoint = medianMs([&] { windows.postMessage(dialog, WM_NULL, 0, 0); },
                                [&] { windows.waitIdle(std::chrono::seconds(10)); });
    double painterCheck = medianMs([] {}, [&] { painter.flush(); });
    std::printf("idle point, a message handled:        %8.3f ms\n", idlePoint);
    std::printf("  of which the painter's check:       %8.3f ms  (%.2f of it)\n", painterCheck,
                idlePoint > 0 ? painterCheck / idlePoint : 0.0);

    double whole = medianMs([&] { painter.invalidateAll(); }, [&] { painter.flush(); });
    std::printf("redraw the whole panel:               %8.3f ms\n", whole);
    std::printf("  windows drawn for it:               %8d\n", painter.lastPaintedWindows());

    device::Device::powerOff();
    return 0;
}
