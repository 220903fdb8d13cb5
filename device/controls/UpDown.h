#pragma once

// The up-down control (msctls_updown32): two arrows that step a position within a range.
//
// The platform's default range runs from 100 (minimum) down to 0 (maximum) with the position at
// 0. The up arrow moves toward the maximum, so under the default range it reports a delta of -1
// and the down arrow +1; a range set low-to-high (UDM_SETRANGE32 0, 100) reports +1 for up.
// Each step sends UDN_DELTAPOS (WM_NOTIFY: NMUPDOWN with the current position and the delta)
// to the parent; a nonzero answer keeps the position, and the receiver may change iDelta. Then
// WM_VSCROLL (WM_HSCROLL with UDS_HORZ) SB_THUMBPOSITION with the position follows in any case,
// and SB_ENDSCROLL when the stylus lifts.

#include <algorithm>
#include <utility>

#include "device/window/Window.h"
#include "platform/commctrl.h"

namespace device {

class PaintContext;
class WindowSystem;

class UpDown {
public:
    static constexpr const char16_t* kClassName = u"msctls_updown32";
    static constexpr int kDefaultMinimum = 100;
    static constexpr int kDefaultMaximum = 0;

    // What the control draws follows from its style alone: the record needs no appearance().
    class State : public WindowState {
    public:
        bool inRange(int v) const {
            return v >= std::min(minimum, maximum) && v <= std::max(minimum, maximum);
        }
        int clampToRange(int v) const {
            return std::clamp(v, std::min(minimum, maximum), std::max(minimum, maximum));
        }

        int minimum = kDefaultMinimum; // UDM_SETRANGE's lower end; may exceed the maximum
        int maximum = kDefaultMaximum;
        int position = 0;
        int base = 10; // of the buddy's number: 10 or 16
        HWND buddy;    // the window the control steps, if any
        HWND notify;   // the parent at creation: receives UDN_DELTAPOS and the scroll messages
        DWORD style = 0;
        bool held = false; // the stylus went down on an arrow and has not lifted
    };

    static LRESULT proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    // The painter's routine for the class.
    static void paint(PaintContext& context);

    // The panel point a tap on the upper ("up") or lower half of a control at panelRect hits;
    // for a horizontal control the right half is "up".
    static POINT tapPoint(const RECT& panelRect, bool up, bool horizontal = false);

private:
    static LRESULT onNcCreate(HWND hwnd, WPARAM wParam, LPARAM lParam);
    static LRESULT onCreate(HWND hwnd, const CREATESTRUCTW& cs);
    static LRESULT onDestroy(HWND hwnd);
    static LRESULT onGetDlgCode(HWND hwnd);
    static LRESULT onLButtonDown(HWND hwnd, LPARAM lParam);
    static LRESULT onLButtonUp(HWND hwnd);
    static LRESULT onKeyDown(HWND hwnd, WPARAM vk);
    static LRESULT onStyleChanged(HWND hwnd);
    static LRESULT onSetRange(HWND hwnd, int minimum, int maximum);
    static LRESULT onGetRange(HWND hwnd);
    static LRESULT onGetRange32(HWND hwnd, int* minimum, int* maximum);
    static LRESULT onSetPos(HWND hwnd, int position);
    static LRESULT onGetPos(HWND hwnd);
    static LRESULT onGetPos32(HWND hwnd, BOOL* failed);
    static LRESULT onSetBuddy(HWND hwnd, HWND buddy);
    static LRESULT onGetBuddy(HWND hwnd);
    static LRESULT onSetBase(HWND hwnd, WPARAM base);
    static LRESULT onGetBase(HWND hwnd);
    // The buddy's procedure while the control takes over its arrow keys (UDS_ARROWKEYS).
    static LRESULT buddyProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    // With UDS_SETBUDDYINT the position is the buddy's number whenever that is a number in
    // range. The position and whether the buddy's text was usable.
    static std::pair<int, bool> currentPosition(HWND hwnd);
    static void showInBuddy(HWND hwnd);
    // Moves the position by delta within the range (wrapping with UDS_WRAP); true if it moved.
    static bool offsetPosition(HWND hwnd, int delta);
    static void sendScroll(HWND hwnd, WORD code);
    // One step of an arrow: ask the parent, move, tell the parent.
    static void step(HWND hwnd, bool up);
    static HWND setBuddy(HWND hwnd, HWND buddy);
    static void linkBuddy(HWND upDown, HWND buddy);
    static void unlinkBuddy(HWND upDown, HWND buddy);
};

} // namespace device
