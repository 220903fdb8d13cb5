#pragma once

// What every standard control does alike: telling its parent, reading its own style, and the
// metrics of the dialog font that lays out its items.

#include <mutex>
#include <type_traits>

#include "device/window/WindowSystem.h"
#include "platform/window.h"

namespace device {

class Control {
    // What f gives back: f takes the record, and the window system when it reads other records.
    template <class S, class F> struct Result {
        static auto of() {
            if constexpr (std::is_invocable_v<F, S&, WindowSystem&>)
                return std::type_identity<std::invoke_result_t<F, S&, WindowSystem&>>{};
            else
                return std::type_identity<std::invoke_result_t<F, S&>>{};
        }
        using type = typename decltype(of())::type;
    };

public:
    static WindowSystem& windows();

    // Runs f on hwnd's control record of type S with the window system's lock held, and wakes
    // whoever waits for a change (automation); fallback when the window is gone or has no such
    // record. f takes (S&), or (S&, WindowSystem&). Send nothing and call no window procedure
    // inside f: notifications go out after it, unlocked.
    template <class S, class F, class R = typename Result<S, F>::type>
    static R withState(HWND hwnd, std::type_identity_t<R> fallback, F f) {
        WindowSystem& ws = windows();
        std::lock_guard lock(ws.lock());
        S* s = ws.stateLocked<S>(hwnd);
        if (!s)
            return fallback;
        struct Notify {
            WindowSystem& ws;
            ~Notify() { ws.changed().notify_all(); }
        } notify{ws};
        if constexpr (std::is_invocable_v<F, S&, WindowSystem&>)
            return f(*s, ws);
        else
            return f(*s);
    }
    // The same for an f that gives nothing back.
    template <class S, class F> static void withState(HWND hwnd, F f) {
        withState<S>(hwnd, false, [&](S& s, WindowSystem& ws) {
            if constexpr (std::is_invocable_v<F, S&, WindowSystem&>)
                f(s, ws);
            else
                f(s);
            return true;
        });
    }

    static DWORD style(HWND hwnd);
    static int id(HWND hwnd);
    // WM_COMMAND (id, code) to the parent, sent; nothing for a window without one.
    static void notify(HWND hwnd, WORD code);
    // Height of one line of the dialog font in the owner's pixels: 13 at 96 DPI, scaled with the
    // logical DPI (list box items, combo box entries).
    static int lineHeight(HWND hwnd);
    // Average character width of the dialog font in the owner's pixels (6 at 96 DPI).
    static int charWidth(HWND hwnd);
    // Width of a scroll bar or of a combo box's arrow button in the owner's pixels.
    static int arrowWidth(HWND hwnd);
    // The client rectangle in the owner's pixels.
    static RECT clientRect(HWND hwnd);
    static bool contains(const RECT& r, int x, int y) {
        return x >= r.left && y >= r.top && x < r.right && y < r.bottom;
    }
    // Signed client coordinates of a mouse message.
    static int pointX(LPARAM lParam) { return static_cast<short>(LOWORD(lParam)); }
    static int pointY(LPARAM lParam) { return static_cast<short>(HIWORD(lParam)); }
};

} // namespace device
