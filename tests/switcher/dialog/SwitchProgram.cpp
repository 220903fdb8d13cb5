/*
 * Drives YqVGA.exe and reads the registry of the booted device for the dialog tests. Each query
 * builds a fresh Automation over the device's window system and looks at the window in front, so
 * text, enabled and tap act on whichever window is foremost at that moment. The waits poll until
 * their predicate holds or kTimeout passes, and finish stops a process that has not ended by then.
 * MenuBarHeight and SetMenuBarHeight read and write the DWORD under HKEY_CURRENT_USER
 * ControlPanel\Sip directly through the device registry.
 */
#include "tests/switcher/dialog/SwitchProgram.h"

#include <regex>
#include <sstream>
#include <thread>

#include "device/kernel/ApiEntry.h"
#include "device/kernel/Kernel.h"
#include "device/registry/Registry.h"
#include "device/system/Device.h"
#include "device/window/DialogManager.h"
#include "device/window/WindowSystem.h"
#include "tests/support/Wait.h"

namespace switcher_dialog_test {

namespace {

device::Device& dev() {
    return *device::bootedParts()->device;
}

// Returns whether pred came to hold before kTimeout on the device's window system.
bool waitFor(const std::function<bool()>& pred) {
    return testing_support::waitIdleUntil(dev().windows(), pred, kTimeout);
}

} // namespace

device::Automation SwitchProgram::automation() {
    return device::Automation(dev().windows());
}

std::uint32_t SwitchProgram::start(const std::u16string& commandLine) {
    std::uint32_t pid = 0;
    EXPECT_EQ(dev().kernel().startProcess(kProgram, commandLine, pid), 0u);
    return pid;
}

HWND SwitchProgram::waitWindow(const std::u16string& caption) {
    HWND found;
    waitFor([&] {
        auto a = automation();
        HWND fg = a.foreground();
        if (!fg)
            return false;
        auto s = a.snapshot(fg);
        // A message box in front is passed over, so a dialog with the same caption underneath is
        // only reported once the box is gone.
        if (!s.messageBox && s.text == caption)
            found = fg;
        return bool(found);
    });
    return found;
}

HWND SwitchProgram::waitMessageBox() {
    HWND box;
    waitFor([&] {
        auto a = automation();
        HWND fg = a.foreground();
        if (fg && a.snapshot(fg).messageBox)
            box = fg;
        return bool(box);
    });
    return box;
}

std::u16string SwitchProgram::takeMessage(std::u16string* caption) {
    HWND box = waitMessageBox();
    if (!box)
        return u"";
    auto a = automation();
    if (caption)
        *caption = a.text(box);
    // The text sits in the control with the message-box text id. OK is tapped after reading it, so
    // the program can go on.
    std::u16string text = a.text(a.findControl(box, device::DialogManager::kMessageBoxTextId));
    a.tap(a.findControl(box, IDOK));
    return text;
}

std::u16string SwitchProgram::text(int id) {
    auto a = automation();
    return a.text(a.findControl(a.foreground(), id));
}

bool SwitchProgram::enabled(int id) {
    auto a = automation();
    return a.snapshot(a.findControl(a.foreground(), id)).enabled;
}

bool SwitchProgram::tap(int id) {
    auto a = automation();
    HWND control = a.findControl(a.foreground(), id);
    return control && a.tap(control);
}

device::ProcessWait SwitchProgram::finish(std::uint32_t pid, std::int32_t& exitCode) {
    auto wait = dev().kernel().waitProcess(pid, kTimeout, exitCode);
    // A process still running at the time-out is stopped, so a hung case does not leave the
    // program running into the next start.
    if (wait == device::ProcessWait::Timeout)
        dev().kernel().stopProcess(pid);
    return wait;
}

std::string SystemRegistry() {
    std::string text = dev().registry().exportText(u"").value_or("");
    // Drop every section of the profile store, header line through the blank line after it.
    std::istringstream in(text);
    std::string line, out;
    bool skipping = false;
    while (std::getline(in, line)) {
        // Each header line sets the state for every line up to the next header. Sections under
        // HKLM Software\Yq, in either spelling of Software, are dropped whole; all other lines are
        // kept.
        if (!line.empty() && line[0] == '[')
            skipping = line.rfind("[HKEY_LOCAL_MACHINE\\Software\\Yq", 0) == 0 ||
                       line.rfind("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Yq", 0) == 0;
        if (!skipping)
            out += line + "\n";
    }
    return out;
}

std::optional<DWORD> MenuBarHeight() {
    auto& registry = dev().registry();
    HKEY key;
    if (registry.openKey(HKEY_CURRENT_USER, u"ControlPanel\\Sip", key) != ERROR_SUCCESS)
        return std::nullopt;
    DWORD type = 0, value = 0, size = sizeof value;
    LONG r =
        registry.queryValue(key, u"MenuBarHeight", &type, reinterpret_cast<BYTE*>(&value), &size);
    registry.closeKey(key);
    // A value of another type counts as missing, just like a key that cannot be opened.
    if (r != ERROR_SUCCESS || type != REG_DWORD)
        return std::nullopt;
    return value;
}

void SetMenuBarHeight(DWORD value) {
    auto& registry = dev().registry();
    HKEY key;
    DWORD disposition;
    ASSERT_EQ(registry.createKey(HKEY_CURRENT_USER, u"ControlPanel\\Sip", u"", key, disposition),
              ERROR_SUCCESS);
    registry.setValue(key, u"MenuBarHeight", REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                      sizeof value);
    registry.closeKey(key);
}

} // namespace switcher_dialog_test
