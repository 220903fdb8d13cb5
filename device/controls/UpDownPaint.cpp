// How the up-down control looks.

#include "device/controls/UpDown.h"
#include "device/paint/PaintContext.h"

namespace device {

void UpDown::paint(PaintContext& c) {
    bool horizontal = (c.window().style & UDS_HORZ) != 0;
    RECT all = c.bounds();
    RECT first = all, second = all;
    if (horizontal)
        first.right = second.left = all.left + c.width() / 2;
    else
        first.bottom = second.top = all.top + c.height() / 2;
    Color arrow = c.enabled() ? Theme::kText : Theme::kGrayText;
    c.button(first, false, c.scale());
    c.button(second, false, c.scale());
    // Up is the upper half; horizontally, the right half.
    c.arrow(first, horizontal ? Arrow::Left : Arrow::Up, arrow);
    c.arrow(second, horizontal ? Arrow::Right : Arrow::Down, arrow);
}

} // namespace device
