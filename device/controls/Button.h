#pragma once

// The "Button" class: push and default push buttons, check boxes (two and three states, auto
// or not), radio buttons (auto ones clear the rest of their group) and group boxes.

#include "device/window/Window.h"
#include "platform/window.h"

namespace device {

class PaintContext;

class Button {
public:
    static constexpr const char16_t* kClassName = u"Button";

    class State : public WindowState {
    public:
        std::optional<int> checkState() const override;
        std::uint64_t appearance(WindowSystem& windows) const override;

        DWORD type = BS_PUSHBUTTON; // style & BS_TYPEMASK, kept up to date by BM_SETSTYLE
        int check = BST_UNCHECKED;  // BST_UNCHECKED, BST_CHECKED or BST_INDETERMINATE
        bool pushed = false;        // drawn pressed: the stylus or Space is down on it
        bool tracking = false;      // the stylus went down on it and has not come up yet
        bool spaceDown = false;     // Space went down while it had the focus
        bool focused = false;       // it has the keyboard focus
    };

    static LRESULT proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

    // Draws a button from its record (the painter's routine for the class).
    static void paint(PaintContext& context);

    static bool isCheckBox(DWORD type);
    static bool isRadio(DWORD type);

private:
    static LRESULT onCreate(HWND hwnd, WPARAM wParam, LPARAM lParam);
    static LRESULT onGetDlgCode(HWND hwnd);
    static LRESULT onSetCheck(HWND hwnd, WPARAM check);
    static LRESULT onGetState(HWND hwnd);
    static LRESULT onSetState(HWND hwnd, bool pushed);
    static LRESULT onSetStyle(HWND hwnd, WPARAM style);
    static LRESULT onLButtonDown(HWND hwnd);
    static LRESULT onLButtonUp(HWND hwnd, LPARAM lParam);
    static LRESULT onKeyDown(HWND hwnd, WPARAM vk);
    static LRESULT onKeyUp(HWND hwnd, WPARAM vk);
    static LRESULT onFocus(HWND hwnd, bool gained);
    // A completed click: the auto types change their check first, then BN_CLICKED.
    static void click(HWND hwnd);
    static void checkAutoRadio(HWND hwnd);
    static DWORD type(HWND hwnd);
    static int getCheck(HWND hwnd);
};

} // namespace device
