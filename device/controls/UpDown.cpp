#include "device/controls/UpDown.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <unordered_map>

#include "device/core/Text.h"
#include "device/paint/AppearanceHash.h"
#include "device/paint/PaintContext.h"
#include "device/window/WindowSystem.h"
#include "platform/commctrl.h"

namespace device {

namespace {

class UpDownState : public WindowState {
public:
    int minimum = UpDown::kDefaultMinimum; // UDM_SETRANGE's lower end; may exceed the maximum
    int maximum = UpDown::kDefaultMaximum;
    int position = 0;
    int base = 10; // of the buddy's number: 10 or 16
    HWND buddy;    // the window the control steps, if any
    HWND notify;   // the parent at creation: receives UDN_DELTAPOS and the scroll messages
    DWORD style = 0;
    bool held = false; // the stylus went down on an arrow and has not lifted
};

// A buddy whose arrow keys the control takes over (UDS_ARROWKEYS): its procedure is replaced,
// and the original is kept here to pass everything else on.
struct BuddyLink {
    HWND upDown;
    WNDPROC original = nullptr;
};

std::mutex& buddyLock() {
    static std::mutex lock;
    return lock;
}

std::unordered_map<std::uint32_t, BuddyLink>& buddyLinks() {
    static std::unordered_map<std::uint32_t, BuddyLink> links;
    return links;
}

WindowSystem& windows() {
    return *WindowSystem::current();
}

template <class F> auto withState(HWND hwnd, F f) {
    WindowSystem& ws = windows();
    std::lock_guard lock(ws.lock());
    return f(ws.stateLocked<UpDownState>(hwnd));
}

bool inRange(const UpDownState& s, int v) {
    return v >= std::min(s.minimum, s.maximum) && v <= std::max(s.minimum, s.maximum);
}

int clampToRange(const UpDownState& s, int v) {
    return std::clamp(v, std::min(s.minimum, s.maximum), std::max(s.minimum, s.maximum));
}

bool isEdit(HWND hwnd) {
    WCHAR name[16] = {};
    GetClassNameW(hwnd, name, 16);
    return equalsIgnoringCase(view(name), u"Edit");
}

// The buddy's text as a number in the control's base; nullopt when it is not one.
std::optional<int> buddyNumber(HWND buddy, int base) {
    int length = GetWindowTextLengthW(buddy);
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
    if (base == 16 && digits.size() > 2 && digits[0] == '0' &&
        (digits[1] == 'x' || digits[1] == 'X'))
        digits.erase(0, 2);
    if (digits.empty())
        return std::nullopt;
    try {
        std::size_t used = 0;
        long v = std::stol(digits, &used, base);
        if (used != digits.size() || v < INT32_MIN || v > INT32_MAX)
            return std::nullopt;
        return static_cast<int>(v);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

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

// With UDS_SETBUDDYINT the position is the buddy's number whenever that is a number in range.
// Returns the position and whether the buddy's text was usable.
std::pair<int, bool> currentPosition(HWND hwnd) {
    auto [buddy, base, position, useBuddy] = withState(hwnd, [](UpDownState* s) {
        return s ? std::tuple(s->buddy, s->base, s->position, (s->style & UDS_SETBUDDYINT) != 0)
                 : std::tuple(HWND{}, 10, 0, false);
    });
    if (!useBuddy || !buddy)
        return {position, true};
    std::optional<int> n = buddyNumber(buddy, base);
    return withState(hwnd, [&](UpDownState* s) -> std::pair<int, bool> {
        if (!s)
            return {0, false};
        if (n && inRange(*s, *n))
            s->position = *n;
        return {s->position, n && inRange(*s, *n)};
    });
}

void showInBuddy(HWND hwnd) {
    auto [buddy, text] = withState(hwnd, [](UpDownState* s) {
        if (!s || !s->buddy || !(s->style & UDS_SETBUDDYINT))
            return std::pair(HWND{}, std::u16string{});
        return std::pair(s->buddy, numberText(s->position, s->base, !(s->style & UDS_NOTHOUSANDS)));
    });
    if (buddy)
        SetWindowTextW(buddy, text.c_str());
}

// Moves the position by delta within the range (wrapping with UDS_WRAP); true if it changed.
bool offsetPosition(HWND hwnd, int delta) {
    bool changed = withState(hwnd, [&](UpDownState* s) {
        if (!s)
            return false;
        long long next = static_cast<long long>(s->position) + delta;
        int lo = std::min(s->minimum, s->maximum), hi = std::max(s->minimum, s->maximum);
        if (next < lo || next > hi) {
            if (s->style & UDS_WRAP)
                next = next > hi ? lo : hi;
            else
                next = std::clamp<long long>(next, lo, hi);
        }
        bool moved = next != s->position;
        s->position = static_cast<int>(next);
        return moved;
    });
    windows().changed().notify_all();
    return changed;
}

void sendScroll(HWND hwnd, WORD code) {
    auto [notify, position, horizontal] = withState(hwnd, [](UpDownState* s) {
        return s ? std::tuple(s->notify, s->position, (s->style & UDS_HORZ) != 0)
                 : std::tuple(HWND{}, 0, false);
    });
    if (notify)
        SendMessageW(notify, horizontal ? WM_HSCROLL : WM_VSCROLL,
                     MAKELONG(code, static_cast<WORD>(position)), static_cast<LPARAM>(hwnd.value));
}

// One step of an arrow: ask the parent, move, tell the parent.
void step(HWND hwnd, bool up) {
    int position = currentPosition(hwnd).first;
    auto [notify, reversed] = withState(hwnd, [](UpDownState* s) {
        return s ? std::pair(s->notify, s->maximum < s->minimum) : std::pair(HWND{}, false);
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

LRESULT buddyProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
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

void unlinkBuddy(HWND upDown, HWND buddy) {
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

void linkBuddy(HWND upDown, HWND buddy) {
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

// UDS_ALIGNRIGHT / UDS_ALIGNLEFT: the control takes its width off the buddy's side and stands
// there at the buddy's height.
void alignWithBuddy(HWND hwnd, HWND buddy, DWORD style) {
    HWND parent = GetParent(hwnd);
    RECT b, me;
    if (!parent || !GetWindowRect(buddy, &b) || !GetWindowRect(hwnd, &me))
        return;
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

HWND setBuddy(HWND hwnd, HWND buddy) {
    auto [old, style] = withState(hwnd, [&](UpDownState* s) {
        if (!s)
            return std::pair(HWND{}, DWORD{0});
        HWND previous = s->buddy;
        s->buddy = buddy;
        return std::pair(previous, s->style);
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

LRESULT onCreate(HWND hwnd, const CREATESTRUCTW& cs) {
    withState(hwnd, [&](UpDownState* s) {
        if (s) {
            s->style = static_cast<DWORD>(cs.style);
            s->notify = cs.hwndParent;
        }
        return 0;
    });
    if (cs.style & UDS_AUTOBUDDY) {
        // The sibling made just before the control.
        if (HWND previous = GetWindow(hwnd, GW_HWNDPREV))
            setBuddy(hwnd, previous);
    }
    return 0;
}

LRESULT onButtonDown(HWND hwnd, LPARAM lParam) {
    RECT client;
    GetClientRect(hwnd, &client);
    auto x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
    bool horizontal = (static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)) & UDS_HORZ) != 0;
    bool up = horizontal ? x >= client.right / 2 : y < client.bottom / 2;
    HWND buddy = withState(hwnd, [](UpDownState* s) {
        if (s)
            s->held = true;
        return s ? s->buddy : HWND{};
    });
    if (buddy && isEdit(buddy))
        SetFocus(buddy);
    // The parent may answer the step with a modal box whose loop sees the stylus lift: the
    // capture is taken only after the step, and only while the stylus is still down.
    step(hwnd, up);
    if (withState(hwnd, [](UpDownState* s) { return s && s->held; }))
        SetCapture(hwnd);
    return 0;
}

LRESULT onButtonUp(HWND hwnd) {
    bool held = withState(hwnd, [](UpDownState* s) {
        bool was = s && s->held;
        if (s)
            s->held = false;
        return was;
    });
    if (!held)
        return 0;
    if (GetCapture() == hwnd)
        ReleaseCapture();
    sendScroll(hwnd, SB_ENDSCROLL);
    return 0;
}

LRESULT onKeyDown(HWND hwnd, WPARAM vk) {
    DWORD style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
    if (!(style & UDS_ARROWKEYS))
        return 0;
    if (vk == VK_UP || vk == VK_RIGHT)
        step(hwnd, true);
    else if (vk == VK_DOWN || vk == VK_LEFT)
        step(hwnd, false);
    return 0;
}

LRESULT setRange(HWND hwnd, int minimum, int maximum) {
    withState(hwnd, [&](UpDownState* s) {
        if (s) {
            s->minimum = minimum;
            s->maximum = maximum;
            s->position = clampToRange(*s, s->position);
        }
        return 0;
    });
    windows().changed().notify_all();
    return 0;
}

LRESULT setPosition(HWND hwnd, int position) {
    int old = withState(hwnd, [&](UpDownState* s) {
        if (!s)
            return 0;
        int previous = s->position;
        s->position = clampToRange(*s, position);
        return previous;
    });
    windows().changed().notify_all();
    showInBuddy(hwnd);
    return old;
}

} // namespace

void UpDown::registerClass(WindowSystem& windows) {
    windows.registerSystemClass(kClassName, proc);
}

POINT UpDown::tapPoint(const RECT& r, bool up, bool horizontal) {
    int w = r.right - r.left, h = r.bottom - r.top;
    if (horizontal)
        return {up ? r.left + w * 3 / 4 : r.left + w / 4, r.top + h / 2};
    return {r.left + w / 2, up ? r.top + h / 4 : r.top + h * 3 / 4};
}

LRESULT UpDown::proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_NCCREATE:
        windows().setState(hwnd, std::make_unique<UpDownState>());
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    case WM_CREATE:
        return onCreate(hwnd, *reinterpret_cast<CREATESTRUCTW*>(lParam));
    case WM_DESTROY:
        unlinkBuddy(hwnd, withState(hwnd, [](UpDownState* s) { return s ? s->buddy : HWND{}; }));
        return 0;
    case WM_GETDLGCODE:
        return (GetWindowLongW(hwnd, GWL_STYLE) & UDS_ARROWKEYS) ? DLGC_WANTARROWS : 0;
    case WM_LBUTTONDOWN:
        return onButtonDown(hwnd, lParam);
    case WM_LBUTTONUP:
        return onButtonUp(hwnd);
    case WM_KEYDOWN:
        return onKeyDown(hwnd, wParam);
    case WM_STYLECHANGED:
        withState(hwnd, [&](UpDownState* s) {
            if (s)
                s->style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
            return 0;
        });
        return 0;
    case UDM_SETRANGE:
        // LOWORD: the maximum, HIWORD: the minimum, each a signed 16-bit number.
        return setRange(hwnd, static_cast<short>(HIWORD(lParam)),
                        static_cast<short>(LOWORD(lParam)));
    case UDM_GETRANGE:
        return withState(hwnd, [](UpDownState* s) -> LRESULT {
            return s ? MAKELONG(static_cast<WORD>(s->maximum), static_cast<WORD>(s->minimum)) : 0;
        });
    case UDM_SETRANGE32:
        return setRange(hwnd, static_cast<int>(wParam), static_cast<int>(lParam));
    case UDM_GETRANGE32:
        withState(hwnd, [&](UpDownState* s) {
            if (s && wParam)
                *reinterpret_cast<int*>(wParam) = s->minimum;
            if (s && lParam)
                *reinterpret_cast<int*>(lParam) = s->maximum;
            return 0;
        });
        return 0;
    case UDM_SETPOS:
        return setPosition(hwnd, static_cast<short>(LOWORD(lParam)));
    case UDM_SETPOS32:
        return setPosition(hwnd, static_cast<int>(lParam));
    case UDM_GETPOS: {
        auto [position, valid] = currentPosition(hwnd);
        return MAKELONG(static_cast<WORD>(position), valid ? 0 : 1);
    }
    case UDM_GETPOS32: {
        auto [position, valid] = currentPosition(hwnd);
        if (lParam)
            *reinterpret_cast<BOOL*>(lParam) = valid ? FALSE : TRUE;
        return position;
    }
    case UDM_SETBUDDY:
        return static_cast<LRESULT>(setBuddy(hwnd, HWND{static_cast<std::uint32_t>(wParam)}).value);
    case UDM_GETBUDDY:
        return withState(hwnd, [](UpDownState* s) -> LRESULT {
            return s ? static_cast<LRESULT>(s->buddy.value) : 0;
        });
    case UDM_SETBASE: {
        if (wParam != 10 && wParam != 16)
            return 0;
        int old = withState(hwnd, [&](UpDownState* s) {
            int previous = s ? s->base : 0;
            if (s)
                s->base = static_cast<int>(wParam);
            return previous;
        });
        showInBuddy(hwnd);
        return old;
    }
    case UDM_GETBASE:
        return withState(hwnd, [](UpDownState* s) -> LRESULT { return s ? s->base : 10; });
    case UDM_SETACCEL:
        return FALSE; // the stylus steps once per tap: no acceleration
    case UDM_GETACCEL:
        return 0;
    default:
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

void UpDown::paint(PaintContext& c) {
    bool horizontal = (c.window().style & UDS_HORZ) != 0;
    RECT all = c.bounds();
    RECT first = all, second = all;
    if (horizontal)
        first.right = second.left = all.left + c.width() / 2;
    else
        first.bottom = second.top = all.top + c.height() / 2;
    Color arrow = c.enabled() ? Theme::kText : Theme::kGrayText;
    c.button(first, false, c.scale());
    c.button(second, false, c.scale());
    // Up is the upper half; horizontally, the right half.
    c.arrow(first, horizontal ? Arrow::Left : Arrow::Up, arrow);
    c.arrow(second, horizontal ? Arrow::Right : Arrow::Down, arrow);
}

} // namespace device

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
