#pragma once

// A device running the probe dialog (tests/modules/dialogprobe), with the panel image at hand.

#include <cstdint>
#include <vector>

#include "device/window/Automation.h"
#include "platform/window.h"
#include "tests/support/DeviceTest.h"

namespace paint_test {

// Without the shell: the tests look at every pixel the probe dialog leaves free.
class PaintFixture : public testing_support::BareDeviceTest {
protected:
    // Starts a test program (a module of tests/modules) and waits for its dialog "Probe"; null
    // when it did not come up.
    HWND startProbe(const char* module = "dialogprobe");
    // Stops the probe program and waits for its end.
    void stopProbe();
    device::Automation automation() { return device::Automation(dev().windows()); }
    HWND control(HWND dialog, int id) { return automation().findControl(dialog, id); }
    // A window's rectangle and client area on the panel.
    RECT rectOf(HWND window);
    RECT clientOf(HWND window);
    // Waits until every window is idle, then composes the panel (which brings it up to date).
    std::vector<std::uint16_t> panel();
    // Writes one pixel of the frame buffer directly, as a program drawing itself does.
    void poke(int x, int y, std::uint16_t value);

    static std::uint16_t at(const std::vector<std::uint16_t>& panel, int x, int y) {
        return panel[static_cast<std::size_t>(y) * 480 + static_cast<std::size_t>(x)];
    }
    static constexpr std::uint16_t kWhite = 0xFFFF;
    static constexpr std::uint16_t kBlack = 0x0000;

private:
    std::uint32_t m_probe = 0;
};

} // namespace paint_test
