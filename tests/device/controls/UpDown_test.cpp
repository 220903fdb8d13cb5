// The up-down control: default range and delta signs, refusal, keys, range and position
// messages, the buddy, and a tap through the panel.

#include "device/controls/UpDown.h"
#include "tests/device/controls/CommonControlsFixture.h"

namespace {

using namespace controls2_test;

// The fixture adds nothing of its own to CommonControlsTest; it only gives these tests their
// shared suite name.
class UpDownTest : public CommonControlsTest {};

// The control used throughout: 12 x 28 program pixels, so the upper half is y < 14.
constexpr int kWidth = 12, kHeight = 28;

// The control always sits at (100, 50) in its parent with the fixed kWidth x kHeight size, so the
// tap coordinates in act land on known halves. The default id 1019 is the one the panel tests look
// up with findControl.
HWND makeUpDown(HWND parent, DWORD style = 0, int id = 1019) {
    return makeChild(UPDOWN_CLASSW, style, parent, id, 100, 50, kWidth, kHeight);
}

enum class Act { TapUp, TapDown, KeyUp, KeyDown };

// Taps go 3 pixels in from the top or bottom edge, at the horizontal centre. With kHeight 28, y =
// 3 falls in the upper half (below 14) and y = 25 in the lower half. Keys are sent straight to the
// control as WM_KEYDOWN with a repeat count of 1. No stylus lift follows a key, so the key cases
// expect no SB_ENDSCROLL note.
void act(HWND ud, Act a) {
    switch (a) {
    case Act::TapUp:
        tapClient(ud, kWidth / 2, 3);
        break;
    case Act::TapDown:
        tapClient(ud, kWidth / 2, kHeight - 3);
        break;
    case Act::KeyUp:
        SendMessageW(ud, WM_KEYDOWN, VK_UP, 1);
        break;
    case Act::KeyDown:
        SendMessageW(ud, WM_KEYDOWN, VK_DOWN, 1);
        break;
    }
}

// Each case builds a fresh control, so one case's position never carries into the next. Without a
// set range the range runs from 100 down to 0, so position 0 is the top and "up" is a delta of -1.
// Trace of "tap up": the parent sees delta -1 at position 0, and the position stays at 0 because
// it cannot go past the top. Likewise "tap down at the minimum" asks for 101, which is held at
// 100.
TEST_F(UpDownTest, DefaultRangeRunsFromHundredDownToZeroSoUpReportsMinusOne) {
    struct Case {
        const char* name;
        bool setRange; // UDM_SETRANGE32 0..100 first
        int startPos;
        Act act;
        // The notes the parent receives, in order. deltaPos carries the position before the step
        // and the delta; each vscroll carries the position after it (for example 50 with -1 gives
        // 49).
        std::vector<Note> expected;
        // The position read back with UDM_GETPOS32 after the action.
        int endPos;
    };
    const Case cases[] = {
        // Default range 100..0: position 0 is the maximum, so "up" cannot move it.
        {"tap up",
         false,
         0,
         Act::TapUp,
         {deltaPos(0, -1), vscroll(SB_THUMBPOSITION, 0), vscroll(SB_ENDSCROLL, 0)},
         0},
        {"tap down",
         false,
         0,
         Act::TapDown,
         {deltaPos(0, 1), vscroll(SB_THUMBPOSITION, 1), vscroll(SB_ENDSCROLL, 1)},
         1},
        {"tap up from 50",
         false,
         50,
         Act::TapUp,
         {deltaPos(50, -1), vscroll(SB_THUMBPOSITION, 49), vscroll(SB_ENDSCROLL, 49)},
         49},
        {"key up", false, 50, Act::KeyUp, {deltaPos(50, -1), vscroll(SB_THUMBPOSITION, 49)}, 49},
        {"key down", false, 50, Act::KeyDown, {deltaPos(50, 1), vscroll(SB_THUMBPOSITION, 51)}, 51},
        {"tap down at the minimum",
         false,
         100,
         Act::TapDown,
         {deltaPos(100, 1), vscroll(SB_THUMBPOSITION, 100), vscroll(SB_ENDSCROLL, 100)},
         100},
        // A range set low to high: "up" is +1.
        {"ascending up",
         true,
         5,
         Act::TapUp,
         {deltaPos(5, 1), vscroll(SB_THUMBPOSITION, 6), vscroll(SB_ENDSCROLL, 6)},
         6},
        {"ascending down",
         true,
         5,
         Act::KeyDown,
         {deltaPos(5, -1), vscroll(SB_THUMBPOSITION, 4)},
         4},
    };
    runInProcess([&] {
        HWND parent = makeParent();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // UDS_ARROWKEYS is given to every case so that the key cases reach the step logic.
            HWND ud = makeUpDown(parent, UDS_ARROWKEYS);
            ASSERT_TRUE(ud);
            if (!c.setRange) {
                // UDM_GETRANGE packs the maximum into the low word and the minimum into the high
                // word. So MAKELONG(0, 100) and the 32-bit pair lo = 100, hi = 0 both describe the
                // same 100-to-0 range.
                EXPECT_EQ(SendMessageW(ud, UDM_GETRANGE, 0, 0), MAKELONG(0, 100));
                int lo = -1, hi = -1;
                SendMessageW(ud, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lo),
                             reinterpret_cast<LPARAM>(&hi));
                EXPECT_EQ(lo, 100);
                EXPECT_EQ(hi, 0);
                EXPECT_EQ(SendMessageW(ud, UDM_GETPOS, 0, 0), 0);
            } else {
                // wParam is the lower end and lParam the upper end. A 0..100 range therefore makes
                // "up" +1, as in the ascending cases where 5 becomes 6.
                SendMessageW(ud, UDM_SETRANGE32, 0, 100);
            }
            SendMessageW(ud, UDM_SETPOS32, 0, c.startPos);
            // Discards whatever creation and setting the position logged, so the comparison below
            // sees only the notes caused by the action.
            NoteLog::instance().take();
            act(ud, c.act);
            EXPECT_EQ(NoteLog::instance().take(), c.expected);
            EXPECT_EQ(SendMessageW(ud, UDM_GETPOS32, 0, 0), c.endPos);
            // The control is destroyed each time, so the next case finds its default range again.
            DestroyWindow(ud);
        }
        DestroyWindow(parent);
    });
}

// refuse makes the parent answer UDN_DELTAPOS with a nonzero result. The control then keeps
// position 40, yet still sends both scroll messages with that unchanged position.
TEST_F(UpDownTest, NonzeroAnswerKeepsThePositionAndTheParentMayChangeTheDelta) {
    runInProcess([] {
        HWND parent = makeParent();
        HWND ud = makeUpDown(parent);
        SendMessageW(ud, UDM_SETPOS, 0, 40);
        NoteLog::instance().refuse({UDN_DELTAPOS});
        act(ud, Act::TapDown);
        // The scroll messages come all the same, with the unchanged position.
        std::vector<Note> refused = {deltaPos(40, 1), vscroll(SB_THUMBPOSITION, 40),
                                     vscroll(SB_ENDSCROLL, 40)};
        EXPECT_EQ(NoteLog::instance().take(), refused);
        EXPECT_EQ(SendMessageW(ud, UDM_GETPOS, 0, 0), 40);

        // With refusal cleared, the parent rewrites the delta to 5 in its answer. The tap down
        // then moves 40 + 5 = 45 instead of 41.
        NoteLog::instance().refuse({});
        NoteLog::instance().newDelta = 5;
        act(ud, Act::TapDown);
        EXPECT_EQ(SendMessageW(ud, UDM_GETPOS, 0, 0), 45);
        DestroyWindow(parent);
    });
}

TEST_F(UpDownTest, RangeAndPositionMessages) {
    runInProcess([] {
        HWND parent = makeParent();
        HWND ud = makeUpDown(parent);
        // UDM_SETRANGE: LOWORD the maximum, HIWORD the minimum, both signed 16-bit.
        SendMessageW(ud, UDM_SETRANGE, 0, MAKELONG(10, static_cast<WORD>(-5)));
        EXPECT_EQ(SendMessageW(ud, UDM_GETRANGE, 0, 0), MAKELONG(10, static_cast<WORD>(-5)));
        struct Case {
            int set;
            LRESULT previous;
            int now; // clamped into -5..10
        };
        // Each case's previous value is the position the case before it left, starting from 0. The
        // value -7 is held at the minimum -5, and 11 at the maximum 10.
        const Case cases[] = {{3, 0, 3}, {-7, 3, -5}, {11, -5, 10}, {-1, 10, -1}};
        for (const Case& c : cases) {
            // The 16-bit message takes the new position in the low word of lParam and returns the
            // old one.
            EXPECT_EQ(SendMessageW(ud, UDM_SETPOS, 0, MAKELONG(static_cast<WORD>(c.set), 0)),
                      c.previous);
            // The low word of UDM_GETPOS is the position as 16 bits. Reading it as a signed short
            // turns 0xFFFB back into -5.
            EXPECT_EQ(static_cast<short>(LOWORD(SendMessageW(ud, UDM_GETPOS, 0, 0))), c.now);
            // error starts as TRUE so the test can see the control set it to FALSE on a good read.
            BOOL error = TRUE;
            EXPECT_EQ(SendMessageW(ud, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&error)), c.now);
            EXPECT_FALSE(error);
        }
        // Beyond 16 bits with the 32-bit messages.
        SendMessageW(ud, UDM_SETRANGE32, static_cast<WPARAM>(-100000), 100000);
        // The return value is the previous position, -1, from the last case of the loop. The new
        // value 70000 does not fit in 16 bits, so only the 32-bit read returns it.
        EXPECT_EQ(SendMessageW(ud, UDM_SETPOS32, 0, 70000), -1);
        EXPECT_EQ(SendMessageW(ud, UDM_GETPOS32, 0, 0), 70000);
        DestroyWindow(parent);
    });
}

// With UDS_WRAP and the ascending range 1..3, "up" from 3 goes round to 1 instead of stopping at
// 3, and "down" from 1 goes round to 3.
TEST_F(UpDownTest, WrapGoesRoundAtTheEnds) {
    runInProcess([] {
        HWND parent = makeParent();
        HWND ud = makeUpDown(parent, UDS_WRAP);
        SendMessageW(ud, UDM_SETRANGE32, 1, 3);
        SendMessageW(ud, UDM_SETPOS32, 0, 3);
        act(ud, Act::TapUp);
        EXPECT_EQ(SendMessageW(ud, UDM_GETPOS32, 0, 0), 1);
        act(ud, Act::TapDown);
        EXPECT_EQ(SendMessageW(ud, UDM_GETPOS32, 0, 0), 3);
        DestroyWindow(parent);
    });
}

// Without UDS_ARROWKEYS the control answers WM_GETDLGCODE with 0, leaving the arrow keys to the
// dialog. A VK_DOWN sent to it directly also yields no note.
TEST_F(UpDownTest, ArrowKeysNeedTheStyle) {
    runInProcess([] {
        HWND parent = makeParent();
        HWND plain = makeUpDown(parent);
        HWND arrows = makeUpDown(parent, UDS_ARROWKEYS, 1020);
        EXPECT_EQ(SendMessageW(plain, WM_GETDLGCODE, 0, 0), 0);
        EXPECT_EQ(SendMessageW(arrows, WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS);
        act(plain, Act::KeyDown);
        EXPECT_TRUE(NoteLog::instance().take().empty());
        DestroyWindow(parent);
    });
}

// UDS_AUTOBUDDY takes the sibling created just before the control as its buddy. UDS_ALIGNRIGHT
// cuts the control's 12-pixel width off the 60-pixel buddy, leaving 48, and places the control at
// the buddy's right edge. UDS_SETBUDDYINT writes the position as text, and UDS_NOTHOUSANDS keeps
// 1234 without a separator.
TEST_F(UpDownTest, AutoBuddyShowsTheNumberTakesItsArrowKeysAndAlignsRight) {
    runInProcess([] {
        HWND parent = makeParent();
        HWND buddy = makeChild(u"Buddy", 0, parent, 1002, 10, 10, 60, 20);
        HWND ud = makeChild(UPDOWN_CLASSW,
                            UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ARROWKEYS | UDS_ALIGNRIGHT |
                                UDS_NOTHOUSANDS,
                            parent, 1019, 0, 0, 12, 12);
        ASSERT_TRUE(ud);
        EXPECT_EQ(SendMessageW(ud, UDM_GETBUDDY, 0, 0), static_cast<LRESULT>(buddy.value));

        // The control took its width off the buddy's right side, at the buddy's height.
        RECT b, u;
        GetWindowRect(buddy, &b);
        GetWindowRect(ud, &u);
        EXPECT_EQ(b.right - b.left, 48);
        EXPECT_EQ(u.left, b.right);
        EXPECT_EQ(u.right - u.left, 12);
        EXPECT_EQ(u.top, b.top);
        EXPECT_EQ(u.bottom, b.bottom);

        WCHAR text[16];
        SendMessageW(ud, UDM_SETRANGE32, 0, 2000);
        SendMessageW(ud, UDM_SETPOS32, 0, 1234);
        GetWindowTextW(buddy, text, 16);
        EXPECT_EQ(std::u16string(text), u"1234");

        // A number typed into the buddy is where the next step starts.
        SetWindowTextW(buddy, u"7");
        NoteLog::instance().take();
        // The key goes to the buddy, not to the control, and still steps the control. The step
        // starts from the typed 7, not from 1234; in the ascending 0..2000 range "up" gives 8,
        // which is written back as text.
        SendMessageW(buddy, WM_KEYDOWN, VK_UP, 1);
        std::vector<Note> expected = {deltaPos(7, 1), vscroll(SB_THUMBPOSITION, 8)};
        EXPECT_EQ(NoteLog::instance().take(), expected);
        GetWindowTextW(buddy, text, 16);
        EXPECT_EQ(std::u16string(text), u"8");

        // Text that is no number: UDM_GETPOS says so in its high word.
        SetWindowTextW(buddy, u"x");
        EXPECT_EQ(HIWORD(SendMessageW(ud, UDM_GETPOS, 0, 0)), 1);

        // Other keys still reach the buddy's own procedure; after the control is gone its
        // procedure is the buddy's own again.
        DestroyWindow(ud);
        // This expectation takes DefWindowProcW to be the Buddy class's own procedure, which the
        // control must have put back when it was destroyed.
        EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(buddy, GWLP_WNDPROC)),
                  &DefWindowProcW);
        DestroyWindow(parent);
    });
}

// The program runs as a separate device process and the test acts only through automation.
// tapPoint picks a point in the upper half (true) or the lower half (false) of the on-screen
// rectangle. The default 100..0 range turns the first tap, an "up" from 0, into no move. The two
// "down" taps then give 1 and 2.
TEST_F(UpDownTest, TapsOnTheUpperAndLowerHalvesThroughThePanel) {
    std::uint32_t pid = start([] {
        makeUpDown(makeParent());
        runMessageLoop();
        return 0;
    });
    HWND parent = waitForForeground(u"Parent");
    ASSERT_TRUE(parent);
    HWND ud;
    ASSERT_TRUE(waitUntil([&] { return bool(ud = automation().findControl(parent, 1019)); }));
    auto snap = automation().snapshot(ud);
    ASSERT_TRUE(snap.visible);
    automation().tap(device::UpDown::tapPoint(snap.rect, true));
    // Waiting for idle lets the first tap finish before the next ones are queued.
    ASSERT_TRUE(automation().waitIdle(kTimeout));
    automation().tap(device::UpDown::tapPoint(snap.rect, false));
    automation().tap(device::UpDown::tapPoint(snap.rect, false));
    ASSERT_TRUE(automation().waitIdle(kTimeout));
    std::vector<Note> expected = {
        deltaPos(0, -1), vscroll(SB_THUMBPOSITION, 0), vscroll(SB_ENDSCROLL, 0),
        deltaPos(0, 1),  vscroll(SB_THUMBPOSITION, 1), vscroll(SB_ENDSCROLL, 1),
        deltaPos(1, 1),  vscroll(SB_THUMBPOSITION, 2), vscroll(SB_ENDSCROLL, 2),
    };
    EXPECT_EQ(NoteLog::instance().take(), expected);
    dev().windows().postMessage(parent, WM_CLOSE, 0, 0);
    finish(pid);
}

// boxOnDelta makes the parent open a modal message box while it answers UDN_DELTAPOS. The test
// passes only if the OK button can take a tap, meaning the up-down no longer holds the stylus.
TEST_F(UpDownTest, AModalBoxInTheAnswerDoesNotKeepTheStylusCaptured) {
    NoteLog::instance().boxOnDelta = true;
    std::uint32_t pid = start([] {
        makeUpDown(makeParent());
        runMessageLoop();
        return 0;
    });
    HWND parent = waitForForeground(u"Parent");
    ASSERT_TRUE(parent);
    HWND ud;
    ASSERT_TRUE(waitUntil([&] { return bool(ud = automation().findControl(parent, 1019)); }));
    automation().tap(device::UpDown::tapPoint(automation().snapshot(ud).rect, false));
    HWND box;
    ASSERT_TRUE(waitUntil([&] {
        HWND fg = automation().foreground();
        if (fg && automation().snapshot(fg).messageBox)
            box = fg;
        return bool(box);
    }));
    // Cleared as soon as the box is seen, so that no later delta opens a second box.
    NoteLog::instance().boxOnDelta = false;
    // The box's OK takes the tap: nothing holds the stylus.
    HWND ok = automation().findControl(box, IDOK);
    ASSERT_TRUE(ok);
    ASSERT_TRUE(automation().tap(ok));
    ASSERT_TRUE(waitUntil([&] { return automation().foreground() == parent; }));
    // The stylus lifted while the box was up, before the step moved the position.
    std::vector<Note> expected = {deltaPos(0, 1), vscroll(SB_ENDSCROLL, 0),
                                  vscroll(SB_THUMBPOSITION, 1)};
    EXPECT_EQ(NoteLog::instance().take(), expected);
    dev().windows().postMessage(parent, WM_CLOSE, 0, 0);
    finish(pid);
}

} // namespace
