/*
 * Window procedure for statics. At creation, an icon or bitmap style turns the window text into a
 * resource name or ordinal, which goes into the window's state, and the text is then cleared. STM_
 * messages swap a stored image handle. A tap sends STN_CLICKED only for SS_NOTIFY. lines() splits
 * the text for painting.
 */
#include "device/controls/Static.h"

#include "device/controls/Control.h"
#include "device/window/WindowSystem.h"

namespace device {

bool Static::isImage(DWORD style) {
    DWORD type = style & SS_TYPEMASK;
    return type == SS_ICON || type == SS_BITMAP;
}

// Splits at '\n' and drops one trailing '\r' per line. An empty text gives one empty line, and a
// text ending in '\n' gives a final empty line. Image styles give no lines.
std::vector<MnemonicText> Static::lines(std::u16string_view raw, DWORD style) {
    std::vector<MnemonicText> out;
    if (isImage(style))
        return out;
    bool noPrefix = (style & SS_NOPREFIX) != 0;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = raw.find(u'\n', start);
        std::u16string_view line = raw.substr(start, end == raw.npos ? raw.npos : end - start);
        if (!line.empty() && line.back() == u'\r')
            line.remove_suffix(1);
        out.push_back(MnemonicText::parse(line, noPrefix));
        if (end == raw.npos)
            break;
        start = end + 1;
    }
    return out;
}

LRESULT Static::proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_NCCREATE:
        return onCreate(hwnd, wParam, lParam);
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case STM_SETICON:
    case STM_SETIMAGE:
        // STM_SETICON carries the handle in wParam and STM_SETIMAGE carries it in lParam. Either
        // way it is kept as 32 bits.
        return onSetImage(hwnd, static_cast<std::uint32_t>(msg == STM_SETICON ? wParam : lParam));
    case STM_GETICON:
    case STM_GETIMAGE:
        return onGetImage(hwnd);
    case WM_LBUTTONDOWN:
        return onTap(hwnd);
    default:
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

LRESULT Static::onCreate(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    auto state = std::make_unique<State>();
    auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    // A name that starts with 0xFFFF is the ordinal form, with the number in the following
    // character.
    if (cs && isImage(static_cast<DWORD>(cs->style)) && cs->lpszName) {
        // The window text names the icon or bitmap in the program's resources; it is not text.
        if (cs->lpszName[0] == 0xFFFF)
            state->imageOrdinal = static_cast<WORD>(cs->lpszName[1]);
        else
            state->imageName = cs->lpszName;
    }
    Control::windows().setState(hwnd, std::move(state));
    // DefWindowProcW stores the window text, so clearing it for image styles must come after this
    // call.
    LRESULT r = DefWindowProcW(hwnd, WM_NCCREATE, wParam, lParam);
    if (cs && isImage(static_cast<DWORD>(cs->style))) {
        WindowSystem& ws = Control::windows();
        std::lock_guard lock(ws.lock());
        if (Window* w = ws.windowLocked(hwnd))
            w->text.clear();
    }
    return r;
}

// Returns the previous handle, or 0 when the window has no static state.
LRESULT Static::onSetImage(HWND hwnd, std::uint32_t image) {
    std::uint32_t old = 0;
    WindowSystem& ws = Control::windows();
    std::lock_guard lock(ws.lock());
    if (auto* s = ws.stateLocked<State>(hwnd)) {
        old = s->image;
        s->image = image;
    }
    return LRESULT(old);
}

LRESULT Static::onGetImage(HWND hwnd) {
    WindowSystem& ws = Control::windows();
    std::lock_guard lock(ws.lock());
    auto* s = ws.stateLocked<State>(hwnd);
    return s ? LRESULT(s->image) : 0;
}

// Returns 0 whether or not the parent was told.
LRESULT Static::onTap(HWND hwnd) {
    if (Control::style(hwnd) & SS_NOTIFY)
        Control::notify(hwnd, STN_CLICKED);
    return 0;
}

} // namespace device
