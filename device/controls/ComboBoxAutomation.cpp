// ComboBox::chooseByTap: choosing an entry the way a user does, for automation.

#include "device/controls/ComboBox.h"
#include "device/window/Automation.h"
#include "device/window/WindowSystem.h"

namespace device {

namespace {

struct Look {
    bool exists = false;
    int index = -1;
    bool dropped = false;
    HWND list;
    RECT field{};      // the combo box on the panel
    RECT listClient{}; // the dropped list's client area on the panel
    int listTop = 0;
    int rows = 1;
    int itemPixels = 13; // panel pixels
    int selected = -1;
};

Look look(WindowSystem& ws, HWND combo, std::u16string_view entry) {
    Look l;
    std::lock_guard lock(ws.lock());
    Window* w = ws.windowLocked(combo, false);
    auto* s = w ? dynamic_cast<ComboBox::State*>(w->state.get()) : nullptr;
    if (!s)
        return l;
    l.exists = true;
    l.index = s->entries.find(entry, -1, true);
    if (l.index < 0)
        l.index = s->entries.find(entry, -1, false);
    l.dropped = s->dropped;
    l.list = s->list;
    l.field = ws.screenRectLocked(*w);
    l.listTop = s->listTop;
    l.itemPixels = s->itemHeight * w->scale;
    l.selected = s->selected;
    if (Window* list = ws.windowLocked(s->list, false)) {
        l.listClient = ws.clientScreenRectLocked(*list);
        l.rows = std::max(1, (l.listClient.bottom - l.listClient.top) / std::max(1, l.itemPixels));
    }
    return l;
}

} // namespace

bool ComboBox::chooseByTap(WindowSystem& windows, HWND combo, std::u16string_view entry,
                           std::chrono::milliseconds timeout) {
    Automation automation(windows);
    Look l = look(windows, combo, entry);
    if (!l.exists || l.index < 0)
        return false;
    if (!l.dropped) {
        // The arrow at the right end of the field drops the list (anywhere does for a
        // drop-down list).
        int arrow = 13 * windows.logicalDpi() / 96;
        automation.tap(POINT{l.field.right - arrow / 2 - 1, (l.field.top + l.field.bottom) / 2});
        if (!automation.waitIdle(timeout))
            return false;
        l = look(windows, combo, entry);
        if (!l.dropped)
            return false;
    }
    if (l.index < l.listTop || l.index >= l.listTop + l.rows) {
        // Out of sight: scroll the list as the user would drag its scroll bar.
        windows.postMessage(l.list, LB_SETTOPINDEX, WPARAM(l.index), 0);
        if (!automation.waitIdle(timeout))
            return false;
        l = look(windows, combo, entry);
    }
    int row = l.index - l.listTop;
    automation.tap(POINT{(l.listClient.left + l.listClient.right) / 2,
                         l.listClient.top + row * l.itemPixels + l.itemPixels / 2});
    if (!automation.waitIdle(timeout))
        return false;
    l = look(windows, combo, entry);
    return l.selected == l.index && !l.dropped;
}

} // namespace device
