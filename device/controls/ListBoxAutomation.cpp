// ListBox::chooseByTap: choosing an entry the way a user does, for automation.

#include "device/controls/ListBox.h"
#include "device/controls/ListEntries.h"
#include "device/window/WindowSystem.h"

namespace device {

namespace {

// A snapshot of one list box taken in a single hold of the window system's lock, so the entry's
// index, the selection and the view all describe the same moment.
struct Look {
    int index = -1;    // of the entry, or -1
    int selected = -1; // LB_GETCURSEL
    ListEntries::View view;
};

// Returns nullopt when the handle names no window or a window whose state is not a list box's.
// rows counts whole entries in the client height: a 130-pixel-high list with itemHeight 13 at
// scale 2 has 26-pixel entries and 5 rows. The max(1, ...) guards keep the division defined and at
// least one row.
std::optional<Look> look(WindowSystem& ws, HWND listBox, std::u16string_view entry) {
    std::lock_guard lock(ws.lock());
    Window* w = ws.windowLocked(listBox, false);
    auto* s = w ? dynamic_cast<ListBox::State*>(w->state.get()) : nullptr;
    if (!s)
        return std::nullopt;
    Look l;
    l.index = s->entries.find(entry, -1, true);
    l.selected = s->selected;
    l.view.client = ws.screenRectLocked(*w);
    l.view.top = s->top;
    l.view.itemPixels = std::max(1, s->itemHeight * w->scale);
    l.view.rows = std::max(1, int(l.view.client.bottom - l.view.client.top) / l.view.itemPixels);
    return l;
}

} // namespace

bool ListBox::chooseByTap(WindowSystem& windows, HWND listBox, std::u16string_view entry,
                          std::chrono::milliseconds timeout) {
    std::optional<Look> l = look(windows, listBox, entry);
    if (!l || l->index < 0)
        return false;
    // tapEntry calls this again after it scrolls, because top has changed by then and the first
    // snapshot is stale.
    auto view = [&]() -> std::optional<ListEntries::View> {
        auto now = look(windows, listBox, entry);
        return now ? std::optional(now->view) : std::nullopt;
    };
    if (!ListEntries::tapEntry(windows, listBox, l->index, view, timeout))
        return false;
    // The entry is looked up afresh after the tap, and success means the list's current selection
    // is that entry's current index.
    l = look(windows, listBox, entry);
    return l && l->selected == l->index;
}

} // namespace device
