#pragma once

// The "ComboBox" class: CBS_DROPDOWN (an edit field, a child "Edit" with id 1001) and
// CBS_DROPDOWNLIST (the field shows the selected entry), with the list that drops down below
// it as a pop-up of its own (ComboList, class "ComboLBox").
//
// The window is as high as its field; the height it was made with (a dialog template's
// rectangle includes the dropped list) is kept as the height of the dropped list, which
// shrinks to its entries. The field's text is also the combo box's window text.
//
// Notifications, as on the platform:
//   tap on an entry of the dropped list: CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE, and then
//     the field shows the entry (during CBN_SELCHANGE an edit field still has the old text;
//     a drop-down list's text is already the new entry);
//   tap outside the dropped list (or Escape): CBN_SELENDCANCEL, CBN_CLOSEUP;
//   arrow keys on a closed combo box: CBN_SELENDOK, CBN_SELCHANGE; on a dropped one:
//     CBN_SELCHANGE;
//   typing in the field: CBN_EDITUPDATE, CBN_EDITCHANGE (and the list's selection goes: to
//     the first entry beginning with the text while dropped, to none otherwise);
//   CB_SETCURSEL, CB_SELECTSTRING and WM_SETTEXT notify nothing.

#include <chrono>
#include <string_view>

#include "device/controls/ItemList.h"
#include "device/window/Window.h"
#include "platform/window.h"

namespace device {

class PaintContext;
class WindowSystem;

class ComboBox {
public:
    static constexpr const char16_t* kClassName = u"ComboBox";
    // The control id of the edit field.
    static constexpr int kEditId = 1001;
    // Sent by the edit field for the keys that work the list (arrows, F4, Enter, Escape);
    // wParam: the virtual key. Keys that reach the combo box itself go on to its field.
    static constexpr UINT kFieldKeyMessage = 0xFFE0;

    class State : public WindowState {
    public:
        explicit State(bool sorted) : entries(sorted) {}
        std::optional<std::vector<std::u16string>> items() const override {
            return entries.texts();
        }
        std::uint64_t appearance(WindowSystem& windows) const override;

        ItemList entries;      // the list's entries, in the order shown
        int selected = -1;     // CB_GETCURSEL
        bool hasEdit = false;  // CBS_DROPDOWN: the field is an edit control
        HWND edit;             // that edit control
        HWND list;             // the drop-down pop-up, made when first dropped
        bool dropped = false;  // CB_GETDROPPEDSTATE
        int listTop = 0;       // first entry shown in the dropped list
        int itemHeight = 13;   // pixels of one entry, in the owner's coordinates
        int fieldHeight = 21;  // pixels of the field (the window's height)
        int droppedHeight = 0; // pixels of field and dropped list together, as made
        bool focused = false;  // the combo box (or its field) has the focus

        // Entries the dropped list shows at once.
        int visibleEntries() const {
            int listHeight = droppedHeight - fieldHeight;
            return listHeight > itemHeight ? listHeight / itemHeight : 1;
        }
        // Scrolls the dropped list so that index is in sight.
        void keepInView(int index) {
            if (index < 0)
                return;
            int page = visibleEntries();
            if (index < listTop)
                listTop = index;
            else if (index >= listTop + page)
                listTop = index - page + 1;
        }
    };

    static LRESULT proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    // Draws the field and its arrow button (the painter's routine); the edit field of a
    // CBS_DROPDOWN box is a child window and draws itself.
    static void paint(PaintContext& context);

    // For the dropped list (ComboList): the entry at a y in the list's client area, or -1.
    static int entryAt(HWND combo, int y);
    // The user chose an entry of the dropped list.
    static void choose(HWND combo, int index);
    // Closes the dropped list: CBN_SELENDOK or CBN_SELENDCANCEL, then CBN_CLOSEUP.
    static void closeUp(HWND combo, bool ok);

    // For automation, from a thread that owns no windows: chooses entry (exactly, ignoring
    // case, else the first entry that begins with it) as the user does: a tap on the arrow
    // drops the list, the list scrolls to the entry if it is out of sight, a tap chooses it.
    // False when there is no such entry or the combo box did not take it.
    static bool chooseByTap(WindowSystem& windows, HWND combo, std::u16string_view entry,
                            std::chrono::milliseconds timeout);

private:
    static LRESULT onCreate(HWND hwnd, LPARAM lParam);
    static LRESULT onNcCreate(HWND hwnd, WPARAM wParam, LPARAM lParam);
    static LRESULT onSize(HWND hwnd, LPARAM lParam);
    static LRESULT onDestroy(HWND hwnd);
    static LRESULT onSetText(HWND hwnd, LPARAM lParam);
    static LRESULT onGetDlgCode(HWND hwnd, LPARAM lParam);
    static LRESULT onFocus(HWND hwnd, bool gained);
    static LRESULT onEditCommand(HWND hwnd, WORD code);
    static LRESULT onLButtonDown(HWND hwnd, LPARAM lParam);
    static LRESULT onKeyDown(HWND hwnd, WPARAM vk);
    static LRESULT onChar(HWND hwnd, char16_t c);
    static LRESULT onAddString(HWND hwnd, LPARAM text);
    static LRESULT onInsertString(HWND hwnd, WPARAM index, LPARAM text);
    static LRESULT onDeleteString(HWND hwnd, WPARAM index);
    static LRESULT onResetContent(HWND hwnd);
    static LRESULT onSetCurSel(HWND hwnd, WPARAM index);
    static LRESULT onSelectString(HWND hwnd, WPARAM after, LPARAM text);
    static LRESULT onFind(HWND hwnd, WPARAM after, LPARAM text, bool exact);
    static LRESULT onGetLbText(HWND hwnd, WPARAM index, LPARAM buffer);
    static LRESULT onGetLbTextLen(HWND hwnd, WPARAM index);
    static LRESULT onItemData(HWND hwnd, WPARAM index, LPARAM data, bool set);
    static LRESULT onShowDropDown(HWND hwnd, bool show);
    static LRESULT toEdit(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    // Where the edit field sits: inside the combo box's frame, left of its arrow button.
    static RECT editRect(HWND hwnd, int width, int fieldHeight);
    static void dropDown(HWND hwnd);
    // Selection by the arrow keys or a typed letter.
    static void stepTo(HWND hwnd, int index);
    // Shows the selected entry in the field (an empty field for none), without notifying.
    static void showSelection(HWND hwnd);
    static void setField(HWND hwnd, std::u16string_view text);
};

} // namespace device
