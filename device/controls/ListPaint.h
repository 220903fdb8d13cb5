#pragma once

// What list boxes and a combo box's dropped list draw alike: a column of entries with the
// selected one highlighted, and a vertical scroll bar.

#include "device/paint/PaintContext.h"
#include "platform/window.h"

namespace device {

class ItemList;

class ListPaint {
public:
    // Entries from top, itemHeight panel pixels each, inside area.
    static void entries(PaintContext& c, const RECT& area, const ItemList& items, int top,
                        int selected, int itemHeight);
    // A scroll bar filling bar: arrow buttons at both ends and a thumb for the shown entries.
    static void scrollBar(PaintContext& c, const RECT& bar, int count, int top, int page);
};

} // namespace device
