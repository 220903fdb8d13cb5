/*
 * Single-line edit control behaviour: proc routes each message to a handler, and each handler
 * reads or changes the window record's text and the Edit::State selection through withRecord,
 * which holds the window system lock while its lambda runs. After a change the handlers wake
 * changed() waiters and only then send EN_ notifications, so the parent handles them with the lock
 * released. Typing, deleting and EM_REPLACESEL all go through replaceSelection, which applies the
 * case styles, the limit and the modified flag; scrollToCaret then keeps the caret inside the
 * shown range.
 */
#include "device/controls/Edit.h"

#include <algorithm>

#include "device/controls/ComboBox.h"
#include "device/controls/Control.h"
#include "device/core/Text.h"
#include "device/window/WindowSystem.h"

namespace device {

namespace {

// Pixels between the edit's border and its first character.
constexpr int kMargin = 2;
// Virtual-key code of F4, which the edit field of a combo box passes on to its combo box.
constexpr WPARAM kVkF4 = 0x73;

// Runs f on the window and its edit state with the window system lock held; when hwnd names no
// window or its state is not an Edit::State, f never runs and the caller's defaults stand.
template <class F> void withRecord(HWND hwnd, F f) {
    WindowSystem& ws = Control::windows();
    std::lock_guard lock(ws.lock());
    Window* w = ws.windowLocked(hwnd);
    auto* s = w ? dynamic_cast<Edit::State*>(w->state.get()) : nullptr;
    if (s)
        f(*w, *s);
}

// ES_UPPERCASE takes precedence and sends the character through foldCase; under ES_LOWERCASE only
// ASCII A to Z are lowered, and every other character passes unchanged.
char16_t applyCase(char16_t c, DWORD style) {
    if (style & ES_UPPERCASE)
        return foldCase(c);
    if ((style & ES_LOWERCASE) && c >= u'A' && c <= u'Z')
        return static_cast<char16_t>(c - u'A' + u'a');
    return c;
}

} // namespace

// Under ES_PASSWORD the result keeps the text's length, so caret and selection indexes still line
// up with the shown string.
std::u16string Edit::displayText(std::u16string_view text, const State& state) {
    if (state.passwordChar)
        return std::u16string(text.size(), state.passwordChar);
    return std::u16string(text);
}

LRESULT Edit::proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_NCCREATE:
        return onCreate(hwnd, wParam, lParam);
    case WM_GETDLGCODE:
        return onGetDlgCode(hwnd, lParam);
    case WM_SETTEXT:
        return onSetText(hwnd, lParam);
    case WM_CHAR:
        return onChar(hwnd, static_cast<char16_t>(wParam));
    case WM_KEYDOWN:
        return onKeyDown(hwnd, wParam);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        return onLButtonDown(hwnd, lParam);
    case WM_SETFOCUS:
        return onFocus(hwnd, true);
    case WM_KILLFOCUS:
        return onFocus(hwnd, false);
    case EM_SETSEL:
        return onSetSel(hwnd, wParam, lParam);
    case EM_GETSEL:
        return onGetSel(hwnd, wParam, lParam);
    // EM_REPLACESEL honours the limit, notifies and counts as a user change, so EM_GETMODIFY
    // reports TRUE afterwards; wParam is not read.
    case EM_REPLACESEL: {
        auto* text = reinterpret_cast<LPCWSTR>(lParam);
        replaceSelection(hwnd, view(text), true, true, true);
        return 0;
    }
    case EM_LIMITTEXT:
        return onLimitText(hwnd, wParam);
    case EM_GETLIMITTEXT:
        return onGetLimitText(hwnd);
    case EM_GETMODIFY:
        return onModify(hwnd, false, false);
    case EM_SETMODIFY:
        return onModify(hwnd, true, wParam != 0);
    // Only the style bit changes; onChar and VK_DELETE read the style on every keystroke, so the
    // next key already sees it.
    case EM_SETREADONLY: {
        DWORD style = Control::style(hwnd);
        SetWindowLongW(hwnd, GWL_STYLE,
                       static_cast<LONG>(wParam ? style | ES_READONLY : style & ~ES_READONLY));
        return TRUE;
    }
    default:
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

// The state is stored before DefWindowProcW runs, since every handler below does nothing on a
// window without it. inCombo is decided once here, from the parent's class name compared ignoring
// case.
LRESULT Edit::onCreate(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    auto state = std::make_unique<State>();
    auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    if (cs && (static_cast<DWORD>(cs->style) & ES_PASSWORD))
        state->passwordChar = u'*';
    {
        WindowSystem& ws = Control::windows();
        std::lock_guard lock(ws.lock());
        Window* w = ws.windowLocked(hwnd);
        // A window without a parent, or whose parent is not found, is not a combo field.
        Window* p = w && w->parent ? ws.windowLocked(w->parent) : nullptr;
        state->inCombo = p && equalsIgnoringCase(p->windowClass->name, u"ComboBox");
    }
    Control::windows().setState(hwnd, std::move(state));
    return DefWindowProcW(hwnd, WM_NCCREATE, wParam, lParam);
}

bool Edit::inCombo(HWND hwnd) {
    bool result = false;
    withRecord(hwnd, [&](Window&, State& s) { result = s.inCombo; });
    return result;
}

// Enter and Escape are claimed only while the parent combo box reports its list as dropped; at
// other times they are left to the dialog.
LRESULT Edit::onGetDlgCode(HWND hwnd, LPARAM lParam) {
    LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    auto* msg = reinterpret_cast<const MSG*>(lParam);
    if (msg && msg->message == WM_KEYDOWN &&
        (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE) && inCombo(hwnd) &&
        SendMessageW(GetParent(hwnd), CB_GETDROPPEDSTATE, 0, 0))
        code |= DLGC_WANTMESSAGE; // Enter and Escape close the dropped list
    return code;
}

// WM_SETTEXT replaces the whole text without checking the limit, applies the case style, puts
// anchor, caret and scroll back to 0 and clears the modified flag.
LRESULT Edit::onSetText(HWND hwnd, LPARAM lParam) {
    std::u16string_view text = view(reinterpret_cast<LPCWSTR>(lParam));
    DWORD style = Control::style(hwnd);
    bool combo = false;
    withRecord(hwnd, [&](Window& w, State& s) {
        w.text.assign(text);
        for (char16_t& c : w.text)
            c = applyCase(c, style);
        s.anchor = s.caret = s.scroll = 0;
        s.modified = false;
        combo = s.inCombo;
    });
    Control::windows().changed().notify_all();
    if (!combo) {
        Control::notify(hwnd, EN_UPDATE);
        Control::notify(hwnd, EN_CHANGE);
    }
    return TRUE;
}

// Selection ends past the end of the text are cut to its size first, so a stale selection still
// replaces a valid range.
bool Edit::replaceSelection(HWND hwnd, std::u16string_view text, bool honourLimit, bool notify,
                            bool byUser) {
    DWORD style = Control::style(hwnd);
    bool changed = false, truncated = false;
    withRecord(hwnd, [&](Window& w, State& s) {
        int size = static_cast<int>(w.text.size());
        int start = std::min(s.selStart(), size), end = std::min(s.selEnd(), size);
        std::u16string insert(text);
        for (char16_t& c : insert)
            c = applyCase(c, style);
        if (honourLimit) {
            // room is what the limit leaves once the selection is gone: with limit 10, 8
            // characters and 2 selected, room is 10 - 6 = 4, so a 5-character insert keeps 4 and
            // EN_MAXTEXT goes out. Text already over the limit, which WM_SETTEXT allows, gives
            // negative room and an empty insert.
            long long room = static_cast<long long>(s.limit) - (size - (end - start));
            if (room < static_cast<long long>(insert.size())) {
                insert.resize(static_cast<std::size_t>(std::max(room, 0LL)));
                truncated = true;
            }
        }
        // Deleting a non-empty selection is a change even with nothing inserted; an empty insert
        // over an empty selection changes nothing and sends no EN_UPDATE or EN_CHANGE.
        changed = end > start || !insert.empty();
        w.text.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start),
                       insert);
        // The selection collapses to a caret right after the inserted text.
        s.anchor = s.caret = start + static_cast<int>(insert.size());
        if (changed && byUser)
            s.modified = true;
    });
    scrollToCaret(hwnd);
    Control::windows().changed().notify_all();
    if (truncated)
        Control::notify(hwnd, EN_MAXTEXT);
    if (changed && notify) {
        Control::notify(hwnd, EN_UPDATE);
        Control::notify(hwnd, EN_CHANGE);
    }
    return changed;
}

LRESULT Edit::onChar(HWND hwnd, char16_t c) {
    DWORD style = Control::style(hwnd);
    if (style & ES_READONLY)
        return 0;
    // Backspace without a selection first selects the character before the caret, then deletes it
    // through replaceSelection without the limit; at position 0 with no selection nothing happens.
    if (c == 0x08) {
        bool empty = false;
        withRecord(hwnd, [&](Window&, State& s) {
            empty = s.anchor == s.caret;
            if (empty && s.caret > 0)
                s.anchor = s.caret - 1;
            empty = empty && s.anchor == s.caret;
        });
        if (!empty)
            replaceSelection(hwnd, u"", false, true, true);
        return 0;
    }
    if (c < 0x20 || c == 0x7F)
        return 0; // Enter, Tab, Escape and control characters do not go into a single line
    if ((style & ES_NUMBER) && !(c >= u'0' && c <= u'9'))
        return 0;
    // A typed character honours the limit, so once the text is full it is dropped and EN_MAXTEXT
    // is sent.
    replaceSelection(hwnd, std::u16string_view(&c, 1), true, true, true);
    return 0;
}

LRESULT Edit::onKeyDown(HWND hwnd, WPARAM vk) {
    switch (vk) {
    case VK_DELETE: {
        if (Control::style(hwnd) & ES_READONLY)
            return 0;
        bool empty = false;
        // Delete without a selection takes the character after the caret; at the end of the text
        // there is nothing to delete.
        withRecord(hwnd, [&](Window& w, State& s) {
            if (s.anchor == s.caret && s.caret < static_cast<int>(w.text.size()))
                s.anchor = s.caret + 1;
            empty = s.anchor == s.caret;
        });
        if (!empty)
            replaceSelection(hwnd, u"", false, true, true);
        return 0;
    }
    case VK_UP:
    case VK_DOWN:
    case VK_RETURN:
    case VK_ESCAPE:
    case kVkF4:
        // The field of a combo box lets its combo box step through, drop or close the list.
        if (inCombo(hwnd)) {
            SendMessageW(GetParent(hwnd), ComboBox::kFieldKeyMessage, vk, 0);
            return 0;
        }
        // Outside a combo box F4, Enter and Escape do nothing, and Up and Down act as Left and
        // Right.
        if (vk == kVkF4)
            return 0;
        if (vk == VK_UP || vk == VK_DOWN)
            moveCaret(hwnd, vk == VK_UP ? VK_LEFT : VK_RIGHT);
        return 0;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_HOME:
    case VK_END:
        moveCaret(hwnd, vk);
        return 0;
    default:
        return 0;
    }
}

// No key extends the selection: every move sets both ends to the new position.
void Edit::moveCaret(HWND hwnd, WPARAM vk) {
    withRecord(hwnd, [&](Window& w, State& s) {
        int size = static_cast<int>(w.text.size());
        int to = s.caret;
        switch (vk) {
        case VK_LEFT:
            // A selection collapses to its start, otherwise the caret steps back.
            to = s.anchor != s.caret ? s.selStart() : std::max(0, s.caret - 1);
            break;
        case VK_RIGHT:
            to = s.anchor != s.caret ? s.selEnd() : std::min(size, s.caret + 1);
            break;
        case VK_HOME:
            to = 0;
            break;
        case VK_END:
            to = size;
            break;
        default:
            break;
        }
        s.anchor = s.caret = to;
    });
    scrollToCaret(hwnd);
    Control::windows().changed().notify_all();
}

// Without ES_AUTOHSCROLL the text always starts at its first character. visible counts the whole
// characters inside the margins: a 100-pixel client with 8-pixel characters gives (100 - 4) / 8 =
// 12, and a caret at 20 with scroll 0 moves scroll to 8.
void Edit::scrollToCaret(HWND hwnd) {
    DWORD style = Control::style(hwnd);
    RECT client = Control::clientRect(hwnd);
    int visible = std::max(1, (client.right - 2 * kMargin) / std::max(1, Control::charWidth(hwnd)));
    withRecord(hwnd, [&](Window& w, State& s) {
        if (!(style & ES_AUTOHSCROLL)) {
            s.scroll = 0;
            return;
        }
        int size = static_cast<int>(w.text.size());
        // The text may have shrunk since the last scroll, so scroll is first kept inside it.
        s.scroll = std::clamp(s.scroll, 0, size);
        if (s.caret < s.scroll)
            s.scroll = s.caret;
        else if (s.caret > s.scroll + visible)
            s.scroll = s.caret - visible;
    });
}

// The click maps to the nearest character boundary: with 8-pixel characters x = 15 becomes 13
// after the margin, (13 + 4) / 8 = 2, so the caret goes before the third shown character, counted
// from scroll.
LRESULT Edit::onLButtonDown(HWND hwnd, LPARAM lParam) {
    SetFocus(hwnd);
    int width = std::max(1, Control::charWidth(hwnd));
    int x = Control::pointX(lParam) - kMargin;
    withRecord(hwnd, [&](Window& w, State& s) {
        int at = s.scroll + (std::max(x, 0) + width / 2) / width;
        s.anchor = s.caret = std::clamp(at, 0, static_cast<int>(w.text.size()));
    });
    scrollToCaret(hwnd);
    Control::windows().changed().notify_all();
    return 0;
}

// focused decides whether paint draws the selection and caret and enters the appearance hash,
// hence the notify_all.
LRESULT Edit::onFocus(HWND hwnd, bool gained) {
    withRecord(hwnd, [&](Window&, State& s) { s.focused = gained; });
    Control::windows().changed().notify_all();
    Control::notify(hwnd, gained ? EN_SETFOCUS : EN_KILLFOCUS);
    return 0;
}

// EM_SETSEL (0, -1) selects everything, since an end of -1 lies outside the text and clamps to its
// size.
LRESULT Edit::onSetSel(HWND hwnd, WPARAM start, LPARAM end) {
    withRecord(hwnd, [&](Window& w, State& s) {
        long long size = static_cast<long long>(w.text.size());
        auto clampTo = [&](long long v) { return static_cast<int>(v < 0 || v > size ? size : v); };
        if (static_cast<int>(start) == -1) {
            s.anchor = s.caret; // -1 takes the selection away and leaves the caret
            return;
        }
        // Other negative positions are huge unsigned ones: the end of the text.
        s.anchor = clampTo(static_cast<int>(start));
        s.caret = clampTo(static_cast<int>(end));
    });
    scrollToCaret(hwnd);
    Control::windows().changed().notify_all();
    return 0;
}

// The full positions go to the DWORD pointers when they are given; the packed result holds each
// only up to 0xFFFF.
LRESULT Edit::onGetSel(HWND hwnd, WPARAM start, LPARAM end) {
    int from = 0, to = 0;
    withRecord(hwnd, [&](Window&, State& s) {
        from = s.selStart();
        to = s.selEnd();
    });
    if (auto* p = reinterpret_cast<DWORD*>(start))
        *p = static_cast<DWORD>(from);
    if (auto* p = reinterpret_cast<DWORD*>(end))
        *p = static_cast<DWORD>(to);
    return MAKELONG(WORD(std::min(from, 0xFFFF)), WORD(std::min(to, 0xFFFF)));
}

// 0 or any value above kMaxLimit sets kMaxLimit; the limit only checks later user input, never the
// text already there.
LRESULT Edit::onLimitText(HWND hwnd, WPARAM limit) {
    int value = limit == 0 || limit > WPARAM(kMaxLimit) ? kMaxLimit : static_cast<int>(limit);
    withRecord(hwnd, [&](Window&, State& s) { s.limit = value; });
    return 0;
}

LRESULT Edit::onGetLimitText(HWND hwnd) {
    int limit = 0;
    withRecord(hwnd, [&](Window&, State& s) { limit = s.limit; });
    return limit;
}

// EM_SETMODIFY returns 0; EM_GETMODIFY returns TRUE or FALSE, and FALSE also when the window has
// no edit state.
LRESULT Edit::onModify(HWND hwnd, bool set, bool value) {
    bool result = false;
    withRecord(hwnd, [&](Window&, State& s) {
        if (set)
            s.modified = value;
        result = s.modified;
    });
    return set ? 0 : (result ? TRUE : FALSE);
}

} // namespace device
