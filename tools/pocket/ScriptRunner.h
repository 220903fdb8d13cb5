#pragma once

// Follows an automation script against the device's foreground window, as a user would.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "device/window/Automation.h"
#include "tools/pocket/Script.h"

namespace device {
class Device;
}

namespace pocket {

class ScriptRunner {
public:
    using Clock = std::chrono::steady_clock;

    // deadline: when the run's time-out expires (max() for none).
    ScriptRunner(device::Device& device, std::uint32_t pid, Clock::time_point deadline);

    // Runs every step in order. Returns nothing when all held; otherwise what went wrong, as
    // "line N: STEP: found ...".
    std::optional<std::string> run(const std::vector<Step>& steps);

private:
    // Each returns an empty string on success, else what was found instead.
    std::string runStep(const Step& step);
    std::string waitCaption(const std::u16string& caption);
    std::string expectState(const Step& step);
    std::string expectMessage(const std::u16string& text);
    std::string pressKey(const std::u16string& name);
    std::string selectEntry(int id, const std::u16string& entry);
    std::string tapTab(const std::u16string& caption);
    // expect lcd / wait lcd: the controller's state now, or once it is reached in time.
    std::string expectLcd(bool qvga, bool wait);
    std::string popup(const Step& step);
    std::string launch(const std::u16string& program, const std::u16string& arguments);
    std::string tapMenu(const std::u16string& label);

    // The foreground window, or empty with what is found instead in `why`.
    HWND foreground(std::string& why);
    // Control ID in the foreground window (its active page first).
    HWND control(int id, std::string& why);
    // "" while the program runs; otherwise how it ended.
    std::string programEnded();
    std::chrono::milliseconds remaining() const;

    device::Device& m_device;
    device::Automation m_automation;
    std::uint32_t m_pid;
    std::uint64_t m_resets;
    Clock::time_point m_deadline;
};

} // namespace pocket
