// ListBox::chooseByTap: choosing an entry the way a user does, for automation.

#include "device/controls/ListBox.h"
#include "device/window/Automation.h"
#include "device/window/WindowSystem.h"

namespace device {

namespace {

struct Look {
    bool exists = false;
    int index = -1;
    RECT client{}; // the list box on the panel
    int top = 0;
    int rows = 1;
    int itemPixels = 13; // panel pixels
    int selected = -1;
};

Look look(WindowSystem& ws, HWND listBox, std::u16string_view entry) {
    Look l;
    std::lock_guard lock(ws.lock());
    Window* w = ws.windowLocked(listBox, false);
    auto* s = w ? dynamic_cast<ListBox::State*>(w->state.get()) : nullptr;
    if (!s)
        return l;
    l.exists = true;
    l.index = s->entries.find(entry, -1, true);
    l.client = ws.screenRectLocked(*w);
    l.top = s->top;
    l.itemPixels = std::max(1, s->itemHeight * w->scale);
    l.rows = std::max(1, int(l.client.bottom - l.client.top) / l.itemPixels);
    l.selected = s->selected;
    return l;
}

} // namespace

bool ListBox::chooseByTap(WindowSystem& windows, HWND listBox, std::u16string_view entry,
                          std::chrono::milliseconds timeout) {
    Automation automation(windows);
    Look l = look(windows, listBox, entry);
    if (!l.exists || l.index < 0)
        return false;
    if (l.index < l.top || l.index >= l.top + l.rows) {
        // Out of sight: scroll as the user would with the scroll bar.
        windows.postMessage(listBox, LB_SETTOPINDEX, WPARAM(l.index), 0);
        if (!automation.waitIdle(timeout))
            return false;
        l = look(windows, listBox, entry);
    }
    int row = l.index - l.top;
    automation.tap(POINT{(l.client.left + l.client.right) / 2,
                         l.client.top + row * l.itemPixels + l.itemPixels / 2});
    if (!automation.waitIdle(timeout))
        return false;
    return look(windows, listBox, entry).selected == l.index;
}

} // namespace device
