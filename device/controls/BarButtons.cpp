/*
 * Implements the button row shared by bars: hit testing, command lookup and appearance hashing on
 * BarState, plus the press and release pair that turns a stylus tap into a command. press marks
 * the enabled button under the point as pressed and takes the capture. release clears that mark,
 * drops the capture, and returns the button's command only when the point is still on the same
 * enabled button.
 */
#include "device/controls/BarButtons.h"

#include "device/controls/Control.h"
#include "device/paint/AppearanceHash.h"

namespace device {

int BarState::hitTest(LPARAM point) const {
    // Points arrive in the owner's pixels and are multiplied by scale to compare with button rects
    // in panel pixels. With scale 2, a tap at (10, 5) tests (20, 10).
    POINT p{Control::pointX(point) * scale, Control::pointY(point) * scale};
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const BarButton& b = buttons[i];
        // Separators never match, so a tap on one gives -1.
        if (!b.separator() && Control::contains(b.rect, p.x, p.y))
            return static_cast<int>(i);
    }
    return -1;
}

int BarState::indexOf(int command) const {
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (buttons[i].command == command && !buttons[i].separator())
            return static_cast<int>(i);
    }
    return -1;
}

void BarState::addTo(AppearanceHash& h) const {
    // The count and the pressed index go in before the per-button fields, so adding or pressing a
    // button changes the hash.
    h.add(buttons.size()).add(pressed);
    for (const BarButton& b : buttons)
        h.add(b.state)
            .add(b.style)
            .add(std::u16string_view(b.label))
            .add(b.rect.left)
            .add(b.rect.top)
            .add(b.rect.right)
            .add(b.rect.bottom);
}

void BarButtons::press(HWND bar, LPARAM point) {
    bool pressed = Control::withState<BarState>(bar, false, [&](BarState& s) {
        int hit = s.hitTest(point);
        // A tap on a separator, on empty space or on a disabled button leaves pressed at -1 and
        // takes no capture.
        if (hit < 0 || !(s.buttons[static_cast<std::size_t>(hit)].state & TBSTATE_ENABLED))
            return false;
        s.pressed = hit;
        s.buttons[static_cast<std::size_t>(hit)].state |= TBSTATE_PRESSED;
        return true;
    });
    if (pressed)
        SetCapture(bar);
}

std::optional<int> BarButtons::release(HWND bar, LPARAM point) {
    std::optional<int> fired =
        Control::withState<BarState>(bar, std::nullopt, [&](BarState& s) -> std::optional<int> {
            // Guards against there being no press (-1) and against a pressed index past the end of
            // a button list that became shorter.
            if (s.pressed < 0 || static_cast<std::size_t>(s.pressed) >= s.buttons.size())
                return std::nullopt;
            BarButton& b = s.buttons[static_cast<std::size_t>(s.pressed)];
            b.state &= static_cast<BYTE>(~TBSTATE_PRESSED);
            // The pressed mark is cleared before this test. Releasing off the button, or on a
            // button disabled in the meantime, still unpresses it and fires nothing.
            bool same = s.hitTest(point) == s.pressed && (b.state & TBSTATE_ENABLED);
            s.pressed = -1;
            if (!same)
                return std::nullopt;
            if (b.style & TBSTYLE_CHECK)
                b.state ^= TBSTATE_CHECKED;
            return b.command;
        });
    // The capture is released whether or not a command fired.
    if (GetCapture() == bar)
        ReleaseCapture();
    return fired;
}

LRESULT BarButtons::count(HWND bar) {
    return Control::withState<BarState>(
        bar, 0, [](BarState& s) { return static_cast<LRESULT>(s.buttons.size()); });
}

LRESULT BarButtons::get(HWND bar, WPARAM index, TBBUTTON* out) {
    return Control::withState<BarState>(bar, FALSE, [&](BarState& s) -> LRESULT {
        if (!out || index >= s.buttons.size())
            return FALSE;
        const BarButton& b = s.buttons[index];
        *out = TBBUTTON{b.image, b.command, b.state, b.style, {0, 0}, b.data, b.string};
        return TRUE;
    });
}

} // namespace device
