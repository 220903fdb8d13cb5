#pragma once

// The Control Panel's "Settings" window (class "CtlPnlSettings"), what ctlpnl.exe shows when
// started alone: a top-level window below the taskbar with the title bar's "ok"
// (WS_EX_CAPTIONOKBTN) and a list box (control kListId) of every item of every .cpl in
// \Windows, by name; each entry's item data is the item's icon. Choosing an entry (a tap:
// LBN_SELCHANGE) sends the item CPL_DBLCLK and clears the selection when the applet returns.
// The title bar's "ok" closes the window; the applets get CPL_STOP and CPL_EXIT and are freed,
// and the program ends with 0.

#include <memory>
#include <string>
#include <vector>

#include "device/shell/CplApplet.h"
#include "device/window/Window.h"
#include "platform/window.h"

namespace device {

class WindowSystem;

class ControlPanelWindow {
public:
    static constexpr const char16_t* kClassName = u"CtlPnlSettings";
    static constexpr const char16_t* kCaption = u"Settings";
    static constexpr int kListId = 100;

    // One entry of the list.
    struct Entry {
        std::size_t applet = 0; // index into the loaded applets
        int item = 0;           // the applet's item
        std::u16string name;
        HICON icon;
    };

    class State : public WindowState {
    public:
        std::vector<Entry> entries; // in the order the list shows them
        HWND list;                  // the list box
        // The applets, loaded for as long as the window shows them; touched on the window's
        // own thread only.
        std::vector<std::unique_ptr<CplApplet>>* applets = nullptr;
    };

    static void registerClass(WindowSystem& windows);
    static LRESULT proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    // ctlpnl.exe without arguments: loads the applets, shows the window and runs its message
    // loop until it is closed; the exit code (0).
    static int run();
};

} // namespace device
