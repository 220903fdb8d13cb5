// The controls inside a dialog: the default push button follows DM_SETDEFID, Tab selects an
// edit's text, arrows move among radio buttons, Enter and Escape go to a dropped combo box
// before the dialog, and a combo box from a template is as high as its field.

#include <gtest/gtest.h>

#include "device/controls/ComboBox.h"
#include "device/window/DialogManager.h"
#include "device/window/DialogTemplate.h"
#include "device/window/WindowSystem.h"
#include "platform/win32.h"
#include "tests/device/controls/ControlsFixture.h"

using controls_test::Note;

namespace {

// Each test builds this one dialog and reads what its controls send through the fixture's notes(),
// because the dialog procedure below records them.
class DialogControlsTest : public controls_test::ControlsTest {
protected:
    // Every WM_COMMAND is stored as an (id, code) pair through record, so notes() also sees what
    // the dialog's own controls send. The procedure returns TRUE only for WM_INITDIALOG and FALSE
    // for all other messages, which leaves them to the dialog manager's default handling.
    static INT_PTR dialogProc(HWND, UINT msg, WPARAM wParam, LPARAM) {
        if (msg == WM_COMMAND)
            record({LOWORD(wParam), HIWORD(wParam)});
        return msg == WM_INITDIALOG ? TRUE : FALSE;
    }

    // The template is in dialog units and the dialog is created with no owner. The two radio
    // buttons form one group because only the first of them carries WS_GROUP. The edit starts the
    // next group, so the arrow keys stay on 1001 and 1002.
    static HWND makeDialog() {
        device::DialogTemplate t;
        t.style = WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_SETFONT;
        t.cx = 172;
        t.cy = 225;
        t.title = u"controls";
        // Each item gets WS_CHILD | WS_VISIBLE on top of the style it is given, and is appended in
        // order. That order is the Tab order the tests rely on: radios, edit, combo box, OK,
        // Apply.
        auto item = [&](const char16_t* cls, const char16_t* text, DWORD style, short x, short y,
                        short cx, short cy, UINT id) {
            device::DialogItemTemplate i;
            i.className = cls;
            i.title = text;
            i.style = WS_CHILD | WS_VISIBLE | style;
            i.x = x;
            i.y = y;
            i.cx = cx;
            i.cy = cy;
            i.id = id;
            t.items.push_back(i);
        };
        item(u"Button", u"Original driver", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 33, 33, 88,
             17, 1001);
        item(u"Button", u"QVGA mode", BS_AUTORADIOBUTTON, 33, 49, 86, 16, 1002);
        // The text "1.5" is three characters long, which is why the Tab test expects the selection
        // to be 0..3.
        item(u"Edit", u"1.5", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_GROUP, 106, 70, 19, 14,
             1003);
        // The height of 110 covers the dropped list as well. The combo box test checks that the
        // window itself is only as high as its field.
        item(u"ComboBox", u"", CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP, 2, 90, 137,
             110, 1022);
        // OK starts as the default push button. The first test moves the default to Apply, and the
        // combo box test relies on OK still being the default.
        item(u"Button", u"OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 10, 200, 50, 14, IDOK);
        item(u"Button", u"Apply", BS_PUSHBUTTON | WS_TABSTOP, 70, 200, 50, 14, 1034);
        return device::DialogManager::create(HINSTANCE{}, t, HWND{}, dialogProc, 0, false);
    }
    // Masking with BS_TYPEMASK keeps only the button kind, so WS_ bits and the other style bits do
    // not affect the comparison.
    static DWORD buttonType(HWND dialog, int id) {
        return static_cast<DWORD>(GetWindowLongW(GetDlgItem(dialog, id), GWL_STYLE)) & BS_TYPEMASK;
    }
};

// DM_SETDEFID must do two things: restyle both buttons, and be reported back by DM_GETDEFID. Only
// the low word is compared, since the high word of DM_GETDEFID's result carries DC_HASDEFID.
TEST_F(DialogControlsTest, TheDefaultPushButtonFollowsDmSetDefId) {
    runInProcess([&] {
        HWND dialog = makeDialog();
        ASSERT_TRUE(dialog);
        SendMessageW(dialog, DM_SETDEFID, 1034, 0);
        EXPECT_EQ(buttonType(dialog, IDOK), BS_PUSHBUTTON);
        EXPECT_EQ(buttonType(dialog, 1034), BS_DEFPUSHBUTTON);
        EXPECT_EQ(LOWORD(SendMessageW(dialog, DM_GETDEFID, 0, 0)), 1034);
        // Enter in an edit presses the default button.
        SetFocus(GetDlgItem(dialog, 1003));
        // This clears the notifications from creation and from the focus change, so the
        // expectation below holds only what the Enter key caused.
        notes();
        // IsDialogMessageW turns Enter in the edit into BN_CLICKED from the current default
        // button, 1034, and not from IDOK.
        dialogKey(dialog, VK_RETURN, u'\r');
        EXPECT_EQ(notes(), (std::vector<Note>{{1034, BN_CLICKED}}));
        DestroyWindow(dialog);
    });
}

TEST_F(DialogControlsTest, TabSelectsAnEditsTextAndArrowsMoveAmongRadioButtons) {
    runInProcess([&] {
        HWND dialog = makeDialog();
        ASSERT_TRUE(dialog);
        HWND original = GetDlgItem(dialog, 1001), qvga = GetDlgItem(dialog, 1002);
        // The first radio is checked and focused before the pump, so the arrow key starts from a
        // checked button in the group.
        SendMessageW(original, BM_SETCHECK, BST_CHECKED, 0);
        SetFocus(original);
        pumpDialog(dialog);
        notes();
        // Down moves focus to the next radio in the group. Because the buttons are auto radio
        // buttons, it also checks that button and unchecks the first, which sends exactly one
        // BN_CLICKED from 1002.
        dialogKey(dialog, VK_DOWN);
        EXPECT_EQ(GetFocus(), qvga);
        EXPECT_EQ(SendMessageW(qvga, BM_GETCHECK, 0, 0), BST_CHECKED);
        EXPECT_EQ(SendMessageW(original, BM_GETCHECK, 0, 0), BST_UNCHECKED);
        EXPECT_EQ(notes(), (std::vector<Note>{{1002, BN_CLICKED}}));

        // Tab leaves the radio group for the next WS_TABSTOP, the edit, and the dialog selects the
        // edit's whole text.
        dialogKey(dialog, VK_TAB, u'\t');
        HWND edit = GetDlgItem(dialog, 1003);
        EXPECT_EQ(GetFocus(), edit);
        // Both values are preset to 9, so the expectations also show that EM_GETSEL wrote through
        // both pointers.
        DWORD start = 9, end = 9;
        SendMessageW(edit, EM_GETSEL, WPARAM(&start), LPARAM(&end));
        EXPECT_EQ(start, 0u);
        EXPECT_EQ(end, 3u);
        // Because the whole of "1.5" is selected, the typed character replaces it.
        dialogType(dialog, u"2");
        EXPECT_EQ(text(edit), u"2");
        DestroyWindow(dialog);
    });
}

TEST_F(DialogControlsTest, ADroppedComboBoxTakesEnterAndEscapeBeforeTheDialog) {
    runInProcess([&] {
        HWND dialog = makeDialog();
        ASSERT_TRUE(dialog);
        HWND combo = GetDlgItem(dialog, 1022);
        // The combo box has no CBS_SORT, so the entries keep this order, and the first Down
        // selects the HKLM entry.
        for (const char16_t* e : {u"HKLM\\SOFTWARE\\Resco", u"HKCU\\Software\\SBSH"})
            SendMessageW(combo, CB_ADDSTRING, 0, LPARAM(e));
        // The template's height includes the dropped list; the window is as high as its field.
        RECT r{};
        GetWindowRect(combo, &r);
        device::WindowSystem& ws = dev().windows();
        int fieldHeight = 0, droppedHeight = 0;
        {
            // Internal state is read only while the window system's lock is held. The block ends
            // the lock before any further message is sent.
            std::lock_guard lock(ws.lock());
            auto* s = ws.stateLocked<device::ComboBox::State>(combo);
            fieldHeight = s->fieldHeight;
            droppedHeight = s->droppedHeight;
        }
        EXPECT_EQ(r.bottom - r.top, fieldHeight);
        // With a field height h, the window's height equals h while the list takes more than 2h.
        // This shows that the template's 110 went to the list.
        EXPECT_GT(droppedHeight, 2 * fieldHeight);

        // Tab into the combo box focuses its field with the text selected.
        SetFocus(GetDlgItem(dialog, 1003));
        dialogKey(dialog, VK_TAB, u'\t');
        // Focus lands on the combo box's child edit (kEditId), not on the combo box window itself.
        EXPECT_EQ(GetFocus(), GetDlgItem(combo, device::ComboBox::kEditId));
        notes();

        // The expected sequence is: dropping sends CBN_DROPDOWN; Down selects entry 0
        // (CBN_SELCHANGE); Enter commits it with CBN_SELENDOK and then CBN_CLOSEUP. No BN_CLICKED
        // from OK appears.
        SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
        dialogKey(dialog, VK_DOWN);
        dialogKey(dialog, VK_RETURN, u'\r');
        EXPECT_EQ(text(combo), u"HKLM\\SOFTWARE\\Resco");
        EXPECT_EQ(notes(), (std::vector<Note>{{1022, CBN_DROPDOWN},
                                              {1022, CBN_SELCHANGE},
                                              {1022, CBN_SELENDOK},
                                              {1022, CBN_CLOSEUP}}))
            << "Enter went to the list, not to the dialog's default button";
        SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
        // Escape to the dropped list cancels with CBN_SELENDCANCEL and CBN_CLOSEUP, and the dialog
        // records no command of its own.
        dialogKey(dialog, VK_ESCAPE, 0x1B);
        EXPECT_EQ(notes(),
                  (std::vector<Note>{
                      {1022, CBN_DROPDOWN}, {1022, CBN_SELENDCANCEL}, {1022, CBN_CLOSEUP}}));
        // Closed, Enter is the dialog's again.
        dialogKey(dialog, VK_RETURN, u'\r');
        // This test never sent DM_SETDEFID, so OK is still the default button here.
        EXPECT_EQ(notes(), (std::vector<Note>{{IDOK, BN_CLICKED}}));
        DestroyWindow(dialog);
    });
}

} // namespace
