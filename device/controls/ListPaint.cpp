/*
 * Draws a list's rows and its scroll bar in panel pixels. Rows run down from the first shown entry
 * until the area's bottom, with the selected one highlighted. The scroll bar's thumb is sized and
 * placed by the share of entries shown.
 */
#include "device/controls/ListPaint.h"

#include <algorithm>

#include "device/controls/ItemList.h"

namespace device {

void ListPaint::entries(PaintContext& c, const RECT& area, const ItemList& items, int top,
                        int selected, int itemHeight) {
    // An item height of zero or less draws nothing.
    if (itemHeight <= 0)
        return;
    Color text = c.enabled() ? Theme::kText : Theme::kGrayText;
    // Long entries end at the area's edge: the scroll bar beside it stays whole.
    cairo_save(c.cairo());
    cairo_rectangle(c.cairo(), area.left, area.top, area.right - area.left, area.bottom - area.top);
    cairo_clip(c.cairo());
    int y = area.top;
    // A negative top counts as 0. The last row may only partly fit, and the clip cuts off the part
    // below the area.
    for (int i = std::max(top, 0); i < items.count() && y < area.bottom; ++i, y += itemHeight) {
        RECT row{area.left, y, area.right, y + itemHeight};
        bool chosen = i == selected;
        if (chosen)
            c.fill(row, Theme::kHighlight);
        RECT label{row.left + c.px(2), row.top, row.right, row.bottom};
        c.text(label, std::u16string_view(items.at(i).text), Align::Left,
               chosen ? Theme::kHighlightText : text);
    }
    cairo_restore(c.cairo());
}

void ListPaint::scrollBar(PaintContext& c, const RECT& bar, int count, int top, int page) {
    int width = bar.right - bar.left;
    c.fill(bar, Theme::kScrollTrack);
    // The arrow buttons are as tall as the bar is wide, but never more than half the bar's height,
    // so both always fit.
    int button = std::min(width, (bar.bottom - bar.top) / 2);
    RECT up{bar.left, bar.top, bar.right, bar.top + button};
    RECT down{bar.left, bar.bottom - button, bar.right, bar.bottom};
    c.button(up, false);
    c.button(down, false);
    c.arrow(up, Arrow::Up, Theme::kText);
    c.arrow(down, Arrow::Down, Theme::kText);
    int track = down.top - up.bottom;
    // No thumb is drawn when every entry shows or no track is left between the buttons.
    if (count <= page || count <= 0 || track <= 0)
        return;
    // Thumb example: a 100-pixel track with page 5 of 20 entries gives 25 pixels, at least 6
    // scaled pixels and at most the whole track. Then maxTop is 15 and travel is 75, so top 6 sits
    // 75 * 6 / 15 = 30 pixels down.
    int thumb = std::max(c.px(6), track * page / count);
    thumb = std::min(thumb, track);
    int travel = track - thumb;
    int maxTop = count - page;
    int offset = maxTop > 0 ? travel * std::clamp(top, 0, maxTop) / maxTop : 0;
    c.button({bar.left, up.bottom + offset, bar.right, up.bottom + offset + thumb}, false);
}

} // namespace device
