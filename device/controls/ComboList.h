#pragma once

// The list of a combo box while it is dropped: a top-level pop-up of class "ComboLBox", owned
// by the combo box's top-level window, shown without taking the activation and holding the
// stylus capture. Its entries are the combo box's (ComboBox::State); a tap on one chooses it,
// a tap anywhere else closes the list.

#include "device/window/Window.h"
#include "platform/window.h"

namespace device {

class PaintContext;

class ComboList {
public:
    static constexpr const char16_t* kClassName = u"ComboLBox";

    class State : public WindowState {
    public:
        HWND combo;            // the combo box it belongs to
        bool tracking = false; // the stylus went down inside the list

        std::uint64_t appearance(WindowSystem& windows) const override;
    };

    static LRESULT proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    // Draws the combo box's entries (the painter's routine).
    static void paint(PaintContext& context);
    // Makes the (hidden) list of a combo box; null on failure.
    static HWND create(HWND combo);

private:
    static LRESULT onLButtonDown(HWND hwnd, LPARAM lParam);
    static LRESULT onLButtonUp(HWND hwnd, LPARAM lParam);
    static LRESULT onSetTopIndex(HWND hwnd, WPARAM index);
    static HWND comboOf(HWND hwnd);
};

} // namespace device
