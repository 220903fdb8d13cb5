// Creating, destroying, moving, showing and enabling windows, and their text.

#include <algorithm>

#include "device/core/Text.h"
#include "device/window/WindowSystem.h"
#include "platform/errors.h"
#include "platform/kernel.h"

namespace device {

// Registers the window under the lock first, then releases the lock before sending WM_NCCREATE and
// WM_CREATE, so the window procedure can call back into the window system. Only after both
// messages succeed is the window marked created and sent its first WM_SIZE and WM_MOVE. Any
// failure sets the error through the reference and returns an empty handle.
HWND WindowSystem::createWindow(CreateParams& params, DWORD& error) {
    std::unique_lock lock(m_lock);
    std::uint32_t pid = currentProcessId();
    ThreadQueue* q = callerQueueLocked();
    // The caller's process id goes with the lookup, since a program class is only visible to the
    // process that registered it, while system classes are shared by every process.
    auto cls = params.classAtom ? findClassLocked(params.classAtom, pid)
                                : findClassLocked(params.className, pid);
    if (!cls) {
        error = ERROR_CANNOT_FIND_WND_CLASS;
        return {};
    }
    HWND parent, owner;
    if (params.parent) {
        if (!windowLocked(params.parent, false)) {
            error = ERROR_INVALID_WINDOW_HANDLE;
            return {};
        }
        // With WS_CHILD the given window becomes the parent. Otherwise the root of the given
        // window, found through rootLocked, becomes the owner, and the window is created
        // top-level.
        if (params.style & WS_CHILD)
            parent = params.parent;
        else
            owner = rootLocked(params.parent);
    } else if (params.style & WS_CHILD) {
        // A WS_CHILD window must have a parent, so one without a parent is refused.
        error = ERROR_TLW_WITH_WSCHILD;
        return {};
    }

    // Callers give coordinates in logical units, and the window stores them multiplied by the
    // creating thread's scale. For example, with s = 2, x = 10, y = 5, width = 100 and height =
    // 50, the stored rect is {20, 10, 220, 110}.
    int s = q->scale;
    auto w = std::make_unique<Window>();
    HWND hwnd{m_nextHandle};
    // The counter moves on by 4 for each window, so each new window gets a handle value no earlier
    // window had.
    m_nextHandle += 4;
    w->handle = hwnd;
    w->windowClass = cls;
    // WS_VISIBLE is kept out of the stored style so that showWindow, called at the end, sees a
    // change and sends WM_SHOWWINDOW, WM_WINDOWPOSCHANGED and the activation.
    w->style = params.style & ~WS_VISIBLE;
    w->exStyle = params.exStyle;
    w->instance = params.instance;
    w->parent = parent;
    w->owner = owner;
    w->proc = cls->proc;
    // The per-window extra storage is sized from the class's windowExtra and filled with zeros.
    w->extra.assign(static_cast<std::size_t>(cls->windowExtra), 0);
    w->threadId = currentThreadId();
    w->processId = pid;
    w->scale = s;
    w->dialog = std::move(params.dialog);
    if (parent)
        w->id = params.menu.value;
    int x = params.x == CW_USEDEFAULT ? 0 : params.x;
    int y = params.x == CW_USEDEFAULT ? 0 : params.y;
    int width = params.width == CW_USEDEFAULT ? kPanelWidth / s : params.width;
    int height = params.width == CW_USEDEFAULT ? kPanelHeight / s : params.height;
    // A negative width or height is clamped to 0, so the rect is never inverted.
    w->rect = {x * s, y * s, (x + std::max(width, 0)) * s, (y + std::max(height, 0)) * s};
    // A child is appended to its parent's list. A new top-level window goes to the front of
    // m_topLevel, which sendPosChanged treats as the top of the Z order.
    if (parent)
        windowLocked(parent)->children.push_back(hwnd);
    else
        m_topLevel.insert(m_topLevel.begin(), hwnd);
    m_windows.emplace(hwnd.value, std::move(w));
    // The queue's window count makes this thread count in idleLocked and in getMessage's idle
    // check.
    ++q->windowCount;
    // The class name is copied while the lock is still held, because cs.lpszClass points into it
    // during the sends that run without the lock.
    std::u16string className = cls->name;
    lock.unlock();

    // The create structure carries the caller's unscaled coordinates and the full style,
    // WS_VISIBLE included, not the stored device-unit rect.
    CREATESTRUCTW cs{};
    cs.lpCreateParams = params.param;
    cs.hInstance = params.instance;
    cs.hMenu = params.menu;
    cs.hwndParent = params.parent;
    cs.x = x;
    cs.y = y;
    cs.cx = width;
    cs.cy = height;
    cs.style = static_cast<LONG>(params.style);
    cs.lpszName = params.windowName;
    cs.lpszClass = className.c_str();
    cs.dwExStyle = params.exStyle;

    // WM_NCCREATE returning 0, or WM_CREATE returning -1, aborts creation. The half-made window
    // then goes through destroyWindow, so it still receives WM_DESTROY and WM_NCDESTROY.
    bool ok = sendMessage(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) != 0;
    if (ok)
        ok = sendMessage(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) != -1;
    if (!ok) {
        DWORD ignored;
        destroyWindow(hwnd, ignored);
        error = ERROR_INVALID_PARAMETER;
        return {};
    }
    RECT client;
    {
        std::lock_guard relock(m_lock);
        // The procedure may already have destroyed the window during WM_CREATE; in that case no
        // handle is returned.
        Window* made = windowLocked(hwnd, false);
        if (!made) {
            error = ERROR_INVALID_WINDOW_HANDLE;
            return {};
        }
        // The created flag gates setRect and sendPosChanged. Before it is set, moves made during
        // creation only change the rect, without sending messages.
        made->created = true;
        RECT insets = clientInsetsLocked(*made);
        // The insets' right and bottom are offsets from the window's left and top, not from its
        // right and bottom edges. For example, rect {20, 10, 220, 110} with insets {0, 30, 200,
        // 100} gives client {20, 40, 220, 110}.
        client = {made->rect.left + insets.left, made->rect.top + insets.top,
                  made->rect.left + insets.right, made->rect.top + insets.bottom};
    }
    // Sizes go out in logical units, each cut to 16 bits. A client 200 device units wide at s = 2
    // reports a width of 100.
    sendMessage(hwnd, WM_SIZE, SIZE_RESTORED,
                static_cast<LPARAM>(MAKELONG(WORD((client.right - client.left) / s),
                                             WORD((client.bottom - client.top) / s))));
    sendMessage(hwnd, WM_MOVE, 0,
                static_cast<LPARAM>(MAKELONG(WORD(client.left / s), WORD(client.top / s))));
    // Showing waits until WM_CREATE has run, so the procedure has been set up before its first
    // WM_SHOWWINDOW.
    if (params.style & WS_VISIBLE)
        showWindow(hwnd, SW_SHOW);
    return hwnd;
}

void WindowSystem::destroyTree(HWND hwnd) {
    // WM_DESTROY reaches a window before its children. The child list is copied under the lock,
    // and the lock is released before each send, because procedures run unlocked and may change
    // the tree.
    sendMessage(hwnd, WM_DESTROY, 0, 0);
    std::vector<HWND> children;
    {
        std::lock_guard lock(m_lock);
        if (Window* w = windowLocked(hwnd))
            children = w->children;
    }
    for (HWND child : children) {
        {
            std::lock_guard lock(m_lock);
            Window* c = windowLocked(child);
            // A child destroyed since the copy was taken is skipped.
            if (!c)
                continue;
            // Each child is marked destroying before its own WM_DESTROY, so destroyWindow's scan
            // for owned windows leaves it out.
            c->destroying = true;
        }
        destroyTree(child);
    }
}

// Only the window's own thread may destroy it. The order is: clear this queue's focus, capture and
// activation; destroy the owned windows; send WM_DESTROY top-down; send WM_NCDESTROY bottom-up;
// drop the window; and then hand the activation on.
bool WindowSystem::destroyWindow(HWND hwnd, DWORD& error) {
    std::vector<HWND> owned;
    bool wasActive = false;
    HWND owner;
    {
        std::lock_guard lock(m_lock);
        Window* w = windowLocked(hwnd, false);
        if (!w) {
            error = ERROR_INVALID_WINDOW_HANDLE;
            return false;
        }
        owner = w->owner;
        if (w->threadId != currentThreadId()) {
            error = ERROR_ACCESS_DENIED;
            return false;
        }
        // The flag is set before the scan, so nested destroyWindow calls for owned windows do not
        // collect a window that is already on its way out.
        w->destroying = true;
        for (auto& [h, other] : m_windows) {
            if (other->owner == hwnd && !other->destroying)
                owned.push_back(other->handle);
        }
        // Because the caller was checked to be the owning thread, this queue is the window's own
        // queue.
        ThreadQueue* q = callerQueueLocked();
        // The active state is read before it is cleared, so the activation can be passed on after
        // the window is gone.
        wasActive = q->active == hwnd || m_foreground == hwnd;
        // The focus leaves quietly: the window is going anyway.
        if (q->focus && (q->focus == hwnd || isDescendantLocked(hwnd, q->focus)))
            q->focus = {};
        if (q->capture && (q->capture == hwnd || isDescendantLocked(hwnd, q->capture)))
            q->capture = {};
        if (q->active == hwnd)
            q->active = {};
        if (m_foreground == hwnd)
            m_foreground = {};
    }
    // Owned windows go first, before this window's WM_DESTROY, and the result of each call is
    // ignored.
    for (HWND h : owned) {
        DWORD ignored;
        destroyWindow(h, ignored);
    }
    destroyTree(hwnd);
    // WM_NCDESTROY goes to the children first, then to the window itself.
    std::function<void(HWND)> ncDestroy = [&](HWND h) {
        std::vector<HWND> children;
        {
            std::lock_guard lock(m_lock);
            if (Window* w = windowLocked(h))
                children = w->children;
        }
        for (HWND child : children)
            ncDestroy(child);
        sendMessage(h, WM_NCDESTROY, 0, 0);
    };
    ncDestroy(hwnd);
    HWND next;
    {
        std::lock_guard lock(m_lock);
        dropWindowLocked(hwnd);
        // The activation goes back to the owner (a modal dialog's, re-enabled by now) before
        // anything else; the windows it owns itself, such as its menu bar, lie above it.
        if (wasActive && !m_foreground) {
            Window* o = windowLocked(owner, false);
            // The owner takes the activation only if it is visible, enabled and top-level.
            // Otherwise nextTopLevelToActivateLocked picks the next window.
            if (o && (o->style & WS_VISIBLE) && !(o->style & WS_DISABLED) && !o->parent)
                next = owner;
            else
                next = nextTopLevelToActivateLocked({});
        }
        // This wakes threads waiting on m_changed, such as getMessage, sendToOtherThread and
        // waitIdle, so they see the window gone.
        m_changed.notify_all();
    }
    // setForeground runs after the lock is released, because it may send messages.
    if (next)
        setForeground(next);
    return true;
}

// Takes the new rect in device units. The rect is always stored, but messages are sent only once
// the window is created, and only after the lock is released.
void WindowSystem::setRect(HWND hwnd, const RECT& rect, UINT posFlags) {
    RECT oldClient, newClient;
    bool moved, sized;
    int s;
    {
        std::lock_guard lock(m_lock);
        Window* w = windowLocked(hwnd, false);
        if (!w)
            return;
        RECT old = w->rect;
        RECT insets = clientInsetsLocked(*w);
        oldClient = {w->rect.left + insets.left, w->rect.top + insets.top,
                     w->rect.left + insets.right, w->rect.top + insets.bottom};
        w->rect = rect;
        // A rect with right less than left collapses to zero width: {50, 0, 40, 10} becomes {50,
        // 0, 50, 10}.
        w->rect.right = std::max(w->rect.right, w->rect.left);
        w->rect.bottom = std::max(w->rect.bottom, w->rect.top);
        insets = clientInsetsLocked(*w);
        newClient = {w->rect.left + insets.left, w->rect.top + insets.top,
                     w->rect.left + insets.right, w->rect.top + insets.bottom};
        moved = w->rect.left != old.left || w->rect.top != old.top;
        sized = w->rect.right - w->rect.left != old.right - old.left ||
                w->rect.bottom - w->rect.top != old.bottom - old.top;
        s = w->scale;
        if (!w->created)
            return;
        m_changed.notify_all();
    }
    // WM_WINDOWPOSCHANGED goes out on a move, a resize, or a Z order change (no SWP_NOZORDER),
    // with SWP_NOMOVE and SWP_NOSIZE added for the parts that stayed the same.
    if (moved || sized || !(posFlags & SWP_NOZORDER))
        sendPosChanged(hwnd, posFlags | (moved ? 0 : SWP_NOMOVE) | (sized ? 0 : SWP_NOSIZE));
    // WM_MOVE and WM_SIZE compare client rects rather than frames, so a change in the insets alone
    // can send them.
    if (newClient.left != oldClient.left || newClient.top != oldClient.top)
        sendMessage(
            hwnd, WM_MOVE, 0,
            static_cast<LPARAM>(MAKELONG(WORD(newClient.left / s), WORD(newClient.top / s))));
    int ow = oldClient.right - oldClient.left, oh = oldClient.bottom - oldClient.top;
    int nw = newClient.right - newClient.left, nh = newClient.bottom - newClient.top;
    // For example, at s = 2 a client growing from 200 to 240 device units wide sends WM_SIZE with
    // a width of 120.
    if (ow != nw || oh != nh)
        sendMessage(hwnd, WM_SIZE, SIZE_RESTORED,
                    static_cast<LPARAM>(MAKELONG(WORD(nw / s), WORD(nh / s))));
}

// Reports the window's present rect in logical units, read under the lock, together with the
// sibling just before it in its list.
void WindowSystem::sendPosChanged(HWND hwnd, UINT flags) {
    WINDOWPOS pos{};
    {
        std::lock_guard lock(m_lock);
        Window* w = windowLocked(hwnd, false);
        if (!w || !w->created)
            return;
        int s = w->scale;
        pos.hwnd = hwnd;
        // The sibling it now follows in the Z order (HWND_TOP when it is the first).
        const std::vector<HWND>& siblings =
            w->parent ? windowLocked(w->parent)->children : m_topLevel;
        auto at = std::find(siblings.begin(), siblings.end(), hwnd);
        // A window not found in its sibling list is reported as HWND_TOP, the same as one at the
        // front.
        pos.hwndInsertAfter = at == siblings.begin() || at == siblings.end() ? HWND_TOP : *(at - 1);
        pos.x = w->rect.left / s;
        pos.y = w->rect.top / s;
        pos.cx = (w->rect.right - w->rect.left) / s;
        pos.cy = (w->rect.bottom - w->rect.top) / s;
        pos.flags = flags;
    }
    sendMessage(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
}

bool WindowSystem::showWindow(HWND hwnd, int command) {
    // Every command except SW_HIDE counts as showing.
    bool show = command != SW_HIDE;
    bool wasVisible;
    bool topLevel;
    bool sameThread;
    {
        std::lock_guard lock(m_lock);
        Window* w = windowLocked(hwnd, false);
        if (!w)
            return false;
        // The return value is this earlier visibility, whatever happens afterwards.
        wasVisible = (w->style & WS_VISIBLE) != 0;
        topLevel = !w->parent;
        sameThread = w->threadId == currentThreadId();
    }
    if (wasVisible != show) {
        // WM_SHOWWINDOW is sent while the style still has the old visibility. The window may be
        // destroyed by the handler, so it is looked up again before the bit is changed.
        sendMessage(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
        {
            std::lock_guard lock(m_lock);
            if (Window* w = windowLocked(hwnd, false)) {
                if (show)
                    w->style |= WS_VISIBLE;
                else
                    w->style &= ~WS_VISIBLE;
            }
            m_changed.notify_all();
        }
        // Hiding and SW_SHOWNA carry SWP_NOACTIVATE. The other flags say that only the visibility
        // changed.
        sendPosChanged(hwnd, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER |
                                 (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW) |
                                 (command == SW_SHOWNA || !show ? SWP_NOACTIVATE : 0));
    }
    // Child windows never move the activation.
    if (!topLevel)
        return wasVisible;
    // This runs even when the window was already visible, so showing it again re-activates it. The
    // window's own thread activates directly, while other threads go through setForeground.
    if (show && command != SW_SHOWNA && command != SW_MINIMIZE) {
        if (sameThread)
            setActive(hwnd);
        else
            setForeground(hwnd);
    } else if (!show) {
        HWND next;
        {
            std::lock_guard lock(m_lock);
            // Hiding a top-level window that is not the foreground leaves the foreground alone.
            // Hiding the foreground window passes it on to the next window, excluding the one
            // being hidden.
            if (m_foreground == hwnd) {
                m_foreground = {};
                next = nextTopLevelToActivateLocked(hwnd);
            }
        }
        if (next)
            setForeground(next);
    }
    return wasVisible;
}

bool WindowSystem::enableWindow(HWND hwnd, bool enable) {
    bool wasDisabled;
    bool changed = false;
    bool dropFocus = false;
    {
        std::lock_guard lock(m_lock);
        Window* w = windowLocked(hwnd, false);
        if (!w)
            return false;
        wasDisabled = (w->style & WS_DISABLED) != 0;
        // Asking for the state the window already has returns at once and sends no WM_ENABLE.
        if (wasDisabled == !enable)
            return wasDisabled;
        changed = true;
        if (enable)
            w->style &= ~WS_DISABLED;
        else
            w->style |= WS_DISABLED;
        ThreadQueue* q = callerQueueLocked();
        // Disabling a window that holds the caller's focus, or whose descendant holds it, clears
        // the focus through setFocus once the lock is released, before WM_ENABLE is sent.
        if (!enable && q->focus && (q->focus == hwnd || isDescendantLocked(hwnd, q->focus)))
            dropFocus = true;
        m_changed.notify_all();
    }
    if (dropFocus) {
        bool failed;
        setFocus({}, failed);
    }
    if (changed)
        sendMessage(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled;
}

bool WindowSystem::setWindowText(HWND hwnd, std::u16string_view text) {
    // The copy gives WM_SETTEXT a NUL-terminated string, which a string_view does not promise.
    std::u16string copy(text);
    {
        std::lock_guard lock(m_lock);
        if (!windowLocked(hwnd, false))
            return false;
    }
    // The call succeeds when the procedure's WM_SETTEXT result is non-zero.
    return sendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(copy.c_str())) != 0;
}

std::u16string WindowSystem::windowText(HWND hwnd) {
    {
        std::lock_guard lock(m_lock);
        Window* w = windowLocked(hwnd);
        if (!w)
            return {};
        // Another thread gets the stored text without any message being sent. Only the owning
        // thread asks the procedure.
        if (w->threadId != currentThreadId())
            return w->text;
    }
    LRESULT length = sendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0);
    if (length <= 0)
        return {};
    // The extra character leaves room for the terminator. The procedure's count is clamped to 0
    // through length: a length of 5 and a return of 7 gives 5 characters, and a return of -1 gives
    // an empty string.
    std::u16string buffer(static_cast<std::size_t>(length) + 1, u'\0');
    LRESULT got =
        sendMessage(hwnd, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()));
    buffer.resize(static_cast<std::size_t>(std::clamp<LRESULT>(got, 0, length)));
    return buffer;
}

} // namespace device
