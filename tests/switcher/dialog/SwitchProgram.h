#pragma once

// Runs YqVGA.exe from the ROM image on a booted device and drives it as a user would.

#include <chrono>
#include <string>

#include "device/window/Automation.h"
#include "tests/support/DeviceTest.h"

namespace switcher_dialog_test {

inline constexpr char16_t kProgram[] = u"\\Windows\\YqVGA.exe";
inline constexpr std::chrono::seconds kTimeout{15};

class SwitchProgram {
public:
    explicit SwitchProgram(testing_support::DeviceTest& test) : m_test(test) {}

    device::Automation automation();
    // Starts the program; its process id.
    std::uint32_t start(const std::u16string& commandLine = u"");
    // The program's dialog in front (not a message box); null after the time-out.
    HWND waitDialog() { return waitWindow(u"YqVGA"); }
    // The window in front with this caption, not a message box; null after the time-out.
    HWND waitWindow(const std::u16string& caption);
    // The message box in front; null when none comes.
    HWND waitMessageBox();
    // The text of the message box in front (empty if none comes), which is then dismissed
    // with OK; caption receives its caption.
    std::u16string takeMessage(std::u16string* caption = nullptr);
    // The text of a control of the window in front.
    std::u16string text(int id);
    bool enabled(int id);
    bool tap(int id);
    // How the process ended.
    device::ProcessWait finish(std::uint32_t pid, std::int32_t& exitCode);

private:
    testing_support::DeviceTest& m_test;
};

// The whole registry as .reg text, without the switcher's own profile store.
std::string SystemRegistry();

// MenuBarHeight, or nullopt.
std::optional<DWORD> MenuBarHeight();
void SetMenuBarHeight(DWORD value);

} // namespace switcher_dialog_test
