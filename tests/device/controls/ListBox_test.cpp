// List boxes: sorted order with duplicates, finding by prefix and exactly, LB_ERR results,
// and which selections notify.

#include <gtest/gtest.h>

#include "device/controls/ListBox.h"
#include "device/window/Automation.h"
#include "device/window/WindowSystem.h"
#include "platform/win32.h"
#include "tests/device/controls/ControlsFixture.h"

using controls_test::Note;

namespace {

class ListBoxTest : public controls_test::ControlsTest {
protected:
    // The entries are read through an Automation snapshot. If the snapshot has no items, the
    // result is an empty vector rather than an error.
    static std::vector<std::u16string> entries(HWND list) {
        device::Automation a(*device::bootedParts()->windows);
        return a.snapshot(list).items.value_or(std::vector<std::u16string>{});
    }
    // Returns LB_ADDSTRING's result, which is the index where the entry landed.
    static LRESULT add(HWND list, const char16_t* text) {
        return SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    }
};

constexpr int kId = 1021;

// The results are gathered inside the lambda and compared after runInProcess returns.
TEST_F(ListBoxTest, SortedListsIgnoreCaseAndKeepDuplicates) {
    std::vector<LRESULT> indexes;
    std::vector<std::u16string> sorted, unsorted;
    runInProcess([&] {
        HWND parent = makeParent();
        HWND list = makeControl(u"ListBox", nullptr, LBS_SORT | LBS_NOTIFY | WS_VSCROLL, 10, 10,
                                100, 100, parent, kId);
        // Trace of the indexes: hkcu goes before HKLM (0); "" goes first (0); HKCU lands after its
        // case-equal hkcu (2); b (1); A (1); _x (1); 10 (2). "a" lands after its equal "A" at 4,
        // so duplicates go after the entries they equal.
        for (const char16_t* t : {u"HKLM\\SOFTWARE\\Resco", u"hkcu\\Software\\SBSH", u"",
                                  u"HKCU\\Software\\SBSH", u"b", u"A", u"_x", u"10", u"a"})
            indexes.push_back(add(list, t));
        sorted = entries(list);
        EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 9);
        // The capitalised class name must find the same class. Without LBS_SORT, the entries keep
        // the order they were added in.
        HWND plain = makeControl(u"LISTBOX", nullptr, 0, 120, 10, 100, 100, parent, kId + 1);
        for (const char16_t* t : {u"b", u"A", u"a"})
            add(plain, t);
        // LB_INSERTSTRING puts an entry where it is told, sorted list or not.
        SendMessageW(list, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(u"zzz"));
        EXPECT_EQ(entries(list).front(), u"zzz");
        unsorted = entries(plain);
        // Adding and inserting entries sends no notification, even with LBS_NOTIFY set.
        EXPECT_TRUE(notes().empty());
    });
    EXPECT_EQ(indexes, (std::vector<LRESULT>{0, 0, 0, 2, 1, 1, 1, 2, 4}));
    EXPECT_EQ(sorted, (std::vector<std::u16string>{u"", u"_x", u"10", u"A", u"a", u"b",
                                                   u"hkcu\\Software\\SBSH", u"HKCU\\Software\\SBSH",
                                                   u"HKLM\\SOFTWARE\\Resco"}));
    EXPECT_EQ(unsorted, (std::vector<std::u16string>{u"b", u"A", u"a"}));
}

TEST_F(ListBoxTest, FindingByPrefixStartsAfterTheIndexAndWraps) {
    struct Case {
        UINT message;
        int after;
        std::u16string text;
        LRESULT found;
    };
    // The list is unsorted: 0 apple, 1 Apricot, 2 banana, 3 apple pie. A search starts after the
    // given index and wraps around. For example, "ap" after 3 wraps to 0. An index past the end
    // (9) searches from the start. An empty prefix finds nothing. An exact search for "apple"
    // after 0 wraps back to 0.
    const Case cases[] = {
        {LB_FINDSTRING, -1, u"ap", 0},
        {LB_FINDSTRING, 0, u"AP", 1},
        {LB_FINDSTRING, 1, u"ap", 3},
        {LB_FINDSTRING, 3, u"ap", 0},
        {LB_FINDSTRING, 9, u"ban", 2},
        {LB_FINDSTRING, -1, u"apples", LB_ERR},
        {LB_FINDSTRING, -1, u"", LB_ERR},
        {LB_FINDSTRINGEXACT, -1, u"APPLE", 0},
        {LB_FINDSTRINGEXACT, 0, u"apple", 0},
        {LB_FINDSTRINGEXACT, -1, u"app", LB_ERR},
        {LB_FINDSTRINGEXACT, 2, u"apple pie", 3},
    };
    runInProcess([&] {
        HWND parent = makeParent();
        HWND list = makeControl(u"ListBox", nullptr, 0, 10, 10, 100, 100, parent, kId);
        for (const char16_t* t : {u"apple", u"Apricot", u"banana", u"apple pie"})
            add(list, t);
        for (const Case& c : cases) {
            EXPECT_EQ(SendMessageW(list, c.message, WPARAM(c.after),
                                   reinterpret_cast<LPARAM>(c.text.c_str())),
                      c.found)
                << (c.message == LB_FINDSTRING ? "prefix " : "exact ") << c.after;
        }
        // LB_SELECTSTRING selects by prefix; a miss leaves the selection.
        EXPECT_EQ(SendMessageW(list, LB_SELECTSTRING, WPARAM(-1), LPARAM(u"BAN")), 2);
        EXPECT_EQ(SendMessageW(list, LB_SELECTSTRING, WPARAM(-1), LPARAM(u"x")), LB_ERR);
        EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 2);
        EXPECT_TRUE(notes().empty());
    });
}

TEST_F(ListBoxTest, ResultsAreThoseOfThePlatform) {
    struct Case {
        const char* what;
        UINT message;
        WPARAM wParam;
        LRESULT result;
    };
    WCHAR buffer[64];
    // The cases run in order on one list, so each case relies on the state the earlier ones left.
    // Deleting entry 0 returns the remaining count (1) and moves the selection from 1 to 0.
    // Deleting the selected entry clears the selection. The buffer is passed to every message but
    // is filled only by LB_GETTEXT.
    const Case cases[] = {
        {"text of a missing entry", LB_GETTEXT, 2, LB_ERR},
        {"length of a missing entry", LB_GETTEXTLEN, WPARAM(-1), LB_ERR},
        {"length", LB_GETTEXTLEN, 1, 4},
        {"delete a missing entry", LB_DELETESTRING, 5, LB_ERR},
        {"no selection", LB_GETCURSEL, 0, LB_ERR},
        {"select none", LB_SETCURSEL, WPARAM(-1), LB_ERR},
        {"select past the end", LB_SETCURSEL, 2, LB_ERR},
        {"select", LB_SETCURSEL, 1, 1},
        {"is selected", LB_GETSEL, 1, 1},
        {"is not selected", LB_GETSEL, 0, 0},
        {"data of a missing entry", LB_GETITEMDATA, 3, LB_ERR},
        {"top past the end", LB_SETTOPINDEX, 2, LB_ERR},
        {"top", LB_SETTOPINDEX, 1, LB_OKAY},
        {"top index", LB_GETTOPINDEX, 0, 1},
        {"delete", LB_DELETESTRING, 0, 1},
        {"selection follows the deletion", LB_GETCURSEL, 0, 0},
        {"delete the selected entry", LB_DELETESTRING, 0, 0},
        {"selection gone with it", LB_GETCURSEL, 0, LB_ERR},
    };
    runInProcess([&] {
        HWND parent = makeParent();
        HWND list = makeControl(u"ListBox", nullptr, LBS_NOTIFY, 10, 10, 100, 100, parent, kId);
        add(list, u"one");
        add(list, u"four");
        // Index 3 lies past the two entries, so the insert fails.
        EXPECT_EQ(SendMessageW(list, LB_INSERTSTRING, 3, LPARAM(u"x")), LB_ERR);
        EXPECT_EQ(SendMessageW(list, LB_SETITEMDATA, 1, 77), TRUE);
        EXPECT_EQ(SendMessageW(list, LB_GETITEMDATA, 1, 0), 77);
        EXPECT_EQ(SendMessageW(list, LB_GETTEXT, 1, LPARAM(buffer)), 4);
        EXPECT_EQ(std::u16string(buffer), u"four");
        for (const Case& c : cases)
            EXPECT_EQ(SendMessageW(list, c.message, c.wParam, LPARAM(buffer)), c.result) << c.what;
        // The list has LBS_NOTIFY, yet changes made by messages stay silent.
        EXPECT_TRUE(notes().empty()) << "programs' changes notify nobody";
        add(list, u"a");
        SendMessageW(list, LB_RESETCONTENT, 0, 0);
        EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 0);
    });
}

TEST_F(ListBoxTest, OnlyTheUsersSelectionNotifies) {
    runInProcess([&] {
        HWND parent = makeParent();
        HWND list = makeControl(u"ListBox", nullptr, LBS_NOTIFY, 10, 10, 100, 100, parent, kId);
        HWND quiet = makeControl(u"ListBox", nullptr, 0, 120, 10, 100, 100, parent, kId + 1);
        for (const char16_t* t : {u"a", u"b", u"c", u"d"}) {
            add(list, t);
            add(quiet, t);
        }
        // height is the item height in the program's pixels. Multiplying by the window's scale
        // gives panel pixels, for example 26 at 192 DPI.
        int height = 0, scale = 1;
        device::WindowSystem& ws = dev().windows();
        {
            std::lock_guard lock(ws.lock());
            height = ws.stateLocked<device::ListBox::State>(list)->itemHeight;
            scale = ws.windowLocked(list)->scale;
        }
        // One line of the dialog font: 13 panel pixels at 96 DPI.
        EXPECT_EQ(height * scale, 13 * ws.logicalDpi() / 96);
        SendMessageW(list, LB_SETCURSEL, 0, 0);
        EXPECT_TRUE(notes().empty());
        // Row 2 spans 2h to 3h, so the point 2h + h/2 selects entry 2. This first tap also gives
        // the list focus, which sends LBN_SETFOCUS before the LBN_SELCHANGE.
        tap(list, 5, 2 * height + height / 2);
        EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 2);
        EXPECT_EQ(GetFocus(), list);
        // A tap tells the parent even when it picks the entry already selected.
        tap(list, 5, 2 * height + 1);
        key(VK_DOWN);
        EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 3);
        key(VK_DOWN); // already the last: nothing changes, nothing is said
        key(VK_HOME);
        EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 0);
        // Below the last entry a tap selects nothing and says nothing.
        tap(list, 5, 4 * height + 2);
        EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 0);
        // Four LBN_SELCHANGE notes are expected: two taps on entry 2, one Down to 3, and one Home
        // to 0. The Down at the last entry adds nothing.
        EXPECT_EQ(notes(), (std::vector<Note>{{kId, LBN_SETFOCUS},
                                              {kId, LBN_SELCHANGE},
                                              {kId, LBN_SELCHANGE},
                                              {kId, LBN_SELCHANGE},
                                              {kId, LBN_SELCHANGE}}));
        // The quiet list, which has no LBS_NOTIFY, still selects the entry but records nothing of
        // its own. Only the first list's LBN_KILLFOCUS appears.
        tap(quiet, 5, height + 1);
        EXPECT_EQ(SendMessageW(quiet, LB_GETCURSEL, 0, 0), 1);
        EXPECT_EQ(notes(), (std::vector<Note>{{kId, LBN_KILLFOCUS}}));
    });
}

} // namespace
