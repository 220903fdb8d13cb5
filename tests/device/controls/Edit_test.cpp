// Single-line edits: typing over the selection, the editing keys, EM_SETSEL's special values,
// the text limit, and which changes send EN_UPDATE / EN_CHANGE.

#include <gtest/gtest.h>

#include "device/controls/Edit.h"
#include "device/window/WindowSystem.h"
#include "platform/win32.h"
#include "tests/device/controls/ControlsFixture.h"

using controls_test::Note;

namespace {

// The fixture adds one helper that reads the selection in both of the forms EM_GETSEL gives.
class EditTest : public controls_test::ControlsTest {
protected:
    // The helper checks that the values written through the pointers agree with the packed result
    // (start in the low word, end in the high word). Both are preset to 99, so a value that was
    // not written shows up as a mismatch.
    static std::pair<DWORD, DWORD> selection(HWND edit) {
        DWORD start = 99, end = 99;
        LRESULT r = SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                                 reinterpret_cast<LPARAM>(&end));
        EXPECT_EQ(LOWORD(r), start);
        EXPECT_EQ(HIWORD(r), end);
        return {start, end};
    }
};

constexpr int kId = 1004;
// Each change the user makes is expected to send EN_UPDATE and then EN_CHANGE, in that order.
const std::vector<Note> kChanged = {{kId, EN_UPDATE}, {kId, EN_CHANGE}};

TEST_F(EditTest, TypingReplacesTheSelectionAndReportsEachChange) {
    runInProcess([&] {
        HWND parent = makeParent();
        HWND edit =
            makeControl(u"Edit", u"hello", ES_AUTOHSCROLL | WS_BORDER, 10, 10, 60, 20, parent, kId);
        // Creating the edit with the text "hello" must not report anything.
        EXPECT_TRUE(notes().empty()) << "creation reports nothing";
        tapCentre(edit);
        EXPECT_EQ(GetFocus(), edit);
        EXPECT_EQ(notes(), (std::vector<Note>{{kId, EN_SETFOCUS}}));
        // This selects "el", characters 1 to 3.
        SendMessageW(edit, EM_SETSEL, 1, 3);
        EXPECT_TRUE(notes().empty()) << "selecting reports nothing";
        // Trace: "X" replaces "el", giving "hXlo" with the caret at 2. "Y" is then inserted,
        // giving "hXYlo" with the caret at 3. Each character is a separate change, so two
        // EN_UPDATE/EN_CHANGE pairs are expected.
        type(u"XY");
        EXPECT_EQ(text(edit), u"hXYlo");
        EXPECT_EQ(selection(edit), (std::pair<DWORD, DWORD>{3, 3}));
        std::vector<Note> twice = kChanged;
        twice.insert(twice.end(), kChanged.begin(), kChanged.end());
        EXPECT_EQ(notes(), twice);
        // Typing sets the modify flag. In the next test, WM_SETTEXT leaves it clear.
        EXPECT_TRUE(SendMessageW(edit, EM_GETMODIFY, 0, 0));
        SetFocus(parent);
        EXPECT_EQ(notes(), (std::vector<Note>{{kId, EN_KILLFOCUS}}));
    });
}

// Every case starts from "abc" with the given selection and ends with a collapsed caret. For
// example, (1, 3) followed by Left collapses to 1, and then "z" gives "azbc" with the caret at 2.
// Right collapses to the end of the selection instead.
TEST_F(EditTest, EditingKeysMoveTheCaretAndDelete) {
    struct Case {
        DWORD selStart, selEnd;
        std::vector<std::pair<WPARAM, char16_t>> keys;
        std::u16string text;
        DWORD caret;
    };
    const Case cases[] = {
        {3, 3, {{VK_BACK, 0x08}}, u"ab", 2},
        {0, 3, {{VK_BACK, 0x08}}, u"", 0},
        {0, 0, {{VK_BACK, 0x08}}, u"abc", 0},
        {3, 3, {{VK_LEFT, 0}, {VK_LEFT, 0}, {VK_DELETE, 0}}, u"ac", 1},
        {3, 3, {{VK_DELETE, 0}}, u"abc", 3},
        {1, 2, {{VK_DELETE, 0}}, u"ac", 1},
        {1, 3, {{VK_LEFT, 0}, {'Z', u'z'}}, u"azbc", 2},
        {1, 2, {{VK_RIGHT, 0}, {'Z', u'z'}}, u"abzc", 3},
        {2, 2, {{VK_HOME, 0}, {'Q', u'q'}, {VK_END, 0}, {'W', u'w'}}, u"qabcw", 5},
    };
    runInProcess([&] {
        HWND parent = makeParent();
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "selection " << c.selStart << "," << c.selEnd);
            // Each case gets a new edit, so every case starts from "abc". It is destroyed at the
            // end of the case, so the same id can be reused.
            HWND edit = makeControl(u"Edit", u"abc", ES_AUTOHSCROLL, 10, 10, 80, 20, parent, kId);
            SetFocus(edit);
            SendMessageW(edit, EM_SETSEL, c.selStart, c.selEnd);
            for (auto [vk, ch] : c.keys)
                key(vk, ch);
            EXPECT_EQ(text(edit), c.text);
            EXPECT_EQ(selection(edit), (std::pair<DWORD, DWORD>{c.caret, c.caret}));
            DestroyWindow(edit);
        }
    });
}

TEST_F(EditTest, SetSelTakesMinusOneAndClampsToTheText) {
    struct Case {
        WPARAM start;
        LPARAM end;
        DWORD from, to;
    };
    // The text "abcdef" has six characters. A reversed pair (4, 2) is ordered to (2, 4). An end of
    // -1, or one past the end, is clamped to 6. (7, 8) clamps both ends to 6.
    const Case cases[] = {
        {0, -1, 0, 6}, {2, 4, 2, 4},          {4, 2, 2, 4}, {3, 100, 3, 6},
        {7, 8, 6, 6},  {WPARAM(-1), 0, 2, 2}, // keeps the caret of the (4, 2) selection before it
    };
    runInProcess([&] {
        HWND parent = makeParent();
        HWND edit = makeControl(u"Edit", u"abcdef", 0, 10, 10, 80, 20, parent, kId);
        for (const Case& c : cases) {
            // Setting (4, 2) first fixes the caret before the -1 case, so that case does not
            // depend on where (7, 8) left it.
            if (c.start == WPARAM(-1))
                SendMessageW(edit, EM_SETSEL, 4, 2);
            SendMessageW(edit, EM_SETSEL, c.start, c.end);
            EXPECT_EQ(selection(edit), (std::pair<DWORD, DWORD>{c.from, c.to}))
                << c.start << "," << c.end;
        }
        // EM_SETSEL never notifies, whatever the values.
        EXPECT_TRUE(notes().empty());
    });
}

TEST_F(EditTest, WhichChangesNotify) {
    runInProcess([&] {
        HWND parent = makeParent();
        HWND edit = makeControl(u"Edit", u"", ES_AUTOHSCROLL, 10, 10, 80, 20, parent, kId);
        SetFocus(edit);
        // This clears the EN_SETFOCUS caused by SetFocus.
        notes();

        // WM_SETTEXT reports the change as the user's would, puts the caret at the start and
        // ignores the limit.
        SendMessageW(edit, EM_LIMITTEXT, 3, 0);
        EXPECT_EQ(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0), 3);
        // The text "12345" is longer than the limit of 3 and is still taken whole.
        SetWindowTextW(edit, u"12345");
        EXPECT_EQ(notes(), kChanged);
        EXPECT_EQ(text(edit), u"12345");
        EXPECT_EQ(selection(edit), (std::pair<DWORD, DWORD>{0, 0}));
        EXPECT_FALSE(SendMessageW(edit, EM_GETMODIFY, 0, 0));

        // Typing past the limit is refused with EN_MAXTEXT.
        SetWindowTextW(edit, u"ab");
        // The caret is placed after "ab". "c" fits within the limit of 3 and sends one pair. "d"
        // is refused with EN_MAXTEXT, and the text stays "abc".
        SendMessageW(edit, EM_SETSEL, 2, 2);
        notes();
        type(u"cd");
        EXPECT_EQ(text(edit), u"abc");
        std::vector<Note> expected = kChanged;
        expected.push_back({kId, EN_MAXTEXT});
        EXPECT_EQ(notes(), expected);

        // EM_REPLACESEL honours the limit too and notifies.
        SendMessageW(edit, EM_SETSEL, 0, 1);
        // Trace: replacing "a" leaves "bc", which has room for only 3 - 2 = 1 character. So "X"
        // goes in and "YZ" are dropped. EN_MAXTEXT comes before the change pair.
        SendMessageW(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(u"XYZ"));
        EXPECT_EQ(text(edit), u"Xbc");
        expected = {{kId, EN_MAXTEXT}, {kId, EN_UPDATE}, {kId, EN_CHANGE}};
        EXPECT_EQ(notes(), expected);

        // EM_LIMITTEXT 0 lifts the limit to the largest.
        SendMessageW(edit, EM_LIMITTEXT, 0, 0);
        EXPECT_EQ(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0), device::Edit::kMaxLimit);

        // Enter, Tab and Escape type nothing into a single line.
        SendMessageW(edit, WM_CHAR, u'\r', 0);
        SendMessageW(edit, WM_CHAR, u'\t', 0);
        EXPECT_EQ(text(edit), u"Xbc");
        EXPECT_TRUE(notes().empty());
        // The result has no DLGC_WANTTAB or DLGC_WANTALLKEYS, so a dialog keeps Tab and Enter for
        // itself.
        EXPECT_EQ(SendMessageW(edit, WM_GETDLGCODE, 0, 0),
                  DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS);
    });
}

TEST_F(EditTest, NumberEditsTakeDigitsOnlyAndPasswordsHideTheText) {
    runInProcess([&] {
        HWND parent = makeParent();
        // ES_NUMBER drops the "a" and the "-", leaving "123".
        HWND number = makeControl(u"Edit", u"", ES_NUMBER, 10, 10, 80, 20, parent, kId);
        SetFocus(number);
        type(u"1a2-3");
        EXPECT_EQ(text(number), u"123");
        HWND password = makeControl(u"Edit", u"", ES_PASSWORD, 10, 40, 80, 20, parent, kId + 1);
        SetFocus(password);
        type(u"pw");
        EXPECT_EQ(text(password), u"pw");
        device::WindowSystem& ws = dev().windows();
        std::lock_guard lock(ws.lock());
        // The lock_guard stays held until the end of the lambda. No messages are sent after it is
        // taken.
        auto* s = ws.stateLocked<device::Edit::State>(password);
        ASSERT_NE(s, nullptr);
        // The password edit stores the real text and displays one '*' per character.
        EXPECT_EQ(device::Edit::displayText(u"pw", *s), u"**");
    });
}

} // namespace
