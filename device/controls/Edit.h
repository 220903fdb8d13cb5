#pragma once

// The "Edit" class, single-line: typing at the caret over the selection, Backspace and Delete,
// the caret keys, EM_SETSEL / EM_GETSEL / EM_REPLACESEL / EM_LIMITTEXT, and EN_ notifications.
//
// The text itself is the window record's text (so that any thread reads it under the lock);
// this record keeps the selection. Notifications follow the platform: every change of the text
// sends EN_UPDATE then EN_CHANGE, WM_SETTEXT included, except for the edit field of a combo box,
// whose WM_SETTEXT is silent (the combo box sets its field that way when an entry is chosen).

#include <string>

#include "device/window/Window.h"
#include "platform/window.h"

namespace device {

class PaintContext;

class Edit {
public:
    static constexpr const char16_t* kClassName = u"Edit";
    // The text limit before EM_LIMITTEXT, and the one EM_LIMITTEXT 0 sets.
    static constexpr int kDefaultLimit = 32767;
    static constexpr int kMaxLimit = 0x7FFFFFFE;

    class State : public WindowState {
    public:
        int anchor = 0;            // the end of the selection that stays put
        int caret = 0;             // the end that moves; the caret is drawn here
        int limit = kDefaultLimit; // most characters the user may enter (EM_LIMITTEXT)
        int scroll = 0;            // first character shown (ES_AUTOHSCROLL scrolls it)
        bool modified = false;     // EM_GETMODIFY: the user changed the text
        bool focused = false;      // has the keyboard focus (the caret and selection are shown)
        bool inCombo = false;      // the edit field of a combo box (its parent)
        char16_t passwordChar = 0; // ES_PASSWORD: shown for every character

        std::uint64_t appearance(WindowSystem& windows) const override;

        int selStart() const { return anchor < caret ? anchor : caret; }
        int selEnd() const { return anchor < caret ? caret : anchor; }
    };

    static LRESULT proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

    // What an edit shows for its text: the password character for each one under ES_PASSWORD.
    static std::u16string displayText(std::u16string_view text, const State& state);
    // Draws the text, the selection and the caret (the painter's routine).
    static void paint(PaintContext& context);

private:
    static LRESULT onCreate(HWND hwnd, WPARAM wParam, LPARAM lParam);
    static LRESULT onGetDlgCode(HWND hwnd, LPARAM lParam);
    static LRESULT onSetText(HWND hwnd, LPARAM lParam);
    static LRESULT onChar(HWND hwnd, char16_t c);
    static LRESULT onKeyDown(HWND hwnd, WPARAM vk);
    static LRESULT onLButtonDown(HWND hwnd, LPARAM lParam);
    static LRESULT onFocus(HWND hwnd, bool gained);
    static LRESULT onSetSel(HWND hwnd, WPARAM start, LPARAM end);
    static LRESULT onGetSel(HWND hwnd, WPARAM start, LPARAM end);
    static LRESULT onLimitText(HWND hwnd, WPARAM limit);
    static LRESULT onGetLimitText(HWND hwnd);
    static LRESULT onModify(HWND hwnd, bool set, bool value);
    // Puts text in place of the selection; false when nothing changed. The user's entries
    // honour the limit (EN_MAXTEXT when cut short); notify sends EN_UPDATE and EN_CHANGE.
    static bool replaceSelection(HWND hwnd, std::u16string_view text, bool honourLimit, bool notify,
                                 bool byUser);
    static void moveCaret(HWND hwnd, WPARAM vk);
    static void scrollToCaret(HWND hwnd);
    static bool inCombo(HWND hwnd);
};

} // namespace device
