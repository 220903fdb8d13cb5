/*
 * Runs the up-down control. A window procedure sends each message to a handler, and the handlers
 * keep the range, position, base, style, buddy and notify window in a per-window State, reached
 * through short Control::withState calls; SendMessageW, SetWindowTextW and other window calls are
 * made outside those calls. A tap or arrow key goes through step: it asks the notify window with
 * UDN_DELTAPOS, moves the position within the range (wrapping with UDS_WRAP), writes it to the
 * buddy when UDS_SETBUDDYINT is set, and then sends WM_VSCROLL or WM_HSCROLL. With UDS_ARROWKEYS
 * the buddy's window procedure is replaced by buddyProc, so that the buddy's up and down keys step
 * the control; a process-wide map guarded by a mutex records each replacement, and unlinkBuddy
 * undoes it.
 */
#include "device/controls/UpDown.h"

#include <cstdio>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <unordered_map>

#include "device/controls/Control.h"
#include "device/core/Text.h"
#include "device/window/WindowSystem.h"

namespace device {

namespace {

// A buddy whose arrow keys the control takes over (UDS_ARROWKEYS): its procedure is replaced,
// and the original is kept here to pass everything else on.
struct BuddyLink {
    // upDown is the control that owns the link; original is the procedure the buddy had before the
    // first link, and it gets every message buddyProc does not consume.
    HWND upDown;
    WNDPROC original = nullptr;
};

// Function-local statics are built on first use, and C++ makes that initialisation thread-safe;
// this lock guards buddyLinks.
std::mutex& buddyLock() {
    static std::mutex lock;
    return lock;
}

// Keyed by the buddy's handle value, so each buddy has at most one link.
std::unordered_map<std::uint32_t, BuddyLink>& buddyLinks() {
    static std::unordered_map<std::uint32_t, BuddyLink> links;
    return links;
}

// The class name is compared ignoring case; a name longer than 15 characters is truncated and
// cannot match "Edit".
bool isEdit(HWND hwnd) {
    WCHAR name[16] = {};
    GetClassNameW(hwnd, name, 16);
    return equalsIgnoringCase(view(name), u"Edit");
}

// The buddy's text as a number in the control's base; nullopt when it is not one.
std::optional<int> buddyNumber(HWND buddy, int base) {
    int length = GetWindowTextLengthW(buddy);
    // The buffer has room for the terminator, and it is cut back to the count GetWindowTextW
    // reports.
    std::u16string text(static_cast<std::size_t>(std::max(length, 0)) + 1, u'\0');
    text.resize(
        static_cast<std::size_t>(std::max(GetWindowTextW(buddy, text.data(), length + 1), 0)));
    std::string digits;
    for (char16_t c : text) {
        if (c == u',' && base == 10)
            continue; // thousands separators as the control writes them
        if (c > 0x7F)
            return std::nullopt;
        digits.push_back(static_cast<char>(c));
    }
    while (!digits.empty() && (digits.front() == ' ' || digits.front() == '\t'))
        digits.erase(digits.begin());
    while (!digits.empty() && (digits.back() == ' ' || digits.back() == '\t'))
        digits.pop_back();
    // The prefix is dropped only when a digit follows it: "0x001A" becomes "001A", which is 26,
    // while a bare "0x" stays and later fails.
    if (base == 16 && digits.size() > 2 && digits[0] == '0' &&
        (digits[1] == 'x' || digits[1] == 'X'))
        digits.erase(0, 2);
    if (digits.empty())
        return std::nullopt;
    try {
        std::size_t used = 0;
        // std::stol accepts a sign; used != size rejects trailing characters, such as "12a" in
        // base 10; out-of-range input throws and ends up as nullopt. For example, "1,234" in base
        // 10 reads as 1234.
        long v = std::stol(digits, &used, base);
        if (used != digits.size() || v < INT32_MIN || v > INT32_MAX)
            return std::nullopt;
        return static_cast<int>(v);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Hex always writes "0x" and at least four upper-case digits of the unsigned bit pattern: 26 gives
// "0x001A", and -1 gives "0xFFFFFFFF". Decimal takes the magnitude as long long so INT32_MIN
// negates safely, then puts commas in every three digits from the right: "1234567" gets one at
// index 4 and then at index 1, giving "1,234,567".
std::u16string numberText(int value, int base, bool thousands) {
    std::string digits;
    if (base == 16) {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "0x%04X", static_cast<unsigned>(value));
        digits = buffer;
    } else {
        digits = std::to_string(value < 0 ? -static_cast<long long>(value) : value);
        if (thousands) {
            for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3)
                digits.insert(static_cast<std::size_t>(i), 1, ',');
        }
        if (value < 0)
            digits.insert(digits.begin(), '-');
    }
    return std::u16string(digits.begin(), digits.end());
}

// UDS_ALIGNRIGHT / UDS_ALIGNLEFT: the control takes its width off the buddy's side and stands
// there at the buddy's height.
void alignWithBuddy(HWND hwnd, HWND buddy, DWORD style) {
    HWND parent = GetParent(hwnd);
    RECT b, me;
    if (!parent || !GetWindowRect(buddy, &b) || !GetWindowRect(hwnd, &me))
        return;
    // The buddy's screen rectangle becomes the parent's client coordinates. For a buddy 100 wide
    // and a control 16 wide with UDS_ALIGNRIGHT, the control sits in the buddy's last 16 pixels,
    // and the buddy shrinks to 84.
    MapWindowPoints(HWND{}, parent, reinterpret_cast<POINT*>(&b), 2);
    int width = me.right - me.left;
    if (style & UDS_ALIGNRIGHT) {
        b.right -= width;
        MoveWindow(hwnd, b.right, b.top, width, b.bottom - b.top, TRUE);
    } else {
        MoveWindow(hwnd, b.left, b.top, width, b.bottom - b.top, TRUE);
        b.left += width;
    }
    MoveWindow(buddy, b.left, b.top, b.right - b.left, b.bottom - b.top, TRUE);
}

} // namespace

LRESULT UpDown::proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_NCCREATE:
        return onNcCreate(hwnd, wParam, lParam);
    case WM_CREATE:
        return onCreate(hwnd, *reinterpret_cast<CREATESTRUCTW*>(lParam));
    case WM_DESTROY:
        return onDestroy(hwnd);
    case WM_GETDLGCODE:
        return onGetDlgCode(hwnd);
    case WM_LBUTTONDOWN:
        return onLButtonDown(hwnd, lParam);
    case WM_LBUTTONUP:
        return onLButtonUp(hwnd);
    case WM_KEYDOWN:
        return onKeyDown(hwnd, wParam);
    case WM_STYLECHANGED:
        return onStyleChanged(hwnd);
    case UDM_SETRANGE:
        // LOWORD: the maximum, HIWORD: the minimum, each a signed 16-bit number.
        return onSetRange(hwnd, static_cast<short>(HIWORD(lParam)),
                          static_cast<short>(LOWORD(lParam)));
    case UDM_GETRANGE:
        return onGetRange(hwnd);
    case UDM_SETRANGE32:
        // Here wParam is the minimum and lParam the maximum, both full 32-bit.
        return onSetRange(hwnd, static_cast<int>(wParam), static_cast<int>(lParam));
    case UDM_GETRANGE32:
        return onGetRange32(hwnd, reinterpret_cast<int*>(wParam), reinterpret_cast<int*>(lParam));
    case UDM_SETPOS:
        // The 16-bit message takes a signed LOWORD; UDM_SETPOS32 takes all of lParam.
        return onSetPos(hwnd, static_cast<short>(LOWORD(lParam)));
    case UDM_SETPOS32:
        return onSetPos(hwnd, static_cast<int>(lParam));
    case UDM_GETPOS:
        return onGetPos(hwnd);
    case UDM_GETPOS32:
        return onGetPos32(hwnd, reinterpret_cast<BOOL*>(lParam));
    case UDM_SETBUDDY:
        return onSetBuddy(hwnd, HWND{static_cast<std::uint32_t>(wParam)});
    case UDM_GETBUDDY:
        return onGetBuddy(hwnd);
    case UDM_SETBASE:
        return onSetBase(hwnd, wParam);
    case UDM_GETBASE:
        return onGetBase(hwnd);
    case UDM_SETACCEL:
        return FALSE; // the stylus steps once per tap: no acceleration
    case UDM_GETACCEL:
        return 0;
    default:
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

// The state exists from WM_NCCREATE on, so each later handler finds it.
LRESULT UpDown::onNcCreate(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    Control::windows().setState(hwnd, std::make_unique<State>());
    return DefWindowProcW(hwnd, WM_NCCREATE, wParam, lParam);
}

// The style is copied into State, which step and the buddy code read; WM_STYLECHANGED refreshes
// it. Notifications go to the creating parent.
LRESULT UpDown::onCreate(HWND hwnd, const CREATESTRUCTW& cs) {
    Control::withState<State>(hwnd, [&](State& s) {
        s.style = static_cast<DWORD>(cs.style);
        s.notify = cs.hwndParent;
    });
    if (cs.style & UDS_AUTOBUDDY) {
        // The sibling made just before the control.
        if (HWND previous = GetWindow(hwnd, GW_HWNDPREV))
            setBuddy(hwnd, previous);
    }
    return 0;
}

LRESULT UpDown::onDestroy(HWND hwnd) {
    unlinkBuddy(hwnd, Control::withState<State>(hwnd, HWND{}, [](State& s) { return s.buddy; }));
    return 0;
}

// DLGC_WANTARROWS keeps dialog navigation from taking the arrow keys away from the control.
LRESULT UpDown::onGetDlgCode(HWND hwnd) {
    return (GetWindowLongW(hwnd, GWL_STYLE) & UDS_ARROWKEYS) ? DLGC_WANTARROWS : 0;
}

LRESULT UpDown::onLButtonDown(HWND hwnd, LPARAM lParam) {
    RECT client;
    GetClientRect(hwnd, &client);
    int x = Control::pointX(lParam), y = Control::pointY(lParam);
    bool horizontal = (static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)) & UDS_HORZ) != 0;
    // Horizontal controls step up in the right half; vertical ones step up in the top half. With
    // client.bottom = 20, y = 9 steps up and y = 10 steps down.
    bool up = horizontal ? x >= client.right / 2 : y < client.bottom / 2;
    HWND buddy = Control::withState<State>(hwnd, HWND{}, [](State& s) {
        // held is set before the step, so a button-up handled during the step clears it, and the
        // check below then skips the capture.
        s.held = true;
        return s.buddy;
    });
    if (buddy && isEdit(buddy))
        SetFocus(buddy);
    // The parent may answer the step with a modal box whose loop sees the stylus lift: the
    // capture is taken only after the step, and only while the stylus is still down.
    step(hwnd, up);
    if (Control::withState<State>(hwnd, false, [](State& s) { return s.held; }))
        SetCapture(hwnd);
    return 0;
}

// Only a release that follows this control's button-down releases the capture and sends
// SB_ENDSCROLL.
LRESULT UpDown::onLButtonUp(HWND hwnd) {
    bool held = Control::withState<State>(hwnd, false, [](State& s) {
        bool was = s.held;
        s.held = false;
        return was;
    });
    if (!held)
        return 0;
    if (GetCapture() == hwnd)
        ReleaseCapture();
    sendScroll(hwnd, SB_ENDSCROLL);
    return 0;
}

LRESULT UpDown::onKeyDown(HWND hwnd, WPARAM vk) {
    DWORD style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
    if (!(style & UDS_ARROWKEYS))
        return 0;
    if (vk == VK_UP || vk == VK_RIGHT)
        step(hwnd, true);
    else if (vk == VK_DOWN || vk == VK_LEFT)
        step(hwnd, false);
    return 0;
}

LRESULT UpDown::onStyleChanged(HWND hwnd) {
    DWORD style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
    Control::withState<State>(hwnd, [&](State& s) { s.style = style; });
    return 0;
}

// The minimum may exceed the maximum; step and offsetPosition handle that reversed range. The
// stored position is re-clamped to the new bounds at once.
LRESULT UpDown::onSetRange(HWND hwnd, int minimum, int maximum) {
    Control::withState<State>(hwnd, [&](State& s) {
        s.minimum = minimum;
        s.maximum = maximum;
        s.position = s.clampToRange(s.position);
    });
    return 0;
}

LRESULT UpDown::onGetRange(HWND hwnd) {
    // Packed as UDM_SETRANGE takes it: the maximum in the low word and the minimum in the high
    // word, each cut to 16 bits.
    return Control::withState<State>(hwnd, 0, [](State& s) -> LRESULT {
        return MAKELONG(static_cast<WORD>(s.maximum), static_cast<WORD>(s.minimum));
    });
}

LRESULT UpDown::onGetRange32(HWND hwnd, int* minimum, int* maximum) {
    Control::withState<State>(hwnd, [&](State& s) {
        if (minimum)
            *minimum = s.minimum;
        if (maximum)
            *maximum = s.maximum;
    });
    return 0;
}

// Returns the previous position; the new one is clamped and then written to the buddy.
LRESULT UpDown::onSetPos(HWND hwnd, int position) {
    int old = Control::withState<State>(hwnd, 0, [&](State& s) {
        int previous = s.position;
        s.position = s.clampToRange(position);
        return previous;
    });
    showInBuddy(hwnd);
    return old;
}

LRESULT UpDown::onGetPos(HWND hwnd) {
    auto [position, valid] = currentPosition(hwnd);
    // A nonzero high word means the buddy text was not a number in range; the low word is the
    // position cut to 16 bits.
    return MAKELONG(static_cast<WORD>(position), valid ? 0 : 1);
}

LRESULT UpDown::onGetPos32(HWND hwnd, BOOL* failed) {
    auto [position, valid] = currentPosition(hwnd);
    if (failed)
        *failed = valid ? FALSE : TRUE;
    return position;
}

LRESULT UpDown::onSetBuddy(HWND hwnd, HWND buddy) {
    return static_cast<LRESULT>(setBuddy(hwnd, buddy).value);
}

LRESULT UpDown::onGetBuddy(HWND hwnd) {
    return Control::withState<State>(hwnd, 0,
                                     [](State& s) { return static_cast<LRESULT>(s.buddy.value); });
}

// Only bases 10 and 16 are accepted; any other returns 0 and keeps the base. The buddy text is
// rewritten in the new base.
LRESULT UpDown::onSetBase(HWND hwnd, WPARAM base) {
    if (base != 10 && base != 16)
        return 0;
    int old = Control::withState<State>(hwnd, 0, [&](State& s) {
        int previous = s.base;
        s.base = static_cast<int>(base);
        return previous;
    });
    showInBuddy(hwnd);
    return old;
}

LRESULT UpDown::onGetBase(HWND hwnd) {
    return Control::withState<State>(hwnd, 10, [](State& s) { return LRESULT(s.base); });
}

// The buddy is read only with UDS_SETBUDDYINT and a buddy, and outside the state call. A number in
// range becomes the stored position; otherwise the stored position comes back with false, so buddy
// text "abc" yields {position, false}.
std::pair<int, bool> UpDown::currentPosition(HWND hwnd) {
    auto [buddy, base, position, useBuddy] =
        Control::withState<State>(hwnd, std::tuple(HWND{}, 10, 0, false), [](State& s) {
            return std::tuple(s.buddy, s.base, s.position, (s.style & UDS_SETBUDDYINT) != 0);
        });
    if (!useBuddy || !buddy)
        return {position, true};
    std::optional<int> n = buddyNumber(buddy, base);
    return Control::withState<State>(hwnd, std::pair(0, false), [&](State& s) {
        if (n && s.inRange(*n))
            s.position = *n;
        return std::pair(s.position, n && s.inRange(*n));
    });
}

void UpDown::showInBuddy(HWND hwnd) {
    auto [buddy, text] =
        Control::withState<State>(hwnd, std::pair(HWND{}, std::u16string{}), [](State& s) {
            if (!s.buddy || !(s.style & UDS_SETBUDDYINT))
                return std::pair(HWND{}, std::u16string{});
            return std::pair(s.buddy, numberText(s.position, s.base, !(s.style & UDS_NOTHOUSANDS)));
        });
    if (buddy)
        SetWindowTextW(buddy, text.c_str());
}

// The sum is taken in long long so int cannot overflow, and the bounds are ordered so a reversed
// range works. For range 0..10 at 10 with delta +1, UDS_WRAP gives 0; without it, 10 stays and the
// result is false.
bool UpDown::offsetPosition(HWND hwnd, int delta) {
    return Control::withState<State>(hwnd, false, [&](State& s) {
        long long next = static_cast<long long>(s.position) + delta;
        int lo = std::min(s.minimum, s.maximum), hi = std::max(s.minimum, s.maximum);
        if (next < lo || next > hi) {
            if (s.style & UDS_WRAP)
                next = next > hi ? lo : hi;
            else
                next = std::clamp<long long>(next, lo, hi);
        }
        bool moved = next != s.position;
        s.position = static_cast<int>(next);
        return moved;
    });
}

// The high word carries the position cut to 16 bits; lParam is the control's handle.
void UpDown::sendScroll(HWND hwnd, WORD code) {
    auto [notify, position, horizontal] =
        Control::withState<State>(hwnd, std::tuple(HWND{}, 0, false), [](State& s) {
            return std::tuple(s.notify, s.position, (s.style & UDS_HORZ) != 0);
        });
    if (notify)
        SendMessageW(notify, horizontal ? WM_HSCROLL : WM_VSCROLL,
                     MAKELONG(code, static_cast<WORD>(position)), static_cast<LPARAM>(hwnd.value));
}

// The position is first refreshed from the buddy. iDelta is read back after the notification, so
// the parent may change the step, and any nonzero answer refuses it. SB_THUMBPOSITION goes out
// even when nothing moved. With minimum 10 and maximum 0, "up" gives a delta of -1.
void UpDown::step(HWND hwnd, bool up) {
    int position = currentPosition(hwnd).first;
    auto [notify, reversed] =
        Control::withState<State>(hwnd, std::pair(HWND{}, false), [](State& s) {
            return std::pair(s.notify, s.maximum < s.minimum);
        });
    // "Up" moves toward the maximum; with the maximum below the minimum that is a negative delta.
    int delta = (up ? 1 : -1) * (reversed ? -1 : 1);
    NMUPDOWN nm{};
    nm.hdr.hwndFrom = hwnd;
    nm.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(hwnd));
    nm.hdr.code = UDN_DELTAPOS;
    nm.iPos = position;
    nm.iDelta = delta;
    LRESULT refused =
        notify ? SendMessageW(notify, WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm)) : 0;
    if (!refused && offsetPosition(hwnd, nm.iDelta))
        showInBuddy(hwnd);
    sendScroll(hwnd, SB_THUMBPOSITION);
}

// The link is copied and the lock released before step or the original procedure runs. Up and down
// are consumed only while the control exists and is enabled. At WM_NCDESTROY the entry is erased,
// and the original procedure still gets the message.
LRESULT UpDown::buddyProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    BuddyLink link;
    {
        std::lock_guard lock(buddyLock());
        auto it = buddyLinks().find(hwnd.value);
        if (it == buddyLinks().end())
            return DefWindowProcW(hwnd, msg, wParam, lParam);
        link = it->second;
    }
    if (msg == WM_KEYDOWN && (wParam == VK_UP || wParam == VK_DOWN) && IsWindow(link.upDown) &&
        IsWindowEnabled(link.upDown)) {
        step(link.upDown, wParam == VK_UP);
        return 0;
    }
    if (msg == WM_NCDESTROY) {
        std::lock_guard lock(buddyLock());
        buddyLinks().erase(hwnd.value);
    }
    return CallWindowProcW(link.original, hwnd, msg, wParam, lParam);
}

// Only a link owned by upDown is removed, and the original procedure comes back only if buddyProc
// is still the buddy's procedure.
void UpDown::unlinkBuddy(HWND upDown, HWND buddy) {
    if (!buddy)
        return;
    WNDPROC original = nullptr;
    {
        std::lock_guard lock(buddyLock());
        auto it = buddyLinks().find(buddy.value);
        if (it == buddyLinks().end() || it->second.upDown != upDown)
            return;
        original = it->second.original;
        buddyLinks().erase(it);
    }
    if (reinterpret_cast<WNDPROC>(GetWindowLongPtrW(buddy, GWLP_WNDPROC)) == &buddyProc)
        SetWindowLongPtrW(buddy, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
}

// Relinking a buddy only changes the owner, so the saved procedure stays the one from before the
// first link; a buddy with no procedure is not linked.
void UpDown::linkBuddy(HWND upDown, HWND buddy) {
    std::lock_guard lock(buddyLock());
    auto it = buddyLinks().find(buddy.value);
    if (it != buddyLinks().end()) {
        it->second.upDown = upDown;
        return;
    }
    auto original = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(buddy, GWLP_WNDPROC));
    if (!original)
        return;
    buddyLinks()[buddy.value] = {upDown, original};
    SetWindowLongPtrW(buddy, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&buddyProc));
}

// Returns the previous buddy. A null or dead handle is still stored, but it gets no link, no
// alignment and no text.
HWND UpDown::setBuddy(HWND hwnd, HWND buddy) {
    auto [old, style] = Control::withState<State>(hwnd, std::pair(HWND{}, DWORD{0}), [&](State& s) {
        HWND previous = s.buddy;
        s.buddy = buddy;
        return std::pair(previous, s.style);
    });
    if (old != buddy)
        unlinkBuddy(hwnd, old);
    if (!buddy || !IsWindow(buddy))
        return old;
    if (style & UDS_ARROWKEYS)
        linkBuddy(hwnd, buddy);
    if (style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT))
        alignWithBuddy(hwnd, buddy, style);
    showInBuddy(hwnd);
    return old;
}

// Gives the centre of the up or down half, matching onLButtonDown's split: for rect 0,0,16,20
// vertical, up is (8,5) and down is (8,15).
POINT UpDown::tapPoint(const RECT& r, bool up, bool horizontal) {
    int w = r.right - r.left, h = r.bottom - r.top;
    if (horizontal)
        return {up ? r.left + w * 3 / 4 : r.left + w / 4, r.top + h / 2};
    return {r.left + w / 2, up ? r.top + h / 4 : r.top + h * 3 / 4};
}

} // namespace device

// The buddy is set first, so UDM_SETPOS writes its text, and the range before the position, so the
// position is clamped to it. nUpper goes in the low (maximum) word and nLower in the high word,
// each cut to 16 bits.
PLATFORM_API HWND CreateUpDownControl(DWORD dwStyle, int x, int y, int cx, int cy, HWND hParent,
                                      int nID, HINSTANCE hInst, HWND hBuddy, int nUpper, int nLower,
                                      int nPos) {
    HWND h = CreateWindowExW(0, UPDOWN_CLASSW, nullptr, dwStyle, x, y, cx, cy, hParent,
                             HMENU{static_cast<std::uint32_t>(nID)}, hInst, nullptr);
    if (!h)
        return h;
    if (hBuddy)
        SendMessageW(h, UDM_SETBUDDY, hBuddy.value, 0);
    SendMessageW(h, UDM_SETRANGE, 0,
                 MAKELONG(static_cast<WORD>(nUpper), static_cast<WORD>(nLower)));
    SendMessageW(h, UDM_SETPOS, 0, MAKELONG(static_cast<WORD>(nPos), 0));
    return h;
}
