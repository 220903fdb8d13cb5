// Buttons: check states and taps, radio groups, clicks and where they are taken back, Space,
// the default push button's dialog code, and the shown text of "&&".

#include <gtest/gtest.h>

#include "device/controls/Button.h"
#include "device/paint/MnemonicText.h"
#include "device/window/Automation.h"
#include "device/window/WindowSystem.h"
#include "platform/win32.h"
#include "tests/device/controls/ControlsFixture.h"

using controls_test::Note;

namespace {

// Adds nothing to ControlsTest; each test builds its parent and buttons inside runInProcess and
// reads the parent's notifications through notes().
class ButtonTest : public controls_test::ControlsTest {};

// One row of the tap table: a button style, the check state set with BM_SETCHECK before the tap,
// and the state BM_GETCHECK must report after it.
struct TapCase {
    DWORD type;
    WPARAM before;
    LRESULT after;
};

// The rows trace each auto type's cycle. A check box goes from indeterminate to checked; a
// three-state box runs unchecked, checked, indeterminate, unchecked; a checked auto radio button
// stays checked. The manual types keep their state, yet every row expects exactly one BN_CLICKED.
TEST_F(ButtonTest, ATapChangesTheCheckOfAutoTypesAndAlwaysClicks) {
    const TapCase cases[] = {
        {BS_AUTOCHECKBOX, BST_UNCHECKED, BST_CHECKED},
        {BS_AUTOCHECKBOX, BST_CHECKED, BST_UNCHECKED},
        {BS_AUTOCHECKBOX, BST_INDETERMINATE, BST_CHECKED},
        {BS_AUTO3STATE, BST_UNCHECKED, BST_CHECKED},
        {BS_AUTO3STATE, BST_CHECKED, BST_INDETERMINATE},
        {BS_AUTO3STATE, BST_INDETERMINATE, BST_UNCHECKED},
        {BS_CHECKBOX, BST_UNCHECKED, BST_UNCHECKED},
        {BS_3STATE, BST_INDETERMINATE, BST_INDETERMINATE},
        {BS_RADIOBUTTON, BST_UNCHECKED, BST_UNCHECKED},
        {BS_AUTORADIOBUTTON, BST_UNCHECKED, BST_CHECKED},
        {BS_AUTORADIOBUTTON, BST_CHECKED, BST_CHECKED},
    };
    runInProcess([&] {
        HWND parent = makeParent();
        // Pre-incremented, so the first button gets 101 and each row has its own id; the previous
        // button is destroyed first, so IsDlgButtonChecked finds only this row's button.
        int id = 100;
        for (const TapCase& c : cases) {
            SCOPED_TRACE(testing::Message() << "type " << c.type << " from " << c.before);
            HWND b =
                makeControl(u"Button", u"Bold", c.type | WS_TABSTOP, 10, 10, 80, 20, parent, ++id);
            SendMessageW(b, BM_SETCHECK, c.before, 0);
            // Read and thrown away so that the comparison below sees only the notes from the tap.
            notes();
            tapCentre(b);
            EXPECT_EQ(SendMessageW(b, BM_GETCHECK, 0, 0), c.after);
            // The same state asked through the parent by id; the cast matches IsDlgButtonChecked's
            // UINT result.
            EXPECT_EQ(IsDlgButtonChecked(parent, id), UINT(c.after));
            EXPECT_EQ(notes(), (std::vector<Note>{{id, BN_CLICKED}}));
            device::Automation a(dev().windows());
            // Automation's snapshot must report the same state as the messages do, as an int.
            EXPECT_EQ(a.snapshot(b).checkState, std::optional<int>(int(c.after)));
            // Removed so that the next row's button, made at the same rectangle, is the only one
            // there to tap.
            DestroyWindow(b);
        }
    });
}

struct SetCheckCase {
    DWORD type;
    WPARAM set;
    LRESULT got;
};

// BM_SETCHECK returns 0 and notifies nobody. What it stores depends on the type: 7 on a
// three-state box becomes indeterminate, and indeterminate on an auto radio button becomes
// checked. Push buttons and group boxes stay unchecked. An auto check box keeps indeterminate,
// although no tap in the table above ever leads to it.
TEST_F(ButtonTest, SetCheckKeepsWhatTheTypeCanShow) {
    const SetCheckCase cases[] = {
        {BS_AUTOCHECKBOX, BST_INDETERMINATE, BST_INDETERMINATE},
        {BS_CHECKBOX, BST_CHECKED, BST_CHECKED},
        {BS_AUTO3STATE, 7, BST_INDETERMINATE},
        {BS_AUTORADIOBUTTON, BST_INDETERMINATE, BST_CHECKED},
        {BS_PUSHBUTTON, BST_CHECKED, BST_UNCHECKED},
        {BS_GROUPBOX, BST_CHECKED, BST_UNCHECKED},
    };
    runInProcess([&] {
        HWND parent = makeParent();
        for (const SetCheckCase& c : cases) {
            SCOPED_TRACE(testing::Message() << "type " << c.type << " set " << c.set);
            // Each row reuses id 7 because the previous button is gone; the upper-case class name
            // finds the same class as "Button".
            HWND b = makeControl(u"BUTTON", u"x", c.type, 0, 0, 50, 20, parent, 7);
            EXPECT_EQ(SendMessageW(b, BM_SETCHECK, c.set, 0), 0);
            EXPECT_EQ(SendMessageW(b, BM_GETCHECK, 0, 0), c.got);
            EXPECT_TRUE(notes().empty());
            DestroyWindow(b);
        }
    });
}

TEST_F(ButtonTest, AnAutoRadioButtonClearsTheRestOfItsGroupOnly) {
    std::vector<LRESULT> checks;
    std::vector<Note> seen;
    runInProcess([&] {
        HWND parent = makeParent();
        // a opens the group with WS_GROUP, and b and hidden belong to it; the static label's
        // WS_GROUP ends the group, and other opens a second one.
        HWND a = makeControl(u"Button", u"Original driver", BS_AUTORADIOBUTTON | WS_GROUP, 10, 10,
                             80, 16, parent, 1001);
        HWND b =
            makeControl(u"Button", u"QVGA mode", BS_AUTORADIOBUTTON, 10, 30, 80, 16, parent, 1002);
        HWND hidden =
            makeControl(u"Button", u"hidden", BS_AUTORADIOBUTTON, 10, 50, 80, 16, parent, 1003);
        HWND label =
            makeControl(u"Static", u"notice", SS_LEFT | WS_GROUP, 10, 70, 80, 16, parent, -1);
        HWND other = makeControl(u"Button", u"other group", BS_AUTORADIOBUTTON | WS_GROUP, 10, 90,
                                 80, 16, parent, 1004);
        (void)label;
        ShowWindow(hidden, SW_HIDE);
        SendMessageW(a, BM_SETCHECK, BST_CHECKED, 0);
        // hidden starts checked as well, to show that the tap clears a hidden member of the group
        // too.
        SendMessageW(hidden, BM_SETCHECK, BST_CHECKED, 0);
        SendMessageW(other, BM_SETCHECK, BST_CHECKED, 0);
        notes();
        tapCentre(b);
        // The order is a, b, hidden, other, expected below as unchecked, checked, unchecked,
        // checked; so only the button in the other group keeps its check.
        for (HWND h : {a, b, hidden, other})
            checks.push_back(SendMessageW(h, BM_GETCHECK, 0, 0));
        seen = notes();
        // BM_SETCHECK alone clears nobody.
        SendMessageW(a, BM_SETCHECK, BST_CHECKED, 0);
        EXPECT_EQ(SendMessageW(b, BM_GETCHECK, 0, 0), BST_CHECKED);
        // BM_CLICK is a click.
        SendMessageW(a, BM_CLICK, 0, 0);
        EXPECT_EQ(SendMessageW(b, BM_GETCHECK, 0, 0), BST_UNCHECKED);
        EXPECT_EQ(notes(), (std::vector<Note>{{1001, BN_CLICKED}}));
    });
    EXPECT_EQ(checks,
              (std::vector<LRESULT>{BST_UNCHECKED, BST_CHECKED, BST_UNCHECKED, BST_CHECKED}));
    EXPECT_EQ(seen, (std::vector<Note>{{1002, BN_CLICKED}}));
}

TEST_F(ButtonTest, LiftingTheStylusOutsideTakesTheClickBack) {
    runInProcess([&] {
        HWND parent = makeParent();
        HWND b = makeControl(u"Button", u"Bold", BS_AUTOCHECKBOX, 10, 10, 60, 20, parent, 1030);
        // The stylus going down pushes the button and takes the focus, but nothing is decided
        // until the stylus comes up.
        stylusDown(b, 5, 5);
        EXPECT_TRUE(SendMessageW(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
        EXPECT_EQ(GetFocus(), b);
        stylusUp(b, 100, 5); // off the button, still reaches it through the capture
        EXPECT_FALSE(SendMessageW(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
        EXPECT_EQ(SendMessageW(b, BM_GETCHECK, 0, 0), BST_UNCHECKED);
        EXPECT_TRUE(notes().empty());
        // A group box takes no clicks at all.
        HWND group =
            makeControl(u"Button", u"Screen Rotation:", BS_GROUPBOX, 10, 40, 100, 50, parent, 1040);
        tapCentre(group);
        EXPECT_TRUE(notes().empty());
        EXPECT_EQ(SendMessageW(group, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
    });
}

TEST_F(ButtonTest, SpaceClicksTheFocusedButton) {
    runInProcess([&] {
        HWND parent = makeParent();
        HWND push = makeControl(u"Button", u"Apply", BS_PUSHBUTTON, 10, 10, 60, 20, parent, 1003);
        SetFocus(push);
        notes();
        key(VK_SPACE, u' ');
        EXPECT_EQ(notes(), (std::vector<Note>{{1003, BN_CLICKED}}));
        // A key-up without its key-down clicks nothing.
        SendMessageW(push, WM_KEYUP, VK_SPACE, 0);
        EXPECT_TRUE(notes().empty());
    });
}

TEST_F(ButtonTest, BmSetStyleChangesTheDialogCode) {
    runInProcess([&] {
        HWND parent = makeParent();
        HWND b = makeControl(u"Button", u"OK", BS_PUSHBUTTON, 10, 10, 60, 20, parent, IDOK);
        // A push button starts with the undefault code; BM_SETSTYLE replaces only the BS_ type
        // bits, so WS_VISIBLE survives.
        EXPECT_EQ(SendMessageW(b, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON);
        SendMessageW(b, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
        EXPECT_EQ(SendMessageW(b, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
        EXPECT_EQ(GetWindowLongW(b, GWL_STYLE) & BS_TYPEMASK, LONG(BS_DEFPUSHBUTTON));
        EXPECT_TRUE(GetWindowLongW(b, GWL_STYLE) & WS_VISIBLE);
        HWND radio = makeControl(u"Button", u"r", BS_AUTORADIOBUTTON, 10, 40, 60, 20, parent, 9);
        EXPECT_EQ(SendMessageW(radio, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_RADIOBUTTON);
    });
}

TEST_F(ButtonTest, DoubleAmpersandsShowOneAndTheRawTextStays) {
    struct Case {
        std::u16string raw;
        std::u16string shown;
        int underline;
        char16_t mnemonic;
    };
    // A single & marks the next character. The & is dropped from the shown text, the character's
    // position there is the underline index, and the mnemonic is that character in upper case. For
    // example, "a&&b&c" shows "a&bc" with c at index 3. A trailing & shows nothing.
    const Case cases[] = {
        {u"Apply && Reset", u"Apply & Reset", -1, 0},
        {u"&Save", u"Save", 0, u'S'},
        {u"a&&b&c", u"a&bc", 3, u'C'},
        {u"&&&x", u"&x", 1, u'X'},
        {u"end&", u"end", -1, 0},
        {u"", u"", -1, 0},
    };
    for (const Case& c : cases) {
        device::MnemonicText m = device::MnemonicText::parse(c.raw);
        EXPECT_EQ(m.text, c.shown);
        EXPECT_EQ(m.underline, c.underline);
        EXPECT_EQ(m.mnemonic, c.mnemonic);
    }
    EXPECT_EQ(device::MnemonicText::parse(u"a&&b", true).text, u"a&&b");
    runInProcess([&] {
        HWND parent = makeParent();
        HWND b =
            makeControl(u"Button", u"Apply && Reset", BS_PUSHBUTTON, 10, 10, 60, 20, parent, 1034);
        EXPECT_EQ(text(b), u"Apply && Reset");
    });
}

} // namespace
