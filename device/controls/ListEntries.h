#pragma once

// The list box's entry code, which the combo box answers its CB_ messages with too, as a combo
// box forwards them to its own list: the messages about entries (ADDSTRING, INSERTSTRING,
// FINDSTRING[EXACT], GETTEXT / GETLBTEXT and their lengths, GET/SETITEMDATA) decoded onto an
// ItemList, with LB_ERR (= CB_ERR) for what names no entry; and, for automation, a tap on an
// entry of a shown list as a user makes it.
//
// The message routines run with the window system's lock held (inside Control::withState).

#include <chrono>
#include <functional>
#include <optional>

#include "device/controls/ItemList.h"
#include "platform/window.h"

namespace device {

class WindowSystem;

class ListEntries {
public:
    // An index as the messages carry it: -1 in a WPARAM is "none".
    static int index(WPARAM w) { return static_cast<int>(static_cast<std::intptr_t>(w)); }

    static LRESULT add(ItemList& entries, int& selected, LPARAM text);
    static LRESULT insert(ItemList& entries, int& selected, WPARAM index, LPARAM text);
    static LRESULT find(const ItemList& entries, WPARAM after, LPARAM text, bool exact);
    static LRESULT getText(const ItemList& entries, WPARAM index, LPARAM buffer);
    static LRESULT textLength(const ItemList& entries, WPARAM index);
    static LRESULT itemData(ItemList& entries, WPARAM index, LPARAM data, bool set);

    // Where a shown list stands, on the panel.
    struct View {
        RECT client{};       // its client area
        int top = 0;         // the first entry shown
        int rows = 1;        // entries shown at once
        int itemPixels = 13; // panel pixels of one entry
    };
    // For automation, from a thread that owns no windows: brings entry index of list into
    // sight as a user drags its scroll bar (LB_SETTOPINDEX), taps it, and waits until the
    // device is idle again. view() reads where the list stands (nothing once it is gone).
    static bool tapEntry(WindowSystem& windows, HWND list, int index,
                         const std::function<std::optional<View>()>& view,
                         std::chrono::milliseconds timeout);
};

} // namespace device
