// WM_WINDOWPOSCHANGED: sent once per change of place, size, Z order or visibility, with where
// the window is now and flags for what did not change; ahead of WM_MOVE and WM_SIZE.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win32.h"
#include "tests/device/window/DialogFixture.h"

namespace {

using WindowPosTest = window_test::WindowFixture;

// One notification as posProc saw it; pos is copied out of lParam while the message is being
// handled.
struct PosNote {
    UINT message;
    WINDOWPOS pos{}; // WM_WINDOWPOSCHANGED only
};

// Written and read on the test's one device thread.
std::vector<PosNote> g_notes;

// Keeps only the three messages the table compares, in arrival order, and still passes every
// message to DefWindowProcW.
LRESULT posProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_WINDOWPOSCHANGED)
        g_notes.push_back({msg, *reinterpret_cast<const WINDOWPOS*>(lParam)});
    else if (msg == WM_MOVE || msg == WM_SIZE)
        g_notes.push_back({msg});
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// The flags a record carries when only the visibility changes.
constexpr UINT kUnchanged = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER;

TEST_F(WindowPosTest, EachChangeSendsWhereTheWindowIsNow) {
    runInProcess([] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = posProc;
        wc.lpszClassName = u"PosWindow";
        RegisterClassW(&wc);
        HWND other = CreateWindowExW(0, u"PosWindow", u"", WS_POPUP | WS_VISIBLE, 0, 0, 5, 5,
                                     HWND{}, HMENU{}, HINSTANCE{}, nullptr);
        HWND w = CreateWindowExW(0, u"PosWindow", u"", WS_POPUP, 10, 20, 100, 50, HWND{}, HMENU{},
                                 HINSTANCE{}, nullptr);
        // `w` is made last, so it is above `other`.
        struct Case {
            const char* what;
            std::function<void()> act;
            std::vector<UINT> messages;
            WINDOWPOS pos; // hwnd and hwndInsertAfter are not compared
        };
        // The cases run in order, each starting from where the previous one left w. The expected
        // flags are the ones passed in, plus flags for what did not change.
        const std::vector<Case> cases = {
            {"show",
             [&] { ShowWindow(w, SW_SHOWNA); },
             {WM_WINDOWPOSCHANGED},
             {{}, {}, 10, 20, 100, 50, kUnchanged | SWP_SHOWWINDOW | SWP_NOACTIVATE}},
            {"move",
             [&] { MoveWindow(w, 30, 40, 100, 50, FALSE); },
             {WM_WINDOWPOSCHANGED, WM_MOVE},
             {{}, {}, 30, 40, 100, 50, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE}},
            {"size",
             [&] { SetWindowPos(w, HWND{}, 0, 0, 60, 70, SWP_NOMOVE | SWP_NOZORDER); },
             {WM_WINDOWPOSCHANGED, WM_SIZE},
             {{}, {}, 30, 40, 60, 70, SWP_NOMOVE | SWP_NOZORDER}},
            {"both",
             [&] { SetWindowPos(w, HWND{}, 1, 2, 3, 4, SWP_NOZORDER | SWP_NOACTIVATE); },
             {WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE},
             {{}, {}, 1, 2, 3, 4, SWP_NOZORDER | SWP_NOACTIVATE}},
            {"nothing changes", [&] { MoveWindow(w, 1, 2, 3, 4, FALSE); }, {}, {}},
            {"z order",
             [&] {
                 // w is above other, so moving it to the bottom changes the Z order; the next case
                 // repeats this, changes nothing and sends nothing.
                 SetWindowPos(w, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
             },
             {WM_WINDOWPOSCHANGED},
             {{}, {}, 1, 2, 3, 4, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE}},
            {"z order unchanged",
             [&] {
                 SetWindowPos(w, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
             },
             {},
             {}},
            {"hide",
             [&] { ShowWindow(w, SW_HIDE); },
             {WM_WINDOWPOSCHANGED},
             {{}, {}, 1, 2, 3, 4, kUnchanged | SWP_HIDEWINDOW | SWP_NOACTIVATE}},
            {"hide again", [&] { ShowWindow(w, SW_HIDE); }, {}, {}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            g_notes.clear();
            c.act();
            std::vector<UINT> messages;
            for (const PosNote& n : g_notes)
                messages.push_back(n.message);
            EXPECT_EQ(messages, c.messages);
            // Cases that expect no message, or whose first message is not WM_WINDOWPOSCHANGED,
            // have no record to compare.
            if (g_notes.empty() || g_notes[0].message != WM_WINDOWPOSCHANGED)
                continue;
            // Only the first record is checked, by window, geometry and flags; hwndInsertAfter is
            // left out.
            const WINDOWPOS& p = g_notes[0].pos;
            EXPECT_EQ(p.hwnd, w);
            EXPECT_EQ(p.x, c.pos.x);
            EXPECT_EQ(p.y, c.pos.y);
            EXPECT_EQ(p.cx, c.pos.cx);
            EXPECT_EQ(p.cy, c.pos.cy);
            EXPECT_EQ(p.flags, c.pos.flags);
        }
        // Now below `other`: the record says which window it follows.
        g_notes.clear();
        // From the bottom to the top, then back below other: each call is a change, so two records
        // arrive, each echoing the insert-after handle it was given.
        SetWindowPos(w, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        SetWindowPos(w, other, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        ASSERT_EQ(g_notes.size(), 2u);
        EXPECT_EQ(g_notes[0].pos.hwndInsertAfter, HWND_TOP);
        EXPECT_EQ(g_notes[1].pos.hwndInsertAfter, other);
        DestroyWindow(w);
        DestroyWindow(other);
    });
}

} // namespace
