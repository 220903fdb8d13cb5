#pragma once

// The "ListBox" class, single selection: sorted or not (LBS_SORT, ignoring case), LB_ messages
// with their LB_ERR results, and LBN_SELCHANGE / LBN_DBLCLK for LBS_NOTIFY. Only the user's
// selection (a tap, the arrow keys) notifies; LB_SETCURSEL and LB_SELECTSTRING do not.
//
// Items are one line of the dialog font high (Control::lineHeight: 13 pixels at 96 DPI), or
// higher to hold an icon at their left (kLbSetIconSize, the Control Panel's list); a tap
// selects the item under it; a tap on the empty space below the last one selects nothing.

#include <chrono>
#include <string_view>

#include "device/controls/ItemList.h"
#include "device/window/Window.h"
#include "platform/window.h"

namespace device {

class PaintContext;
class WindowSystem;

class ListBox {
public:
    static constexpr const char16_t* kClassName = u"ListBox";

    class State : public WindowState {
    public:
        explicit State(bool sorted) : entries(sorted) {}
        std::optional<std::vector<std::u16string>> items() const override {
            return entries.texts();
        }
        std::uint64_t appearance(WindowSystem& windows) const override;

        ItemList entries;      // in the order shown
        int selected = -1;     // LB_GETCURSEL
        int top = 0;           // first entry shown (LB_GETTOPINDEX)
        int itemHeight = 13;   // pixels of one entry, in the owner's coordinates
        bool tracking = false; // the stylus went down on it
        bool focused = false;
        // Panel pixels of the icon shown at the left of each entry, whose item data is the icon
        // (the Control Panel's list sets it); 0: no icons.
        int iconSize = 0;
    };

    static LRESULT proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    // Draws the entries and, when they do not all fit, the scroll bar (the painter's routine).
    static void paint(PaintContext& context);

    // For automation, from a thread that owns no windows: taps entry (its exact text, ignoring
    // case), scrolling it into sight first. False when there is no such entry or the tap did
    // not select it.
    static bool chooseByTap(WindowSystem& windows, HWND listBox, std::u16string_view entry,
                            std::chrono::milliseconds timeout);

private:
    static LRESULT onCreate(HWND hwnd, WPARAM wParam, LPARAM lParam);
    static LRESULT onAddString(HWND hwnd, LPARAM text);
    static LRESULT onInsertString(HWND hwnd, WPARAM index, LPARAM text);
    static LRESULT onDeleteString(HWND hwnd, WPARAM index);
    static LRESULT onResetContent(HWND hwnd);
    static LRESULT onSetCurSel(HWND hwnd, WPARAM index);
    static LRESULT onGetText(HWND hwnd, WPARAM index, LPARAM buffer);
    static LRESULT onGetTextLen(HWND hwnd, WPARAM index);
    static LRESULT onFind(HWND hwnd, WPARAM after, LPARAM text, bool exact);
    static LRESULT onSelectString(HWND hwnd, WPARAM after, LPARAM text);
    static LRESULT onItemData(HWND hwnd, WPARAM index, LPARAM data, bool set);
    static LRESULT onSetTopIndex(HWND hwnd, WPARAM index);
    static LRESULT onSetIconSize(HWND hwnd, WPARAM size);
    static LRESULT onGetSel(HWND hwnd, WPARAM index);
    static LRESULT onLButtonDown(HWND hwnd, LPARAM lParam);
    static LRESULT onLButtonUp(HWND hwnd);
    static LRESULT onKeyDown(HWND hwnd, WPARAM vk);
    static LRESULT onFocus(HWND hwnd, bool gained);
    // Selects index for the user and tells the parent when it changed (or always, for a tap).
    static void userSelect(HWND hwnd, int index);
    static bool notifies(HWND hwnd);
};

} // namespace device
