#pragma once

// A device with a window system, programs started in the background, and automation.

#include <chrono>
#include <functional>
#include <thread>

#include "device/window/Automation.h"
#include "device/window/WindowSystem.h"
#include "tests/support/DeviceTest.h"
#include "tests/support/Wait.h"

namespace window_test {

// The window system on its own: these tests count, enumerate and tap every top-level window.
class WindowFixture : public testing_support::BareDeviceTest {
protected:
    static constexpr std::chrono::seconds kTimeout{10};

    device::Automation automation() { return device::Automation(dev().windows()); }

    // Starts body as a device process without waiting for it.
    std::uint32_t start(std::function<int()> body);
    // Waits for the process's end and returns its exit code (fails the test on a time-out).
    std::int32_t finish(std::uint32_t pid);
    // Polls pred between idle points of the window system; false after the time-out.
    bool waitUntil(const std::function<bool()>& pred) {
        return testing_support::waitIdleUntil(dev().windows(), pred, kTimeout);
    }
    // Waits for a foreground window with this text; null after the time-out.
    HWND waitForForeground(std::u16string_view text) {
        return testing_support::waitForegroundText(dev().windows(), text, kTimeout);
    }
};

// Marks the calling device process as hi-res aware (as the loader does for programs that say so).
void markHiResAware();

} // namespace window_test
