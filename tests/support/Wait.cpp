/*
 * Time-limited waits for tests. The first asks its condition after each idle point of the window
 * system. The second finds the foreground window by its text on top of the first. The third polls
 * on the host thread alone.
 */
#include "tests/support/Wait.h"

#include <thread>

#include "device/window/Automation.h"

namespace testing_support {

using Clock = std::chrono::steady_clock;

bool waitIdleUntil(device::WindowSystem& windows, const std::function<bool()>& done,
                   std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    for (;;) {
        windows.waitIdle(std::chrono::milliseconds(200));
        if (done())
            return true;
        // done() is asked before the deadline is checked, so a condition that turns true just as
        // the limit runs out still counts as met.
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

HWND waitForegroundText(device::WindowSystem& windows, std::u16string_view caption,
                        std::chrono::milliseconds limit) {
    device::Automation automation(windows);
    HWND found;
    waitIdleUntil(
        windows,
        [&] {
            HWND fg = automation.foreground();
            if (fg && automation.text(fg) == caption)
                found = fg;
            return bool(found);
        },
        limit);
    return found;
}

bool pollUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    for (;;) {
        if (done())
            return true;
        if (Clock::now() >= deadline)
            return false;
        // A limit of zero still asks done() once before giving up.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

} // namespace testing_support
