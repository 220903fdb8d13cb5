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

#include "platform/window.h"

namespace device {

class PaintContext;
class WindowSystem;

class UpDown {
public:
    static constexpr const char16_t* kClassName = u"msctls_updown32";
    static constexpr int kDefaultMinimum = 100;
    static constexpr int kDefaultMaximum = 0;

    static void registerClass(WindowSystem& windows);
    static LRESULT proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    // The painter's routine for the class.
    static void paint(PaintContext& context);

    // The panel point a tap on the upper ("up") or lower half of a control at panelRect hits;
    // for a horizontal control the right half is "up".
    static POINT tapPoint(const RECT& panelRect, bool up, bool horizontal = false);
};

} // namespace device
