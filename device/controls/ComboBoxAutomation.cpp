// ComboBox::chooseByTap: choosing an entry the way a user does, for automation.

#include "device/controls/ComboBox.h"
#include "device/controls/ListEntries.h"
#include "device/core/Metrics.h"
#include "device/window/Automation.h"
#include "device/window/WindowSystem.h"

namespace device {

namespace {

// A snapshot of the combo box taken under the window system's lock, so each step of the tap
// sequence decides on values read together while no lock is held during input processing.
struct Look {
    int index = -1;
    bool dropped = false;
    HWND list;
    RECT field{}; // the combo box on the panel
    int selected = -1;
    ListEntries::View view; // the dropped list's
};

// Returns nullopt when combo has no combo box state. The entry is looked up exactly first
// (ignoring case) and then as a prefix. The view is in physical pixels: itemPixels = itemHeight ×
// scale, and rows = client height / itemPixels, never below 1. For example, a 104-pixel list
// client with 13-pixel entries at scale 2 gives 26-pixel rows and 4 rows. When the list window
// does not exist yet, client and rows keep their defaults.
std::optional<Look> look(WindowSystem& ws, HWND combo, std::u16string_view entry) {
    std::lock_guard lock(ws.lock());
    Window* w = ws.windowLocked(combo, false);
    auto* s = w ? dynamic_cast<ComboBox::State*>(w->state.get()) : nullptr;
    if (!s)
        return std::nullopt;
    Look l;
    l.index = s->entries.find(entry, -1, true);
    if (l.index < 0)
        l.index = s->entries.find(entry, -1, false);
    l.dropped = s->dropped;
    l.list = s->list;
    l.field = ws.screenRectLocked(*w);
    l.selected = s->selected;
    l.view.top = s->listTop;
    l.view.itemPixels = s->itemHeight * w->scale;
    if (Window* list = ws.windowLocked(s->list, false)) {
        l.view.client = ws.clientScreenRectLocked(*list);
        l.view.rows = std::max(1, (l.view.client.bottom - l.view.client.top) /
                                      std::max(1, l.view.itemPixels));
    }
    return l;
}

} // namespace

// The result is true only when, after the tap, the combo box's selection is the entry found and
// its list has closed. A combo box that ignored the tap, or any wait that ran out, gives false.
bool ComboBox::chooseByTap(WindowSystem& windows, HWND combo, std::u16string_view entry,
                           std::chrono::milliseconds timeout) {
    std::optional<Look> l = look(windows, combo, entry);
    if (!l || l->index < 0)
        return false;
    if (!l->dropped) {
        // The arrow at the right end of the field drops the list (anywhere does for a
        // drop-down list).
        Automation automation(windows);
        int arrow = metrics::scaled(metrics::kArrowWidth, windows.logicalDpi());
        // The tap lands half an arrow width in from the field's right edge, one pixel further
        // left, at mid-height. For example, with right = 200 and a scaled arrow of 16, x = 200 − 8
        // − 1 = 191.
        automation.tap(POINT{l->field.right - arrow / 2 - 1, (l->field.top + l->field.bottom) / 2});
        if (!automation.waitIdle(timeout))
            return false;
        // Read again because the tap changed the state, and the list's handle exists only once the
        // list has been dropped.
        l = look(windows, combo, entry);
        if (!l || !l->dropped)
            return false;
    }
    // tapEntry calls this to re-read the list's top and geometry, since its own scrolling moves
    // them between steps.
    auto view = [&]() -> std::optional<ListEntries::View> {
        auto now = look(windows, combo, entry);
        return now ? std::optional(now->view) : std::nullopt;
    };
    if (!ListEntries::tapEntry(windows, l->list, l->index, view, timeout))
        return false;
    l = look(windows, combo, entry);
    return l && l->selected == l->index && !l->dropped;
}

} // namespace device
