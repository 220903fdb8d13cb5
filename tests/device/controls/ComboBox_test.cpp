// Combo boxes: selecting by prefix and what the field shows, the results of the CB_ messages,
// dropping the list and choosing from it by taps, typing in the field, and automation's
// choosing from another thread.

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "device/controls/ComboBox.h"
#include "device/kernel/Kernel.h"
#include "device/kernel/Process.h"
#include "device/window/Automation.h"
#include "device/window/WindowSystem.h"
#include "platform/win32.h"
#include "tests/device/controls/ControlsFixture.h"

using controls_test::Note;

namespace {

// The id of most combo boxes below; their notes carry it.
constexpr int kId = 1022;

class ComboBoxTest : public controls_test::ControlsTest {
protected:
    // Adds each entry with CB_ADDSTRING in the order given; a CBS_SORT combo box places the
    // entries in sorted order instead.
    static void fill(HWND combo, std::initializer_list<const char16_t*> entries) {
        for (const char16_t* e : entries)
            SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e));
    }
    // Copies the combo box's internal state while holding the window system's lock, so the caller
    // can read dropped, list and itemHeight after the lock is gone. A window with no such state
    // gives a State built from false.
    static device::ComboBox::State state(HWND combo) {
        device::WindowSystem& ws = *device::bootedParts()->windows;
        std::lock_guard lock(ws.lock());
        auto* s = ws.stateLocked<device::ComboBox::State>(combo);
        return s ? *s : device::ComboBox::State(false);
    }
    // The panel point of an entry in the dropped list.
    static void tapEntry(HWND combo, int index) {
        device::ComboBox::State s = state(combo);
        // The x of 5 is just inside the list's left edge, and the y is the middle of the entry's
        // row, counted from the first row shown. For example, with itemHeight 16, listTop 0 and
        // index 2, the y is 2 * 16 + 8 = 40. An entry scrolled out of sight gives a point outside
        // the list.
        tap(s.list, 5, (index - s.listTop) * s.itemHeight + s.itemHeight / 2);
    }
    // Taps 3 pixels in from the client area's right edge at half its height; on the editable combo
    // boxes below this drops the list, as the CBN_DROPDOWN notes after each use show.
    static void tapArrow(HWND combo) {
        RECT r{};
        GetClientRect(combo, &r);
        tap(combo, r.right - 3, r.bottom / 2);
    }
};

// Added unsorted, so their indices are 0, 1 and 2 as written; each prefix searched for below
// matches exactly one of them, and "hkcu" matches the third despite its case.
const char16_t* const kRegistry[] = {
    u"HKLM\\SOFTWARE\\Resco\\Explorer\\Options",
    u"HKLM\\SOFTWARE\\Spb Software House\\Pocket Plus\\Today Items", u"HKCU\\Software\\SBSH"};
// Index 2 is "Landscape (left)" and index 3 is "Upside-down", the entries that the taps and keys
// below reach.
const char16_t* const kRotations[] = {u"Portrait", u"Landscape (right)", u"Landscape (left)",
                                      u"Upside-down"};

TEST_F(ComboBoxTest, SelectingByPrefixShowsTheWholeEntryInTheField) {
    runInProcess([&] {
        HWND parent = makeParent();
        HWND combo = makeControl(u"ComboBox", u"", CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL, 4,
                                 52, 200, 220, parent, kId);
        ASSERT_TRUE(combo);
        for (const char16_t* e : kRegistry)
            SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e));
        HWND edit = GetDlgItem(combo, device::ComboBox::kEditId);
        ASSERT_TRUE(edit);

        // A start of -1 searches from the first entry, comparing without case; the match is
        // selected, and its whole text goes to both the combo box and its edit field.
        EXPECT_EQ(SendMessageW(combo, CB_SELECTSTRING, WPARAM(-1), LPARAM(u"hkcu")), 2);
        EXPECT_EQ(text(combo), kRegistry[2]);
        EXPECT_EQ(text(edit), kRegistry[2]);
        EXPECT_EQ(SendMessageW(combo, CB_SELECTSTRING, WPARAM(-1), LPARAM(u"HKLM\\SOFTWARE\\S")),
                  1);
        EXPECT_EQ(text(combo), kRegistry[1]);
        // A miss (or the empty text) keeps the selection and the field.
        EXPECT_EQ(SendMessageW(combo, CB_SELECTSTRING, WPARAM(-1), LPARAM(u"HKCR")), CB_ERR);
        EXPECT_EQ(SendMessageW(combo, CB_SELECTSTRING, WPARAM(-1), LPARAM(u"")), CB_ERR);
        EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 1);
        EXPECT_EQ(text(combo), kRegistry[1]);
        // What a program sets the field to is the combo box's text.
        SetWindowTextW(combo, u"HKCU\\Soft");
        EXPECT_EQ(text(combo), u"HKCU\\Soft");
        EXPECT_EQ(text(edit), u"HKCU\\Soft");

        struct Case {
            WPARAM index;
            LRESULT result;
            std::u16string field;
        };
        // An index of -1 clears the selection and the field and returns CB_ERR; a valid index
        // returns itself and shows its entry.
        const Case cases[] = {
            {0, 0, kRegistry[0]},
            {WPARAM(-1), CB_ERR, u""},
            {2, 2, kRegistry[2]},
            {7, CB_ERR, u""}, // names no entry: nothing selected, an empty field
        };
        for (const Case& c : cases) {
            EXPECT_EQ(SendMessageW(combo, CB_SETCURSEL, c.index, 0), c.result);
            EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), c.result);
            EXPECT_EQ(text(combo), c.field);
        }
        EXPECT_TRUE(notes().empty()) << "a program's selection notifies nobody";
    });
}

TEST_F(ComboBoxTest, ListMessagesGiveThePlatformsResults) {
    runInProcess([&] {
        HWND parent = makeParent();
        HWND combo = makeControl(u"combobox", nullptr, CBS_DROPDOWNLIST | CBS_SORT, 4, 4, 120, 100,
                                 parent, kId);
        // Sorting compares without case, so the list becomes Alpha, alpha, beta, gamma; the
        // indices in the cases below refer to that order.
        fill(combo, {u"beta", u"Alpha", u"gamma", u"alpha"});
        EXPECT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 4);
        device::Automation a(dev().windows());
        EXPECT_EQ(a.snapshot(combo).items,
                  (std::vector<std::u16string>{u"Alpha", u"alpha", u"beta", u"gamma"}));
        // The "text" row fills it with "gamma" (5 characters and a terminator). The next row names
        // a missing entry and must leave it unchanged for the check after the loop.
        WCHAR buffer[32];
        struct Case {
            const char* what;
            UINT message;
            WPARAM wParam;
            LPARAM lParam;
            LRESULT result;
        };
        // The rows run in order against the sorted list. A start of 0 searches after entry 0, so
        // "al" finds alpha at 1 rather than Alpha. The insert at -1 appends "aaa" at index 4
        // despite the sort, making five entries. So deleting entry 5 fails, and deleting entry 4
        // succeeds and returns the 4 that are left. Index 4 is then missing again for
        // CB_GETITEMDATA.
        const Case cases[] = {
            {"prefix", CB_FINDSTRING, WPARAM(-1), LPARAM(u"GA"), 3},
            {"prefix after, wrapping", CB_FINDSTRING, 0, LPARAM(u"al"), 1},
            {"prefix miss", CB_FINDSTRING, WPARAM(-1), LPARAM(u"delta"), CB_ERR},
            {"exact", CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(u"BETA"), 2},
            {"exact is not prefix", CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(u"bet"), CB_ERR},
            {"text", CB_GETLBTEXT, 3, LPARAM(buffer), 5},
            {"text of a missing entry", CB_GETLBTEXT, 4, LPARAM(buffer), CB_ERR},
            {"length", CB_GETLBTEXTLEN, 0, 0, 5},
            {"length of a missing entry", CB_GETLBTEXTLEN, WPARAM(-1), 0, CB_ERR},
            {"insert past the end", CB_INSERTSTRING, 9, LPARAM(u"x"), CB_ERR},
            {"insert at the end, unsorted", CB_INSERTSTRING, WPARAM(-1), LPARAM(u"aaa"), 4},
            {"delete a missing entry", CB_DELETESTRING, 5, 0, CB_ERR},
            {"delete", CB_DELETESTRING, 4, 0, 4},
            {"data of a missing entry", CB_GETITEMDATA, 4, 0, CB_ERR},
            {"a drop-down list has no text to set", WM_SETTEXT, 0, LPARAM(u"x"), CB_ERR},
            {"not dropped", CB_GETDROPPEDSTATE, 0, 0, FALSE},
        };
        for (const Case& c : cases)
            EXPECT_EQ(SendMessageW(combo, c.message, c.wParam, c.lParam), c.result) << c.what;
        EXPECT_EQ(std::u16string(buffer), u"gamma");
        SendMessageW(combo, CB_SETCURSEL, 2, 0);
        EXPECT_EQ(text(combo), u"beta") << "a drop-down list's text is its selected entry";
        // Deleting entry 0 moves the selected beta from index 2 to 1, and the selection follows
        // it.
        SendMessageW(combo, CB_DELETESTRING, 0, 0);
        EXPECT_EQ(text(combo), u"beta");
        EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 1);
        // Deleting the selected entry itself clears the selection.
        SendMessageW(combo, CB_DELETESTRING, 1, 0);
        EXPECT_EQ(text(combo), u"") << "its selected entry is gone";
        EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), CB_ERR);
        EXPECT_EQ(SendMessageW(combo, CB_RESETCONTENT, 0, 0), CB_OKAY);
        EXPECT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 0);
        EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), CB_ERR);
        EXPECT_EQ(text(combo), u"");
        EXPECT_TRUE(notes().empty());
    });
}

TEST_F(ComboBoxTest, TheListDropsOnATapAndATapOnAnEntryChoosesIt) {
    runInProcess([&] {
        HWND parent = makeParent();
        HWND combo = makeControl(u"ComboBox", nullptr, CBS_DROPDOWNLIST | WS_VSCROLL, 34, 29, 95,
                                 100, parent, 1029);
        for (const char16_t* e : kRotations)
            SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e));
        RECT r{};
        GetWindowRect(combo, &r);
        // The window rectangle is only the field's height, although 100 was asked for; the list is
        // a window of its own.
        EXPECT_EQ(r.bottom - r.top, state(combo).fieldHeight) << "as high as its field";

        tapCentre(combo); // anywhere on a drop-down list drops it
        device::ComboBox::State s = state(combo);
        ASSERT_TRUE(s.dropped);
        EXPECT_EQ(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0), TRUE);
        EXPECT_TRUE(IsWindowVisible(s.list));
        // The dropped list is a ComboLBox window owned by the parent and placed at the field's
        // bottom edge.
        EXPECT_EQ(GetWindow(s.list, GW_OWNER), parent);
        WCHAR cls[32];
        GetClassNameW(s.list, cls, 32);
        EXPECT_EQ(std::u16string(cls), u"ComboLBox");
        RECT list{};
        GetWindowRect(s.list, &list);
        EXPECT_EQ(list.top, r.bottom) << "right below the field";
        // The first tap gives the combo box the focus before dropping the list, hence CBN_SETFOCUS
        // ahead of CBN_DROPDOWN.
        EXPECT_EQ(notes(), (std::vector<Note>{{1029, CBN_SETFOCUS}, {1029, CBN_DROPDOWN}}));

        tapEntry(combo, 2);
        // Choosing reports CBN_SELENDOK and CBN_CLOSEUP before CBN_SELCHANGE.
        EXPECT_EQ(notes(), (std::vector<Note>{
                               {1029, CBN_SELENDOK}, {1029, CBN_CLOSEUP}, {1029, CBN_SELCHANGE}}));
        EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 2);
        EXPECT_EQ(text(combo), u"Landscape (left)");
        EXPECT_FALSE(IsWindowVisible(s.list));
        EXPECT_EQ(GetForegroundWindow(), parent) << "the list never took the activation";
        EXPECT_EQ(GetFocus(), combo);

        // A tap elsewhere while dropped only closes the list.
        tapCentre(combo);
        // A static with SS_NOTIFY, yet the expected notes hold none from id 77: the tap that
        // closes the list goes no further.
        HWND other = makeControl(u"Static", u"yqVGA", SS_NOTIFY, 7, 200, 25, 8, parent, 77);
        tapCentre(other);
        EXPECT_EQ(notes(),
                  (std::vector<Note>{
                      {1029, CBN_DROPDOWN}, {1029, CBN_SELENDCANCEL}, {1029, CBN_CLOSEUP}}));
        EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 2);
        EXPECT_FALSE(state(combo).dropped);

        // Keys on the closed list step through it.
        key(VK_DOWN);
        EXPECT_EQ(text(combo), u"Upside-down");
        key(VK_DOWN); // the last one already
        // Only one pair of CBN_SELENDOK and CBN_SELCHANGE: the second VK_DOWN, at the last entry,
        // changed nothing and reported nothing.
        EXPECT_EQ(notes(), (std::vector<Note>{{1029, CBN_SELENDOK}, {1029, CBN_SELCHANGE}}));

        // CB_SHOWDROPDOWN drops and closes it as the program says; hiding the combo box
        // closes it too.
        const std::vector<Note> dropAndCancel = {
            {1029, CBN_DROPDOWN}, {1029, CBN_SELENDCANCEL}, {1029, CBN_CLOSEUP}};
        SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
        SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
        // Closing through CB_SHOWDROPDOWN with FALSE cancels rather than confirms: it reports
        // CBN_SELENDCANCEL, not CBN_SELENDOK.
        EXPECT_EQ(notes(), dropAndCancel);
        SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
        ShowWindow(combo, SW_HIDE);
        EXPECT_EQ(notes(), dropAndCancel);
        EXPECT_FALSE(IsWindowVisible(s.list));
        EXPECT_EQ(GetCapture(), HWND{}) << "the list let the stylus go";
    });
}

TEST_F(ComboBoxTest, ADroppedListHoldsTheWholeEntriesItsRectangleAllows) {
    // At 192 DPI, for a program the system doubles and for one that draws for the panel: a
    // rectangle with room for the field, four entries and the list's border shows all four,
    // with no scroll bar (the list's client area holds every entry).
    setLogicalDpi(192);
    for (bool hiRes : {false, true}) {
        SCOPED_TRACE(hiRes ? "hi-res aware" : "doubled");
        runInProcess([&] {
            if (hiRes) {
                auto& kernel = dev().kernel();
                std::lock_guard lock(kernel.lock());
                // Set under the kernel's lock on the current process, before the parent and combo
                // box are made.
                kernel.processLocked(device::Kernel::currentProcessId())->hiResAware = true;
            }
            HWND parent = makeParent();
            HWND combo = makeControl(u"ComboBox", nullptr, CBS_DROPDOWNLIST | WS_VSCROLL, 34, 46,
                                     95, 100, parent, 1029);
            for (const char16_t* e : kRotations)
                SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e));
            device::ComboBox::State s = state(combo);
            // The list's border in the program's pixels, on each edge: 1 for a doubled program, 2
            // for a hi-res aware one.
            int border = hiRes ? 2 : 1;
            // The height holds the field, four rows, and the border at the top and bottom. For
            // example, a field of 20, rows of 16 and a border of 1 give 20 + 64 + 2 = 86.
            SetWindowPos(combo, HWND{}, 0, 0, 95, s.fieldHeight + 4 * s.itemHeight + 2 * border,
                         SWP_NOMOVE | SWP_NOZORDER);
            SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
            s = state(combo);
            ASSERT_TRUE(s.dropped);
            RECT client{};
            GetClientRect(s.list, &client);
            // The client area holds exactly four rows with no part-row, so all four entries show.
            EXPECT_EQ(client.bottom, 4 * s.itemHeight);
            SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
            // Destroying the parent takes the combo box with it before the next pass.
            DestroyWindow(parent);
        });
    }
}

TEST_F(ComboBoxTest, TypingInTheFieldReportsEditChanges) {
    runInProcess([&] {
        HWND parent = makeParent();
        HWND combo = makeControl(u"ComboBox", nullptr, CBS_DROPDOWN | CBS_AUTOHSCROLL, 4, 52, 200,
                                 220, parent, kId);
        for (const char16_t* e : kRegistry)
            SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e));
        HWND edit = GetDlgItem(combo, device::ComboBox::kEditId);
        SendMessageW(combo, CB_SETCURSEL, 0, 0);
        // Tapping the edit field focuses it, and the combo box reports this under its own id as
        // CBN_SETFOCUS.
        tapCentre(edit);
        EXPECT_EQ(GetFocus(), edit);
        EXPECT_EQ(notes(), (std::vector<Note>{{kId, CBN_SETFOCUS}}));
        // Selects the field's whole text (0 to 0xFFFF), so the typing replaces the entry rather
        // than adding to it.
        SendMessageW(combo, CB_SETEDITSEL, 0, MAKELONG(0, 0xFFFF));
        type(u"hk");
        EXPECT_EQ(text(combo), u"hk");
        // Each typed character gives CBN_EDITUPDATE, then CBN_EDITCHANGE.
        EXPECT_EQ(notes(), (std::vector<Note>{{kId, CBN_EDITUPDATE},
                                              {kId, CBN_EDITCHANGE},
                                              {kId, CBN_EDITUPDATE},
                                              {kId, CBN_EDITCHANGE}}));
        // Typing leaves the closed list without a selection...
        EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), CB_ERR);
        // ... and follows it while dropped: the first entry beginning with the text.
        tapArrow(combo);
        // "hkc" matches "HKCU\Software\SBSH" without case, so index 2 is selected while the field
        // keeps exactly what was typed.
        type(u"c");
        EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 2);
        EXPECT_EQ(text(combo), u"hkc");
        // Enter closes the dropped list (the field asks for the key while it is down).
        MSG enter{edit, WM_KEYDOWN, VK_RETURN, 0, 0, {}};
        EXPECT_TRUE(SendMessageW(edit, WM_GETDLGCODE, VK_RETURN, LPARAM(&enter)) &
                    DLGC_WANTMESSAGE);
        key(VK_RETURN, u'\r');
        EXPECT_FALSE(state(combo).dropped);
        // CBN_DROPDOWN comes from the arrow tap, and the edit pair from "c"; Enter adds
        // CBN_SELENDOK and CBN_CLOSEUP, with no CBN_SELCHANGE after them.
        EXPECT_EQ(notes(), (std::vector<Note>{{kId, CBN_DROPDOWN},
                                              {kId, CBN_EDITUPDATE},
                                              {kId, CBN_EDITCHANGE},
                                              {kId, CBN_SELENDOK},
                                              {kId, CBN_CLOSEUP}}));
        // Choosing an entry by a tap replaces the field, after CBN_SELCHANGE, silently.
        tapArrow(combo);
        tapEntry(combo, 0);
        EXPECT_EQ(text(combo), kRegistry[0]);
        EXPECT_EQ(text(edit), kRegistry[0]);
        EXPECT_EQ(notes(), (std::vector<Note>{{kId, CBN_DROPDOWN},
                                              {kId, CBN_SELENDOK},
                                              {kId, CBN_CLOSEUP},
                                              {kId, CBN_SELCHANGE}}));
        // The limit set on the combo box is the edit field's limit: EM_GETLIMITTEXT on the field
        // reads back 4.
        SendMessageW(combo, CB_LIMITTEXT, 4, 0);
        EXPECT_EQ(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0), 4);
    });
}

TEST_F(ComboBoxTest, AutomationChoosesAnEntryByTapsFromAnotherThread) {
    // The handles cross from the device process to the driver thread as numbers. The device side
    // stores the combo box's handle last, and the driver waits for it, so the other two are
    // already set when the driver reads them.
    std::atomic<std::uint32_t> comboHandle{0};
    std::atomic<std::uint32_t> parentHandle{0};
    std::atomic<std::uint32_t> fieldHandle{0};
    // missing starts true and chosen starts false, so the expectations at the end fail if the
    // driver never set them.
    bool chosen = false, missing = true, focused = false;
    std::u16string typed;
    std::vector<Note> seen;
    std::thread driver([&] {
        while (!comboHandle.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        device::WindowSystem& ws = dev().windows();
        HWND combo{comboHandle.load()};
        device::Automation(ws).waitIdle(std::chrono::seconds(5));
        // "upside" names Upside-down by prefix, without case; true means the taps chose it.
        chosen = device::ComboBox::chooseByTap(ws, combo, u"upside", std::chrono::seconds(5));
        // "sideways" matches no entry, so false is expected, and the selection stays at 3, as
        // checked after the loop.
        missing = device::ComboBox::chooseByTap(ws, combo, u"sideways", std::chrono::seconds(5));
        // Focusing a combo box for typing lands in its field, with the field's text selected.
        device::Automation a(ws);
        HWND field{fieldHandle.load()};
        // With the field focused and its text selected, the typing replaces "old" in the second
        // combo box, leaving "HKCU".
        focused = a.focusAndSelectAll(field, std::chrono::seconds(5));
        a.type(u"HKCU");
        a.waitIdle(std::chrono::seconds(5));
        typed = a.text(field);
        // The driver's last step; the loop below runs until GetMessageW returns zero.
        ws.postMessage(HWND{parentHandle.load()}, WM_APP, 0, 0);
    });
    runInProcess([&] {
        HWND parent = makeParent();
        // Room for two entries only: the fourth has to be scrolled into sight.
        HWND combo =
            makeControl(u"ComboBox", nullptr, CBS_DROPDOWNLIST, 34, 46, 95, 60, parent, 1028);
        for (const char16_t* e : kRotations)
            SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e));
        // An editable combo box holding "old" that receives the typing; its notes carry 1022 and
        // are filtered out below.
        HWND field = makeControl(u"ComboBox", u"old", CBS_DROPDOWN, 34, 200, 95, 60, parent, 1022);
        fieldHandle = field.value;
        parentHandle = parent.value;
        comboHandle = combo.value;
        MSG msg;
        // Dispatches, on the thread that owns the windows, the messages that the driver's taps and
        // typing produce.
        while (GetMessageW(&msg, HWND{}, 0, 0)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 3);
        seen = notes();
        // Only the dropping list's notes are compared; its sequence ends with CBN_KILLFOCUS once
        // the focus moves to the field.
        std::erase_if(seen, [](const Note& n) { return n.id != 1028; });
    });
    driver.join();
    EXPECT_TRUE(chosen);
    EXPECT_FALSE(missing);
    EXPECT_TRUE(focused);
    EXPECT_EQ(typed, u"HKCU");
    EXPECT_EQ(seen, (std::vector<Note>{{1028, CBN_SETFOCUS},
                                       {1028, CBN_DROPDOWN},
                                       {1028, CBN_SELENDOK},
                                       {1028, CBN_CLOSEUP},
                                       {1028, CBN_SELCHANGE},
                                       {1028, CBN_KILLFOCUS}}));
}

} // namespace
