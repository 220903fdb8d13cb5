// The combo box's messages about its entries (CB_ADDSTRING ... CB_SETITEMDATA).

#include <algorithm>

#include "device/controls/ComboBox.h"
#include "device/controls/Control.h"
#include "device/controls/ListEntries.h"
#include "device/core/Text.h"
#include "device/window/WindowSystem.h"

namespace device {

// Passes the selection along with the entries to ListEntries. The result is CB_ERR when hwnd has
// no combo box state.
LRESULT ComboBox::onAddString(HWND hwnd, LPARAM text) {
    return Control::withState<State>(
        hwnd, CB_ERR, [&](State& s) { return ListEntries::add(s.entries, s.selected, text); });
}

LRESULT ComboBox::onInsertString(HWND hwnd, WPARAM index, LPARAM text) {
    return Control::withState<State>(hwnd, CB_ERR, [&](State& s) {
        return ListEntries::insert(s.entries, s.selected, index, text);
    });
}

// Takes the lock directly instead of going through withState, because it needs the Window as well
// as the State to clear the field text. The selection is copied before erase, which is handed
// s->selected, so the comparison below uses the index selected before the deletion.
LRESULT ComboBox::onDeleteString(HWND hwnd, WPARAM index) {
    int i = ListEntries::index(index);
    WindowSystem& ws = Control::windows();
    std::lock_guard lock(ws.lock());
    Window* w = ws.windowLocked(hwnd);
    auto* s = w ? dynamic_cast<State*>(w->state.get()) : nullptr;
    int selected = s ? s->selected : -1;
    if (!s || !s->entries.erase(i, s->selected))
        return CB_ERR;
    // A drop-down list shows its selection, and there is none now; an edit field keeps what it
    // shows.
    if (selected == i && !s->hasEdit)
        w->text.clear();
    // Keeps the first shown entry within the entries that remain. For example, listTop 5 with 3
    // entries left becomes 2; with none left it becomes 0.
    s->listTop = std::clamp(s->listTop, 0, std::max(0, s->entries.count() - 1));
    // Wakes whatever waits on the window system's change condition, since the lambda-free path
    // here skips the notification that other handlers may get elsewhere.
    ws.changed().notify_all();
    return LRESULT(s->entries.count());
}

// The state is emptied inside withState, and the field is cleared by setField only after that call
// has returned. The result is CB_OKAY even when hwnd has no state.
LRESULT ComboBox::onResetContent(HWND hwnd) {
    Control::withState<State>(hwnd, 0, [](State& s) {
        s.entries.clear();
        s.selected = -1;
        s.listTop = 0;
        return 0;
    });
    setField(hwnd, u"");
    return CB_OKAY;
}

LRESULT ComboBox::onSetCurSel(HWND hwnd, WPARAM index) {
    int i = ListEntries::index(index);
    LRESULT r = Control::withState<State>(hwnd, CB_ERR, [&](State& s) {
        // An index that names no entry (-1 among them) takes the selection away.
        s.selected = s.entries.valid(i) ? i : -1;
        s.keepInView(s.selected);
        return s.selected < 0 ? CB_ERR : LRESULT(s.selected);
    });
    // Runs after withState has returned. It updates the field from the new selection, or empties
    // it for none, and notifies no one.
    showSelection(hwnd);
    return r;
}

LRESULT ComboBox::onSelectString(HWND hwnd, WPARAM after, LPARAM text) {
    std::u16string_view t = view(reinterpret_cast<LPCWSTR>(text));
    LRESULT r = Control::withState<State>(hwnd, CB_ERR, [&](State& s) {
        // The search starts after the index given and matches entries that begin with the text,
        // ignoring case (the false argument means not exact).
        int found = s.entries.find(t, ListEntries::index(after), false);
        if (found < 0)
            return CB_ERR; // the selection and the field stay as they were
        s.selected = found;
        s.keepInView(found);
        return LRESULT(found);
    });
    if (r >= 0)
        showSelection(hwnd);
    return r;
}

LRESULT ComboBox::onFind(HWND hwnd, WPARAM after, LPARAM text, bool exact) {
    return Control::withState<State>(
        hwnd, CB_ERR, [&](State& s) { return ListEntries::find(s.entries, after, text, exact); });
}

LRESULT ComboBox::onGetLbText(HWND hwnd, WPARAM index, LPARAM buffer) {
    return Control::withState<State>(
        hwnd, CB_ERR, [&](State& s) { return ListEntries::getText(s.entries, index, buffer); });
}

LRESULT ComboBox::onGetLbTextLen(HWND hwnd, WPARAM index) {
    return Control::withState<State>(
        hwnd, CB_ERR, [&](State& s) { return ListEntries::textLength(s.entries, index); });
}

LRESULT ComboBox::onItemData(HWND hwnd, WPARAM index, LPARAM data, bool set) {
    return Control::withState<State>(
        hwnd, CB_ERR, [&](State& s) { return ListEntries::itemData(s.entries, index, data, set); });
}

} // namespace device
