#pragma once

// The launcher: the list of programs (*.exe in \Windows; ctlpnl.exe as "Control Panel") that the
// taskbar's Start button shows below the taskbar at the panel's left. A tap on an entry hides the
// list and starts the program through the loader, as CreateProcessW does; the list also hides when
// it loses the activation or the Start button is tapped again. It is read afresh each time it is
// shown.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "device/window/Window.h"
#include "platform/window.h"

namespace device {

class WindowSystem;
struct ShellSettings;

class LauncherState : public WindowState {
public:
    struct Entry {
        std::u16string name; // the file name without ".exe"
        std::u16string path; // \Windows\<file>
    };
    std::vector<Entry> entries; // by name, ignoring case
    int rowHeight = 0;          // panel pixels
    int fontPixels = 0;         // the system font's height
    bool fontBold = false;
    std::uint32_t lastStarted = 0; // the process id of the last program started from the list

    std::optional<std::vector<std::u16string>> items() const override;
    std::uint64_t appearance(WindowSystem& windows) const override;
};

class Launcher {
public:
    static constexpr const char16_t* kClassName = u"ShellLauncher";
    // The entry of \Windows\ctlpnl.exe.
    static constexpr const char16_t* kControlPanelName = u"Control Panel";

    static void registerClass(WindowSystem& windows);
    static LRESULT proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    // Makes the (hidden) launcher on the calling (the shell's) thread; null on failure.
    static HWND create(const ShellSettings& settings);
    // On the shell's thread: shows the list when it is hidden, hides it otherwise.
    static void toggle();
    // On the shell's thread: hides the list.
    static void hide();

    // The launcher of the running shell, or null (locked).
    static HWND findLocked(WindowSystem& windows);
    // The centre of the entry with this name (ignoring case) on the panel, for a tap; {-1, -1}
    // when the list is hidden or has no such entry.
    static POINT entryPoint(WindowSystem& windows, std::u16string_view name);
    // The programs of \Windows as the launcher lists them.
    static std::vector<LauncherState::Entry> listPrograms();
};

} // namespace device
