#pragma once

// The Control Panel host \Windows\ctlpnl.exe, a program of the device's own (a built-in
// program: the loader runs ControlPanel::main for it).
//
//   ctlpnl.exe FILE.cpl,N   opens item N of that applet at once and ends (exit 0) when the
//                           applet returns from CPL_DBLCLK; an applet that cannot be loaded or
//                           listed, or a bad N, ends it with a code that is not 0. While it is
//                           open, a second host for the same file and item loads nothing: it
//                           hands the request to the running host (a hidden window of class
//                           kHostClass titled with the item's key), which sends CPL_DBLCLK
//                           again from inside the applet's modal loop, and ends with 0.
//   ctlpnl.exe              the "Settings" window (ControlPanelWindow): every item of every
//                           .cpl in \Windows in a list box; choosing one opens it.

#include <string>
#include <string_view>

#include "device/loader/BuiltinModule.h"
#include "platform/window.h"

namespace device {

class WindowSystem;

class ControlPanel {
public:
    static constexpr const char16_t* kPath = u"\\Windows\\ctlpnl.exe";
    static constexpr const char16_t* kHostClass = u"CtlPnlHost";
    // Exit codes of a visit to one item that could not happen.
    static constexpr int kExitBadArguments = 2;
    static constexpr int kExitBadApplet = 3;
    static constexpr int kExitBadItem = 4;

    static void registerClasses(WindowSystem& windows);
    // The built-in program the loader registers.
    static BuiltinModule program();
    // The program's entry.
    static int main(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int show);

    // "FILE.cpl,N" (blanks around either part ignored): false for anything else.
    static bool parseItem(std::u16string_view commandLine, std::u16string& file, int& index);
    // The title of the host window that serves item index of file: its folded full path and
    // the index.
    static std::u16string itemKey(std::u16string_view file, int index);

private:
    static int openItem(const std::u16string& file, int index);
    static LRESULT hostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
};

} // namespace device
