#pragma once

// What the command bar and the shell's menu bar share: a row of buttons the stylus presses.
// A tap goes down on an enabled button (the bar takes the stylus capture and marks the button
// TBSTATE_PRESSED) and fires the button's command when the stylus lifts on the same button,
// still enabled; a check button (TBSTYLE_CHECK) toggles TBSTATE_CHECKED then. Each bar lays
// its buttons out and decides where the command goes.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "device/window/Window.h"
#include "platform/commctrl.h"

namespace device {

class AppearanceHash;

struct BarButton {
    int image = 0;
    int command = 0;
    BYTE state = 0;
    BYTE style = 0;
    DWORD_PTR data = 0;   // TBBUTTON::dwData
    INT_PTR string = -1;  // TBBUTTON::iString
    std::u16string label; // what automation matches and a bar without images shows
    RECT rect{};          // panel pixels, relative to the bar's client area

    bool separator() const { return (style & TBSTYLE_SEP) != 0; }
};

class BarState : public WindowState {
public:
    std::vector<BarButton> buttons;
    int pressed = -1; // the button the stylus went down on
    int scale = 1;    // panel pixels per pixel of the bar's owner

    // The button (not a separator) at a point in the bar's client coordinates (the owner's
    // pixels), or -1.
    int hitTest(LPARAM point) const;
    // The first button (not a separator) with this command, or -1.
    int indexOf(int command) const;
    // What every bar shows of its buttons, for appearance().
    void addTo(AppearanceHash& h) const;
};

class BarButtons {
public:
    // WM_LBUTTONDOWN: presses the enabled button under the stylus and takes the capture.
    static void press(HWND bar, LPARAM point);
    // WM_LBUTTONUP: lets the pressed button go and the capture with it; the command when the
    // tap fires it.
    static std::optional<int> release(HWND bar, LPARAM point);
    // TB_BUTTONCOUNT.
    static LRESULT count(HWND bar);
    // TB_GETBUTTON.
    static LRESULT get(HWND bar, WPARAM index, TBBUTTON* out);
};

} // namespace device
