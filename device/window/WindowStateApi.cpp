// The window calls: links, Z order and enumeration, state, activation and focus, text, window
// longs.

#include <algorithm>
#include <cstring>
#include <optional>

#include "device/core/Text.h"
#include "device/system/Device.h"
#include "device/window/ApiSupport.h"
#include "device/window/WindowClass.h"
#include "device/window/WindowSystem.h"
#include "platform/errors.h"
#include "platform/window.h"

using device::Window;
using device::WindowSystem;

namespace {

// Every call below starts here and returns an empty or FALSE result when no window system is
// available to the caller.
WindowSystem* windows() {
    return device::windowsForCall();
}

// Tells an atom passed in place of a class name from a string pointer: a value whose bits above
// the low 16 are all zero is the atom itself. A value of 0x0005 sets atom 5 and returns true; any
// value at or above 0x10000 is read as a string.
bool classAtom(LPCWSTR name, ATOM& atom) {
    auto v = reinterpret_cast<std::uintptr_t>(name);
    if ((v >> 16) == 0) {
        atom = static_cast<ATOM>(v);
        return true;
    }
    return false;
}

} // namespace

// Links come from the window's own record or from its sibling list, which is the parent's children
// for a child and the top-level list otherwise. GW_HWNDFIRST and GW_HWNDLAST take the list's ends;
// GW_HWNDNEXT and GW_HWNDPREV step one place and give the empty handle past either end.
PLATFORM_API HWND GetWindow(HWND hWnd, UINT uCmd) {
    WindowSystem* ws = windows();
    device::testStall(device::Device::current(), "GetWindow");
    if (!ws)
        return {};
    std::lock_guard lock(ws->lock());
    Window* w = ws->windowLocked(hWnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return {};
    }
    const std::vector<HWND>* siblings = &ws->topLevelLocked();
    if (w->parent)
        siblings = &ws->windowLocked(w->parent)->children;
    // Position of hWnd among its siblings; only the next and previous cases use it, and both treat
    // not-found as having no neighbour.
    auto at = std::find(siblings->begin(), siblings->end(), hWnd);
    switch (uCmd) {
    case GW_CHILD:
        return w->children.empty() ? HWND{} : w->children.front();
    case GW_OWNER:
        return w->owner;
    case GW_HWNDFIRST:
        return siblings->empty() ? HWND{} : siblings->front();
    case GW_HWNDLAST:
        return siblings->empty() ? HWND{} : siblings->back();
    case GW_HWNDNEXT:
        return at == siblings->end() || at + 1 == siblings->end() ? HWND{} : *(at + 1);
    case GW_HWNDPREV:
        return at == siblings->begin() || at == siblings->end() ? HWND{} : *(at - 1);
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return {};
    }
}

PLATFORM_API HWND GetParent(HWND hWnd) {
    WindowSystem* ws = windows();
    if (!ws)
        return {};
    std::lock_guard lock(ws->lock());
    Window* w = ws->windowLocked(hWnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return {};
    }
    // A child's parent; a pop-up's owner.
    return w->parent ? w->parent : w->owner;
}

// No desktop window record exists here, so the desktop is always the empty handle.
PLATFORM_API HWND GetDesktopWindow() {
    return {};
}

PLATFORM_API BOOL IsWindow(HWND hWnd) {
    WindowSystem* ws = windows();
    device::testStall(device::Device::current(), "IsWindow");
    if (!ws)
        return FALSE;
    std::lock_guard lock(ws->lock());
    // Passing false leaves out windows being destroyed, so a window mid-teardown already counts as
    // gone.
    return ws->windowLocked(hWnd, false) ? TRUE : FALSE;
}

PLATFORM_API BOOL IsChild(HWND hWndParent, HWND hWnd) {
    WindowSystem* ws = windows();
    if (!ws)
        return FALSE;
    std::lock_guard lock(ws->lock());
    // True for a descendant at any depth, not just a direct child; a window is not its own child.
    return ws->isDescendantLocked(hWndParent, hWnd) ? TRUE : FALSE;
}

// For example, a visible button inside a hidden dialog reports FALSE.
PLATFORM_API BOOL IsWindowVisible(HWND hWnd) {
    WindowSystem* ws = windows();
    if (!ws)
        return FALSE;
    std::lock_guard lock(ws->lock());
    // Visible only when every ancestor is visible too.
    for (Window* w = ws->windowLocked(hWnd); w;
         w = w->parent ? ws->windowLocked(w->parent) : nullptr) {
        if (!(w->style & WS_VISIBLE))
            return FALSE;
        if (!w->parent)
            return TRUE;
    }
    // Reached only when the chain breaks, that is when the handle or some ancestor has no record.
    return FALSE;
}

PLATFORM_API BOOL IsWindowEnabled(HWND hWnd) {
    WindowSystem* ws = windows();
    if (!ws)
        return FALSE;
    std::lock_guard lock(ws->lock());
    Window* w = ws->windowLocked(hWnd);
    return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

PLATFORM_API BOOL EnableWindow(HWND hWnd, BOOL bEnable) {
    WindowSystem* ws = windows();
    if (!ws)
        return FALSE;
    return ws->enableWindow(hWnd, bEnable != FALSE) ? TRUE : FALSE;
}

PLATFORM_API HWND GetForegroundWindow() {
    WindowSystem* ws = windows();
    device::testStall(device::Device::current(), "GetForegroundWindow");
    return ws ? ws->foreground() : HWND{};
}

PLATFORM_API BOOL SetForegroundWindow(HWND hWnd) {
    WindowSystem* ws = windows();
    return ws && ws->setForeground(hWnd) ? TRUE : FALSE;
}

PLATFORM_API HWND GetActiveWindow() {
    WindowSystem* ws = windows();
    if (!ws)
        return {};
    std::lock_guard lock(ws->lock());
    // Activation is kept in each thread's queue, so each thread sees its own active window; a
    // caller with no queue gets the empty handle.
    device::ThreadQueue* q = ws->callerQueueLocked();
    return q ? q->active : HWND{};
}

PLATFORM_API HWND SetActiveWindow(HWND hWnd) {
    WindowSystem* ws = windows();
    return ws ? ws->setActive(hWnd) : HWND{};
}

PLATFORM_API HWND SetFocus(HWND hWnd) {
    WindowSystem* ws = windows();
    if (!ws)
        return {};
    // The flag separates failure from success with no previous focus, since both leave old empty;
    // only failure sets the last error.
    bool failed = false;
    HWND old = ws->setFocus(hWnd, failed);
    if (failed) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return {};
    }
    return old;
}

PLATFORM_API HWND GetFocus() {
    WindowSystem* ws = windows();
    return ws ? ws->focus() : HWND{};
}

PLATFORM_API HWND SetCapture(HWND hWnd) {
    WindowSystem* ws = windows();
    if (!ws)
        return {};
    std::lock_guard lock(ws->lock());
    device::ThreadQueue* q = ws->callerQueueLocked();
    // Capture is granted only to a live window of the calling thread and stored in that thread's
    // queue; the previous capture is returned so the caller can restore it.
    Window* w = ws->windowLocked(hWnd, false);
    if (!w || w->threadId != q->threadId)
        return {};
    HWND old = q->capture;
    q->capture = hWnd;
    return old;
}

PLATFORM_API BOOL ReleaseCapture() {
    WindowSystem* ws = windows();
    if (!ws)
        return FALSE;
    std::lock_guard lock(ws->lock());
    ws->callerQueueLocked()->capture = {};
    return TRUE;
}

PLATFORM_API HWND GetCapture() {
    WindowSystem* ws = windows();
    if (!ws)
        return {};
    std::lock_guard lock(ws->lock());
    return ws->callerQueueLocked()->capture;
}

PLATFORM_API HWND FindWindowW(LPCWSTR lpClassName, LPCWSTR lpWindowName) {
    WindowSystem* ws = windows();
    if (!ws)
        return {};
    std::lock_guard lock(ws->lock());
    ATOM atom = 0;
    // A null class name matches any class; an atom compares against the class atom, a string
    // against the class name ignoring case.
    bool byAtom = lpClassName && classAtom(lpClassName, atom);
    for (HWND h : ws->topLevelLocked()) {
        Window* w = ws->windowLocked(h, false);
        if (!w)
            continue;
        if (lpClassName &&
            (byAtom ? w->windowClass->atom != atom
                    : !device::equalsIgnoringCase(w->windowClass->name, device::view(lpClassName))))
            continue;
        // A given title must match exactly, case included. Only top-level windows are searched,
        // and the first match in list order is returned.
        if (lpWindowName && w->text != device::view(lpWindowName))
            continue;
        return h;
    }
    return {};
}

PLATFORM_API BOOL EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam) {
    WindowSystem* ws = windows();
    device::testStall(device::Device::current(), "EnumWindows");
    if (!ws || !lpEnumFunc)
        return FALSE;
    std::vector<HWND> list;
    {
        std::lock_guard lock(ws->lock());
        // Copying under the lock gives a fixed snapshot of the top-level list to walk.
        list = ws->topLevelLocked();
    }
    // The callback may create or destroy windows: it runs on a copy, without the lock, and
    // windows that went meanwhile are skipped.
    for (HWND h : list) {
        {
            std::lock_guard lock(ws->lock());
            if (!ws->windowLocked(h, false))
                continue;
        }
        // A callback returning FALSE stops the walk, and EnumWindows then returns FALSE as well.
        if (!lpEnumFunc(h, lParam))
            return FALSE;
    }
    return TRUE;
}

PLATFORM_API DWORD GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId) {
    WindowSystem* ws = windows();
    if (!ws)
        return 0;
    std::lock_guard lock(ws->lock());
    Window* w = ws->windowLocked(hWnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // The process id is optional output; the thread id is the return value, with 0 on failure.
    if (lpdwProcessId)
        *lpdwProcessId = w->processId;
    return w->threadId;
}

PLATFORM_API BOOL SetWindowTextW(HWND hWnd, LPCWSTR lpString) {
    WindowSystem* ws = windows();
    if (!ws)
        return FALSE;
    // A null string sets the text to empty rather than failing.
    if (!ws->setWindowText(hWnd, lpString ? device::view(lpString) : u"")) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return TRUE;
}

PLATFORM_API int GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount) {
    WindowSystem* ws = windows();
    // With no room even for the terminator, the buffer is left untouched.
    if (!ws || !lpString || nMaxCount <= 0)
        return 0;
    {
        std::lock_guard lock(ws->lock());
        if (!ws->windowLocked(hWnd)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            lpString[0] = 0;
            return 0;
        }
    }
    // The text is fetched as a copy after the lock has been released.
    std::u16string text = ws->windowText(hWnd);
    // At most nMaxCount - 1 units are copied, leaving room for the terminator: for "Hello" with
    // nMaxCount 4, n is 3, the buffer holds "Hel" and 3 is returned.
    std::size_t n = std::min<std::size_t>(text.size(), nMaxCount - 1);
    std::copy_n(text.data(), n, lpString);
    lpString[n] = 0;
    return static_cast<int>(n);
}

PLATFORM_API int GetWindowTextLengthW(HWND hWnd) {
    WindowSystem* ws = windows();
    if (!ws)
        return 0;
    // Length in UTF-16 units, not counting the terminator.
    return static_cast<int>(ws->windowText(hWnd).size());
}

namespace {

// Reads or writes a window long; nullopt (with the last error set) for a bad handle or index.
std::optional<LONG_PTR> windowLong(HWND hWnd, int index, std::optional<LONG_PTR> set,
                                   std::size_t width) {
    // An empty set means a read. width is sizeof(LONG) for the 32-bit calls and sizeof(LONG_PTR)
    // for the pointer ones, and decides both which indexes are allowed and how many extra bytes
    // move.
    WindowSystem* ws = windows();
    if (!ws)
        return std::nullopt;
    std::unique_lock lock(ws->lock());
    Window* w = ws->windowLocked(hWnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return std::nullopt;
    }
    // Read-then-write for any field whose type converts both ways with LONG_PTR: the old value is
    // widened for the return and the new one converted to the field's own type.
    auto swap = [&](auto& field) -> LONG_PTR {
        LONG_PTR old = static_cast<LONG_PTR>(field);
        if (set)
            field = static_cast<std::remove_reference_t<decltype(field)>>(*set);
        return old;
    };
    switch (index) {
    case GWL_STYLE: {
        // Styles are read back through LONG, so a style with its top bit set comes back negative
        // even from the pointer-width call.
        LONG_PTR old = static_cast<LONG>(w->style);
        if (set)
            w->style = static_cast<DWORD>(*set);
        return old;
    }
    case GWL_EXSTYLE: {
        LONG_PTR old = static_cast<LONG>(w->exStyle);
        if (set)
            w->exStyle = static_cast<DWORD>(*set);
        return old;
    }
    case GWLP_USERDATA:
        return swap(w->userData);
    case GWLP_ID: {
        LONG_PTR old = w->id;
        if (set)
            w->id = static_cast<UINT>(*set);
        return old;
    }
    // The instance and the parent-or-owner slots are read-only here: a set is ignored and the
    // current value is returned.
    case GWLP_HINSTANCE:
        return w->instance.value;
    case GWLP_HWNDPARENT:
        return (w->parent ? w->parent : w->owner).value;
    case GWLP_WNDPROC: {
        // A procedure pointer may not fit in a LONG, so only the pointer-width calls reach it; the
        // 32-bit calls get ERROR_INVALID_INDEX.
        if (width < sizeof(LONG_PTR)) {
            SetLastError(ERROR_INVALID_INDEX);
            return std::nullopt;
        }
        auto old = reinterpret_cast<LONG_PTR>(w->proc);
        if (set)
            w->proc = reinterpret_cast<WNDPROC>(*set);
        return old;
    }
    default:
        break;
    }
    // Any other negative index is an unknown slot; non-negative ones address dialog slots or extra
    // bytes.
    if (index < 0) {
        SetLastError(ERROR_INVALID_INDEX);
        return std::nullopt;
    }
    // For a dialog, the first DLGWINDOWEXTRA bytes of index space belong to its dialog record
    // rather than to extra, and of these only DWLP_MSGRESULT is reachable from the 32-bit calls.
    if (w->dialog && index < DLGWINDOWEXTRA) {
        if (width < sizeof(LONG_PTR) && index != DWLP_MSGRESULT) {
            SetLastError(ERROR_INVALID_INDEX);
            return std::nullopt;
        }
        switch (index) {
        case DWLP_MSGRESULT:
            return swap(w->dialog->msgResult);
        case DWLP_USER:
            return swap(w->dialog->user);
        case DWLP_DLGPROC: {
            auto old = reinterpret_cast<LONG_PTR>(w->dialog->proc);
            if (set)
                w->dialog->proc = reinterpret_cast<DLGPROC>(*set);
            return old;
        }
        default:
            SetLastError(ERROR_INVALID_INDEX);
            return std::nullopt;
        }
    }
    // Past the dialog slots, the index is a byte offset into the extra bytes, shifted down by
    // DLGWINDOWEXTRA for a dialog so that its extra starts at zero.
    std::size_t offset = static_cast<std::size_t>(index);
    if (w->dialog)
        offset -= DLGWINDOWEXTRA;
    // The whole value must fit: with 8 extra bytes, a 32-bit access at index 4 passes (4 + 4 = 8)
    // but index 5 fails, and a pointer-width access at index 4 fails when LONG_PTR is 8 bytes.
    if (offset + width > w->extra.size()) {
        SetLastError(ERROR_INVALID_INDEX);
        return std::nullopt;
    }
    LONG_PTR old = 0;
    // memcpy reads and writes at any byte offset without needing alignment; this branch
    // sign-extends the old 32-bit value into LONG_PTR.
    if (width == sizeof(LONG)) {
        LONG v;
        std::memcpy(&v, w->extra.data() + offset, sizeof v);
        old = v;
        if (set) {
            v = static_cast<LONG>(*set);
            std::memcpy(w->extra.data() + offset, &v, sizeof v);
        }
    } else {
        std::memcpy(&old, w->extra.data() + offset, sizeof old);
        if (set)
            std::memcpy(w->extra.data() + offset, &*set, sizeof old);
    }
    return old;
}

} // namespace

PLATFORM_API LONG GetWindowLongW(HWND hWnd, int nIndex) {
    // Any failure comes back as 0, which is also a valid stored value.
    return static_cast<LONG>(windowLong(hWnd, nIndex, std::nullopt, sizeof(LONG)).value_or(0));
}

PLATFORM_API LONG SetWindowLongW(HWND hWnd, int nIndex, LONG dwNewLong) {
    // The old value comes back truncated to LONG.
    return static_cast<LONG>(windowLong(hWnd, nIndex, dwNewLong, sizeof(LONG)).value_or(0));
}

PLATFORM_API LONG_PTR GetWindowLongPtrW(HWND hWnd, int nIndex) {
    return windowLong(hWnd, nIndex, std::nullopt, sizeof(LONG_PTR)).value_or(0);
}

PLATFORM_API LONG_PTR SetWindowLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong) {
    return windowLong(hWnd, nIndex, dwNewLong, sizeof(LONG_PTR)).value_or(0);
}
