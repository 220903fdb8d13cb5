/*
 * Implements the combo box class. The window is a field of fixed height (item height plus 8) with
 * an arrow at the right, an optional child Edit for the editable styles, and a separate list
 * window made by ComboList that opens below or above the field. Entries, selection, the dropped
 * flag, the list scroll and the list's handle all live in the combo's State. dropDown shows the
 * list topmost and gives it the capture. closeUp hides the list, releases the capture and sends
 * CBN_SELENDOK or CBN_SELENDCANCEL, then CBN_CLOSEUP. entryAt maps a y offset in the list to an
 * entry, and choose commits one and closes the list. Selection and text changes are made under the
 * window-system lock and followed by a notify_all on changed(); the CBN_ notifications to the
 * parent go out afterwards.
 */
#include "device/controls/ComboBox.h"

#include <algorithm>

#include "device/controls/ComboList.h"
#include "device/controls/Control.h"
#include "device/core/Text.h"
#include "device/window/WindowSystem.h"

namespace device {

namespace {

// A frame line is one panel pixel at 96 DPI and two at 192; in the caller's pixels, one for a
// program the system doubles.
int frameWidth(HWND hwnd) {
    // An arrow width of 26 gives 2 and a width of 13 gives 1; the max keeps narrower arrows at 1.
    return std::max(1, Control::arrowWidth(hwnd) / 13);
}

// The virtual-key code for F4, which drops the list or closes it with the choice kept.
constexpr WPARAM kVkF4 = 0x73;

} // namespace

LRESULT ComboBox::proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_NCCREATE:
        return onNcCreate(hwnd, wParam, lParam);
    case WM_CREATE:
        return onCreate(hwnd, lParam);
    case WM_SIZE:
        return onSize(hwnd, lParam);
    case WM_DESTROY:
        return onDestroy(hwnd);
    case WM_SETTEXT:
        return onSetText(hwnd, lParam);
    case WM_GETDLGCODE:
        return onGetDlgCode(hwnd, lParam);
    case WM_SETFOCUS:
        return onFocus(hwnd, true);
    case WM_KILLFOCUS:
        return onFocus(hwnd, false);
    case WM_COMMAND: {
        // lParam names the sending child. Only commands from this combo's own edit field are
        // handled; any other WM_COMMAND returns 0.
        HWND from{static_cast<std::uint32_t>(lParam)};
        bool fromEdit =
            Control::withState<State>(hwnd, 0, [&](State& s) { return LRESULT(s.edit == from); });
        return fromEdit ? onEditCommand(hwnd, HIWORD(wParam)) : 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        return onLButtonDown(hwnd, lParam);
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR: {
        // With an edit field, keys belong to the field (they can arrive here while the focus
        // passes on to it).
        HWND edit;
        Control::withState<State>(hwnd, 0, [&](State& s) {
            edit = s.edit;
            return 0;
        });
        if (edit)
            return SendMessageW(edit, msg, wParam, lParam);
        if (msg == WM_KEYDOWN)
            return onKeyDown(hwnd, wParam);
        return msg == WM_CHAR ? onChar(hwnd, static_cast<char16_t>(wParam)) : 0;
    }
    // kFieldKeyMessage goes straight to the key handling with the virtual key in wParam, without
    // being forwarded to the edit as WM_KEYDOWN is above.
    case kFieldKeyMessage:
        return onKeyDown(hwnd, wParam);
    case WM_ENABLE:
    case WM_SHOWWINDOW:
        // A list must not stay dropped below a combo box that went away or grey.
        if (!wParam)
            closeUp(hwnd, false);
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    case CB_ADDSTRING:
        return onAddString(hwnd, lParam);
    case CB_INSERTSTRING:
        return onInsertString(hwnd, wParam, lParam);
    case CB_DELETESTRING:
        return onDeleteString(hwnd, wParam);
    case CB_RESETCONTENT:
        return onResetContent(hwnd);
    case CB_GETCOUNT:
        return Control::withState<State>(hwnd, CB_ERR,
                                         [](State& s) { return LRESULT(s.entries.count()); });
    case CB_GETCURSEL:
        // selected is -1 when nothing is chosen, the same value as CB_ERR.
        return Control::withState<State>(hwnd, CB_ERR,
                                         [](State& s) { return LRESULT(s.selected); });
    case CB_SETCURSEL:
        return onSetCurSel(hwnd, wParam);
    case CB_SELECTSTRING:
        return onSelectString(hwnd, wParam, lParam);
    case CB_FINDSTRING:
        return onFind(hwnd, wParam, lParam, false);
    case CB_FINDSTRINGEXACT:
        return onFind(hwnd, wParam, lParam, true);
    case CB_GETLBTEXT:
        return onGetLbText(hwnd, wParam, lParam);
    case CB_GETLBTEXTLEN:
        return onGetLbTextLen(hwnd, wParam);
    case CB_GETITEMDATA:
        return onItemData(hwnd, wParam, 0, false);
    case CB_SETITEMDATA:
        return onItemData(hwnd, wParam, lParam, true);
    case CB_SHOWDROPDOWN:
        return onShowDropDown(hwnd, wParam != 0);
    case CB_GETDROPPEDSTATE:
        return Control::withState<State>(
            hwnd, FALSE, [](State& s) { return LRESULT(s.dropped ? TRUE : FALSE); });
    case CB_LIMITTEXT:
        // CB_LIMITTEXT returns TRUE even for a drop-down list that has no field.
        toEdit(hwnd, EM_LIMITTEXT, wParam, 0);
        return TRUE;
    case CB_GETEDITSEL:
        return toEdit(hwnd, EM_GETSEL, wParam, lParam);
    case CB_SETEDITSEL:
        // Both halves of lParam are sign-extended through short, so 0xFFFF reaches EM_SETSEL as
        // -1. A CB_ERR result, such as toEdit gives when there is no field, passes through;
        // anything else becomes TRUE.
        return toEdit(hwnd, EM_SETSEL, WPARAM(static_cast<short>(LOWORD(lParam))),
                      LPARAM(static_cast<short>(HIWORD(lParam)))) == CB_ERR
                   ? CB_ERR
                   : TRUE;
    default:
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

LRESULT ComboBox::onNcCreate(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    DWORD style = cs ? static_cast<DWORD>(cs->style) : 0;
    auto state = std::make_unique<State>((style & CBS_SORT) != 0);
    // The low two style bits hold the combo type. Only CBS_DROPDOWNLIST lacks an edit field.
    state->hasEdit = (style & 3) != CBS_DROPDOWNLIST;
    state->itemHeight = std::max(1, Control::lineHeight(hwnd));
    // With a line height of 16, entries are 16 high and the field is 24.
    state->fieldHeight = state->itemHeight + 8;
    // The height asked for at creation is kept as the dropped list's height; onCreate then shrinks
    // the window to the field height.
    state->droppedHeight = cs ? cs->cy : 0;
    bool hasEdit = state->hasEdit;
    Control::windows().setState(hwnd, std::move(state));
    LRESULT r = DefWindowProcW(hwnd, WM_NCCREATE, wParam, lParam);
    if (!hasEdit) {
        // A drop-down list shows its selected entry and nothing else.
        WindowSystem& ws = Control::windows();
        std::lock_guard lock(ws.lock());
        if (Window* w = ws.windowLocked(hwnd))
            w->text.clear();
    }
    return r;
}

LRESULT ComboBox::onCreate(HWND hwnd, LPARAM lParam) {
    auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    int width = cs ? cs->cx : 0;
    int fieldHeight = 0;
    bool hasEdit = false;
    Control::withState<State>(hwnd, 0, [&](State& s) {
        fieldHeight = s.fieldHeight;
        hasEdit = s.hasEdit;
        return 0;
    });
    // Shrinks the window to the field height, keeping the width and position given at creation.
    SetWindowPos(hwnd, HWND_TOP, 0, 0, width, fieldHeight,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (!hasEdit)
        return 0;
    DWORD style = Control::style(hwnd);
    // The edit field takes auto-scroll and case folding from the matching CBS_ styles.
    DWORD editStyle = WS_CHILD | WS_VISIBLE | (style & CBS_AUTOHSCROLL ? ES_AUTOHSCROLL : 0) |
                      (style & CBS_UPPERCASE ? ES_UPPERCASE : 0) |
                      (style & CBS_LOWERCASE ? ES_LOWERCASE : 0);
    std::u16string text;
    {
        WindowSystem& ws = Control::windows();
        std::lock_guard lock(ws.lock());
        if (Window* w = ws.windowLocked(hwnd))
            text = w->text;
    }
    RECT at = editRect(hwnd, width, fieldHeight);
    HWND edit =
        CreateWindowExW(0, u"Edit", text.c_str(), editStyle, at.left, at.top, at.right - at.left,
                        at.bottom - at.top, hwnd, HMENU{static_cast<std::uint32_t>(kEditId)},
                        cs ? cs->hInstance : HINSTANCE{}, nullptr);
    // Returning -1 from WM_CREATE fails the combo's creation when its field cannot be made.
    if (!edit)
        return -1;
    Control::withState<State>(hwnd, 0, [&](State& s) {
        s.edit = edit;
        return 0;
    });
    return 0;
}

LRESULT ComboBox::onSize(HWND hwnd, LPARAM lParam) {
    int width = LOWORD(lParam), height = HIWORD(lParam);
    int fieldHeight = 0;
    HWND edit;
    Control::withState<State>(hwnd, 0, [&](State& s) {
        fieldHeight = s.fieldHeight;
        edit = s.edit;
        // Made or moved with the dropped list's height: keep that for the list.
        if (height != s.fieldHeight)
            s.droppedHeight = height;
        return 0;
    });
    // A size of any other height is snapped back to the field height. The edit is laid out only
    // when the size already has the field height.
    if (height != fieldHeight && fieldHeight > 0)
        SetWindowPos(hwnd, HWND_TOP, 0, 0, width, fieldHeight,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    else if (edit) {
        RECT at = editRect(hwnd, width, fieldHeight);
        MoveWindow(edit, at.left, at.top, at.right - at.left, at.bottom - at.top, TRUE);
    }
    return 0;
}

RECT ComboBox::editRect(HWND hwnd, int width, int fieldHeight) {
    int frame = frameWidth(hwnd);
    // The edit sits inside the frame and stops at the arrow, and the max calls keep its rect from
    // inverting. Width 100, arrow 26, frame 2 and field height 24 give {2, 2, 74, 22}.
    int right = std::max(frame, width - Control::arrowWidth(hwnd));
    return {frame, frame, right, std::max(frame, fieldHeight - frame)};
}

LRESULT ComboBox::onDestroy(HWND hwnd) {
    HWND list;
    Control::withState<State>(hwnd, 0, [&](State& s) {
        list = s.list;
        s.list = {};
        s.dropped = false;
        return 0;
    });
    // The state forgets the list before the list is destroyed, and the list is destroyed only if
    // its window still exists.
    if (list && IsWindow(list))
        DestroyWindow(list);
    return 0;
}

LRESULT ComboBox::toEdit(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND edit;
    Control::withState<State>(hwnd, 0, [&](State& s) {
        edit = s.edit;
        return 0;
    });
    return edit ? SendMessageW(edit, msg, wParam, lParam) : CB_ERR;
}

void ComboBox::setField(HWND hwnd, std::u16string_view text) {
    HWND edit;
    bool focused = false;
    {
        WindowSystem& ws = Control::windows();
        std::lock_guard lock(ws.lock());
        Window* w = ws.windowLocked(hwnd);
        auto* s = w ? dynamic_cast<State*>(w->state.get()) : nullptr;
        if (!s)
            return;
        // Window text and state change under the lock and waiters are notified there; the edit is
        // sent WM_SETTEXT only after the lock is released.
        w->text.assign(text);
        edit = s->edit;
        focused = s->focused;
        ws.changed().notify_all();
    }
    if (!edit)
        return;
    // The field of a combo box reports no change for WM_SETTEXT.
    std::u16string copy(text);
    // The view is copied into a string first, because WM_SETTEXT needs a null-terminated buffer
    // and a string_view need not end with one.
    SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(copy.c_str()));
    // A focused field has its whole text selected, since EM_SETSEL with 0 and -1 selects
    // everything.
    if (focused)
        SendMessageW(edit, EM_SETSEL, 0, -1);
}

void ComboBox::showSelection(HWND hwnd) {
    std::u16string text;
    Control::withState<State>(hwnd, 0, [&](State& s) {
        // An invalid selection such as -1 leaves the text empty, so the field is cleared.
        if (s.entries.valid(s.selected))
            text = s.entries.at(s.selected).text;
        return 0;
    });
    setField(hwnd, text);
}

LRESULT ComboBox::onSetText(HWND hwnd, LPARAM lParam) {
    bool hasEdit =
        Control::withState<State>(hwnd, 0, [](State& s) { return LRESULT(s.hasEdit); }) != 0;
    if (!hasEdit)
        return CB_ERR; // a drop-down list shows only its entries
    setField(hwnd, view(reinterpret_cast<LPCWSTR>(lParam)));
    return TRUE;
}

LRESULT ComboBox::onGetDlgCode(HWND hwnd, LPARAM lParam) {
    LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
    auto* msg = reinterpret_cast<const MSG*>(lParam);
    bool dropped =
        Control::withState<State>(hwnd, 0, [](State& s) { return LRESULT(s.dropped); }) != 0;
    // Enter and Escape are claimed from the dialog only while the list is dropped, so they reach
    // onKeyDown to close it.
    if (msg && msg->message == WM_KEYDOWN && dropped &&
        (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE))
        code |= DLGC_WANTMESSAGE;
    return code;
}

LRESULT ComboBox::onFocus(HWND hwnd, bool gained) {
    HWND edit;
    Control::withState<State>(hwnd, 0, [&](State& s) {
        edit = s.edit;
        return 0;
    });
    if (edit) {
        // The field takes the focus; its EN_SETFOCUS / EN_KILLFOCUS speak for the combo box.
        if (gained)
            SetFocus(edit);
        return 0;
    }
    Control::withState<State>(hwnd, 0, [&](State& s) {
        s.focused = gained;
        return 0;
    });
    // Losing focus closes a dropped list as a cancel.
    if (!gained)
        closeUp(hwnd, false);
    Control::notify(hwnd, gained ? CBN_SETFOCUS : CBN_KILLFOCUS);
    return 0;
}

LRESULT ComboBox::onEditCommand(HWND hwnd, WORD code) {
    switch (code) {
    case EN_SETFOCUS:
        Control::withState<State>(hwnd, 0, [](State& s) {
            s.focused = true;
            return 0;
        });
        Control::notify(hwnd, CBN_SETFOCUS);
        // Entering the field selects all of its text.
        toEdit(hwnd, EM_SETSEL, 0, -1);
        break;
    case EN_KILLFOCUS:
        Control::withState<State>(hwnd, 0, [](State& s) {
            s.focused = false;
            return 0;
        });
        closeUp(hwnd, false);
        Control::notify(hwnd, CBN_KILLFOCUS);
        break;
    case EN_UPDATE:
        Control::notify(hwnd, CBN_EDITUPDATE);
        break;
    case EN_CHANGE: {
        WindowSystem& ws = Control::windows();
        {
            std::lock_guard lock(ws.lock());
            Window* w = ws.windowLocked(hwnd);
            auto* s = w ? dynamic_cast<State*>(w->state.get()) : nullptr;
            Window* e = s ? ws.windowLocked(s->edit) : nullptr;
            if (e) {
                // The combo's window text mirrors the edit's text on every change.
                w->text = e->text;
                // Typing follows the list while it is dropped and leaves it otherwise.
                s->selected = s->dropped ? s->entries.find(w->text, -1, false) : -1;
                s->keepInView(s->selected);
            }
            ws.changed().notify_all();
        }
        Control::notify(hwnd, CBN_EDITCHANGE);
        break;
    }
    default:
        break;
    }
    return 0;
}

LRESULT ComboBox::onLButtonDown(HWND hwnd, LPARAM lParam) {
    bool hasEdit = false, dropped = false, focused = false;
    Control::withState<State>(hwnd, 0, [&](State& s) {
        hasEdit = s.hasEdit;
        dropped = s.dropped;
        focused = s.focused;
        return 0;
    });
    // The field keeps the focus (and its selection) when it has it already.
    if (!focused)
        SetFocus(hwnd);
    RECT client = Control::clientRect(hwnd);
    // A tap in the rightmost arrowWidth pixels counts as the arrow: with client width 100 and an
    // arrow of 26, that is x >= 74.
    bool onArrow = Control::pointX(lParam) >= client.right - Control::arrowWidth(hwnd);
    // A drop-down list toggles on a tap anywhere in it, an editable combo only on its arrow.
    if (!hasEdit || onArrow) {
        if (dropped)
            closeUp(hwnd, false);
        else
            dropDown(hwnd);
    }
    return 0;
}

LRESULT ComboBox::onKeyDown(HWND hwnd, WPARAM vk) {
    int selected = -1, count = 0;
    bool dropped = false;
    Control::withState<State>(hwnd, 0, [&](State& s) {
        selected = s.selected;
        count = s.entries.count();
        dropped = s.dropped;
        return 0;
    });
    switch (vk) {
    case VK_UP:
        // Up and Down clamp at the first and last entry. From no selection (-1), both Up and Down
        // go to entry 0.
        if (count > 0)
            stepTo(hwnd, std::max(0, selected - 1));
        break;
    case VK_DOWN:
        if (count > 0)
            stepTo(hwnd, std::min(count - 1, selected + 1));
        break;
    case kVkF4:
        // F4 closes the list keeping the choice, which is the same as Enter.
        if (dropped)
            closeUp(hwnd, true);
        else
            dropDown(hwnd);
        break;
    case VK_RETURN:
    case VK_ESCAPE:
        // With the list closed, Enter and Escape do nothing here.
        if (dropped)
            closeUp(hwnd, vk == VK_RETURN);
        break;
    default:
        break;
    }
    return 0;
}

LRESULT ComboBox::onChar(HWND hwnd, char16_t c) {
    // In a drop-down list a letter selects the next entry beginning with it.
    int found = -1;
    bool hasEdit = true;
    Control::withState<State>(hwnd, 0, [&](State& s) {
        hasEdit = s.hasEdit;
        if (!s.hasEdit && c >= 0x20)
            found = s.entries.find(std::u16string_view(&c, 1), s.selected, false);
        return 0;
    });
    if (!hasEdit && found >= 0)
        stepTo(hwnd, found);
    return 0;
}

void ComboBox::stepTo(HWND hwnd, int index) {
    bool changed = false, dropped = false, hasEdit = false;
    {
        WindowSystem& ws = Control::windows();
        std::lock_guard lock(ws.lock());
        Window* w = ws.windowLocked(hwnd);
        auto* s = w ? dynamic_cast<State*>(w->state.get()) : nullptr;
        // An out-of-range index changes nothing and sends nothing.
        if (!s || !s->entries.valid(index))
            return;
        changed = s->selected != index;
        s->selected = index;
        s->keepInView(index);
        dropped = s->dropped;
        hasEdit = s->hasEdit;
        if (!hasEdit)
            w->text = s->entries.at(index).text;
        ws.changed().notify_all();
    }
    if (!changed)
        return;
    // With the list closed, a step commits at once, so CBN_SELENDOK comes before CBN_SELCHANGE.
    // While the list is dropped, the commit waits for closeUp.
    if (!dropped)
        Control::notify(hwnd, CBN_SELENDOK);
    Control::notify(hwnd, CBN_SELCHANGE);
    if (hasEdit)
        showSelection(hwnd);
}

void ComboBox::dropDown(HWND hwnd) {
    // Passing 1 as the fallback means a window without a State counts as already dropped, so
    // nothing happens.
    bool already =
        Control::withState<State>(hwnd, 1, [](State& s) { return LRESULT(s.dropped); }) != 0;
    if (already)
        return;
    Control::notify(hwnd, CBN_DROPDOWN);
    HWND list;
    Control::withState<State>(hwnd, 0, [&](State& s) {
        list = s.list;
        return 0;
    });
    // The list window is made on the first drop and kept between drops; a list destroyed in the
    // meantime is made again.
    if (!list || !IsWindow(list)) {
        list = ComboList::create(hwnd);
        if (!list)
            return;
    }
    RECT field{};
    GetWindowRect(hwnd, &field);
    int scale = 1;
    {
        WindowSystem& ws = Control::windows();
        std::lock_guard lock(ws.lock());
        if (Window* w = ws.windowLocked(hwnd))
            scale = w->scale;
    }
    int height = 0;
    {
        WindowSystem& ws = Control::windows();
        std::lock_guard lock(ws.lock());
        Window* w = ws.windowLocked(hwnd);
        auto* s = w ? dynamic_cast<State*>(w->state.get()) : nullptr;
        // Dropping shows the first entry that begins with the field's text.
        if (s && s->hasEdit)
            s->selected = s->entries.find(w->text, -1, false);
    }
    int border = frameWidth(hwnd);
    Control::withState<State>(hwnd, 0, [&](State& s) {
        s.list = list;
        // The list shows between 1 and visibleEntries rows. Three entries of height 16 with a
        // 1-pixel border give 3 * 16 + 2 = 50 pixels.
        int rows = std::min(std::max(1, s.entries.count()), s.visibleEntries());
        height = rows * s.itemHeight + 2 * border; // and the list's border
        // When every entry fits, the list scrolls back to the top.
        if (s.entries.count() <= rows)
            s.listTop = 0;
        s.keepInView(s.selected);
        s.dropped = true;
        return 0;
    });
    int y = field.bottom;
    // Near the bottom of the screen the list opens upwards.
    if (y + height > WindowSystem::kPanelHeight / scale && field.top - height >= 0)
        y = field.top - height;
    SetWindowPos(list, HWND_TOPMOST, field.left, y, field.right - field.left, height,
                 SWP_SHOWWINDOW | SWP_NOACTIVATE);
    // Every tap goes to the list while it is down: on an entry it chooses, elsewhere it
    // closes the list.
    SetCapture(list);
}

void ComboBox::closeUp(HWND hwnd, bool ok) {
    HWND list;
    bool dropped = false;
    Control::withState<State>(hwnd, 0, [&](State& s) {
        dropped = s.dropped;
        list = s.list;
        return 0;
    });
    // Closing a combo that is not dropped sends nothing.
    if (!dropped)
        return;
    // The parent hears CBN_SELENDOK or CBN_SELENDCANCEL while dropped is still true, and
    // CBN_CLOSEUP only after the list is hidden.
    Control::notify(hwnd, ok ? CBN_SELENDOK : CBN_SELENDCANCEL);
    Control::withState<State>(hwnd, 0, [&](State& s) {
        s.dropped = false;
        return 0;
    });
    if (list) {
        if (GetCapture() == list)
            ReleaseCapture();
        ShowWindow(list, SW_HIDE);
    }
    Control::notify(hwnd, CBN_CLOSEUP);
}

void ComboBox::choose(HWND hwnd, int index) {
    bool hasEdit = false, valid = false;
    {
        WindowSystem& ws = Control::windows();
        std::lock_guard lock(ws.lock());
        Window* w = ws.windowLocked(hwnd);
        auto* s = w ? dynamic_cast<State*>(w->state.get()) : nullptr;
        if (!s)
            return;
        valid = s->entries.valid(index);
        if (valid) {
            s->selected = index;
            hasEdit = s->hasEdit;
            if (!hasEdit)
                w->text = s->entries.at(index).text;
        }
        ws.changed().notify_all();
    }
    // An invalid index still closes the list, as a cancel, and sends no CBN_SELCHANGE.
    closeUp(hwnd, valid);
    if (!valid)
        return;
    Control::notify(hwnd, CBN_SELCHANGE);
    if (hasEdit)
        showSelection(hwnd);
}

int ComboBox::entryAt(HWND combo, int y) {
    return Control::withState<State>(combo, -1, [&](State& s) {
        if (y < 0)
            return LRESULT(-1);
        // y is measured from the list's top. With listTop 5 and itemHeight 16, y = 40 gives entry
        // 7.
        int index = s.listTop + y / std::max(1, s.itemHeight);
        return LRESULT(s.entries.valid(index) ? index : -1);
    });
}

LRESULT ComboBox::onShowDropDown(HWND hwnd, bool show) {
    if (show)
        dropDown(hwnd);
    else
        closeUp(hwnd, false);
    // CB_SHOWDROPDOWN returns TRUE whether or not the list changed.
    return TRUE;
}

} // namespace device
