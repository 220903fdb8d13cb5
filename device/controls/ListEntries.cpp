/*
 * Turns the entry messages' WPARAM and LPARAM into ItemList calls and returns the results as the
 * message's LRESULT. Indices pass through index(), so a WPARAM of -1 reaches ItemList as -1.
 * tapEntry reads a shown list's position through the caller's view callback, scrolls the list with
 * a posted LB_SETTOPINDEX when needed, and taps the row's centre through Automation.
 */
#include "device/controls/ListEntries.h"

#include "device/core/Text.h"
#include "device/window/Automation.h"
#include "device/window/WindowSystem.h"

namespace device {

namespace {

// The LPARAM carries a pointer to a wide string, and the result is only a view of it, so that
// string must outlive its use.
std::u16string_view textOf(LPARAM text) {
    return view(reinterpret_cast<LPCWSTR>(text));
}

} // namespace

LRESULT ListEntries::add(ItemList& entries, int& selected, LPARAM text) {
    return entries.add(textOf(text), selected);
}

// ItemList's negative result becomes LB_ERR; otherwise the position it was placed at is returned.
LRESULT ListEntries::insert(ItemList& entries, int& selected, WPARAM at, LPARAM text) {
    int i = entries.insert(index(at), textOf(text), selected);
    return i < 0 ? LB_ERR : LRESULT(i);
}

LRESULT ListEntries::find(const ItemList& entries, WPARAM after, LPARAM text, bool exact) {
    return entries.find(textOf(text), index(after), exact);
}

LRESULT ListEntries::getText(const ItemList& entries, WPARAM at, LPARAM buffer) {
    return entries.copyText(index(at), reinterpret_cast<LPWSTR>(buffer));
}

LRESULT ListEntries::textLength(const ItemList& entries, WPARAM at) {
    return entries.textLength(index(at));
}

// An index naming no entry gives LB_ERR for both get and set; a successful set returns TRUE.
LRESULT ListEntries::itemData(ItemList& entries, WPARAM at, LPARAM data, bool set) {
    int i = index(at);
    if (!entries.valid(i))
        return LB_ERR;
    if (!set)
        return LRESULT(entries.at(i).data);
    entries.at(i).data = data;
    return TRUE;
}

bool ListEntries::tapEntry(WindowSystem& windows, HWND list, int index,
                           const std::function<std::optional<View>()>& view,
                           std::chrono::milliseconds timeout) {
    Automation automation(windows);
    std::optional<View> v = view();
    if (!v)
        return false;
    // The rows from top to top + rows - 1 are in sight: with top 3 and 5 rows, entries 3 to 7
    // show, so entry 9 needs a scroll.
    if (index < v->top || index >= v->top + v->rows) {
        // Out of sight: scroll as the user would with the scroll bar.
        windows.postMessage(list, LB_SETTOPINDEX, WPARAM(index), 0);
        if (!automation.waitIdle(timeout))
            return false;
        v = view();
        if (!v)
            return false;
    }
    // The tap lands in the middle of the row. With client.top 200, row 2 and 26-pixel entries it
    // lands at y = 200 + 52 + 13 = 265, at the client's horizontal centre.
    int row = index - v->top;
    automation.tap(POINT{(v->client.left + v->client.right) / 2,
                         v->client.top + row * v->itemPixels + v->itemPixels / 2});
    // This reports only whether the device went idle in time; whether the tap selected the entry
    // is for the caller to check.
    return automation.waitIdle(timeout);
}

} // namespace device
