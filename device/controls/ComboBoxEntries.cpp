// The combo box's messages about its entries (CB_ADDSTRING ... CB_SETITEMDATA).

#include <algorithm>

#include "device/controls/ComboBox.h"
#include "device/controls/Control.h"
#include "device/core/Text.h"
#include "device/window/WindowSystem.h"

namespace device {

namespace {

template <class F> LRESULT withState(HWND hwnd, LRESULT fallback, F f) {
    WindowSystem& ws = Control::windows();
    std::lock_guard lock(ws.lock());
    auto* s = ws.stateLocked<ComboBox::State>(hwnd);
    if (!s)
        return fallback;
    LRESULT r = f(*s);
    ws.changed().notify_all();
    return r;
}

int toIndex(WPARAM w) {
    return static_cast<int>(static_cast<std::intptr_t>(w));
}

} // namespace

LRESULT ComboBox::onAddString(HWND hwnd, LPARAM text) {
    std::u16string_view t = view(reinterpret_cast<LPCWSTR>(text));
    return withState(hwnd, CB_ERR, [&](State& s) { return LRESULT(s.entries.add(t, s.selected)); });
}

LRESULT ComboBox::onInsertString(HWND hwnd, WPARAM index, LPARAM text) {
    std::u16string_view t = view(reinterpret_cast<LPCWSTR>(text));
    return withState(hwnd, CB_ERR, [&](State& s) {
        int at = s.entries.insert(toIndex(index), t, s.selected);
        return at < 0 ? CB_ERR : LRESULT(at);
    });
}

LRESULT ComboBox::onDeleteString(HWND hwnd, WPARAM index) {
    int i = toIndex(index);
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
    s->listTop = std::clamp(s->listTop, 0, std::max(0, s->entries.count() - 1));
    ws.changed().notify_all();
    return LRESULT(s->entries.count());
}

LRESULT ComboBox::onResetContent(HWND hwnd) {
    withState(hwnd, 0, [](State& s) {
        s.entries.clear();
        s.selected = -1;
        s.listTop = 0;
        return 0;
    });
    setField(hwnd, u"");
    return CB_OKAY;
}

LRESULT ComboBox::onSetCurSel(HWND hwnd, WPARAM index) {
    int i = toIndex(index);
    LRESULT r = withState(hwnd, CB_ERR, [&](State& s) {
        // An index that names no entry (-1 among them) takes the selection away.
        s.selected = s.entries.valid(i) ? i : -1;
        s.keepInView(s.selected);
        return s.selected < 0 ? CB_ERR : LRESULT(s.selected);
    });
    showSelection(hwnd);
    return r;
}

LRESULT ComboBox::onSelectString(HWND hwnd, WPARAM after, LPARAM text) {
    std::u16string_view t = view(reinterpret_cast<LPCWSTR>(text));
    LRESULT r = withState(hwnd, CB_ERR, [&](State& s) {
        int found = s.entries.find(t, toIndex(after), false);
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
    std::u16string_view t = view(reinterpret_cast<LPCWSTR>(text));
    return withState(hwnd, CB_ERR,
                     [&](State& s) { return LRESULT(s.entries.find(t, toIndex(after), exact)); });
}

LRESULT ComboBox::onGetLbText(HWND hwnd, WPARAM index, LPARAM buffer) {
    return withState(hwnd, CB_ERR, [&](State& s) {
        return LRESULT(s.entries.copyText(toIndex(index), reinterpret_cast<LPWSTR>(buffer)));
    });
}

LRESULT ComboBox::onGetLbTextLen(HWND hwnd, WPARAM index) {
    return withState(hwnd, CB_ERR,
                     [&](State& s) { return LRESULT(s.entries.textLength(toIndex(index))); });
}

LRESULT ComboBox::onItemData(HWND hwnd, WPARAM index, LPARAM data, bool set) {
    int i = toIndex(index);
    return withState(hwnd, CB_ERR, [&](State& s) {
        if (!s.entries.valid(i))
            return CB_ERR;
        if (!set)
            return LRESULT(s.entries.at(i).data);
        s.entries.at(i).data = data;
        return LRESULT(TRUE);
    });
}

} // namespace device
