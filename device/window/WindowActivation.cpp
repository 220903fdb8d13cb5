// Z order, the foreground window, each thread's active window and keyboard focus.

#include <algorithm>

#include "device/window/InternalMessages.h"
#include "device/window/WindowSystem.h"

namespace device {

// Collects the window and every window it owns, directly or through other owned windows; the group
// grows while it is walked, so owned windows of owned windows are found. The new order puts those
// owned windows first, in their present order, then the window, then everything else. A stable
// partition then lifts WS_EX_TOPMOST windows to the front without reordering within either part.
// For [A, B, C] with C owned by B, raising B gives [C, B, A]; if A is topmost it becomes [A, C,
// B].
void WindowSystem::raiseLocked(HWND top) {
    // The window goes to the top, its owned windows above it; topmost windows stay above all.
    std::vector<HWND> group{top};
    for (std::size_t i = 0; i < group.size(); ++i) {
        for (HWND h : m_topLevel) {
            Window* w = windowLocked(h);
            if (w && w->owner == group[i] &&
                std::find(group.begin(), group.end(), h) == group.end())
                group.push_back(h);
        }
    }
    std::vector<HWND> order;
    // Owned windows before their owner, keeping their present order among themselves.
    for (HWND h : m_topLevel) {
        if (h != top && std::find(group.begin(), group.end(), h) != group.end())
            order.push_back(h);
    }
    order.push_back(top);
    for (HWND h : m_topLevel) {
        if (std::find(group.begin(), group.end(), h) == group.end())
            order.push_back(h);
    }
    std::stable_partition(order.begin(), order.end(), [&](HWND h) {
        Window* w = windowLocked(h);
        return w && (w->exStyle & WS_EX_TOPMOST);
    });
    m_topLevel = std::move(order);
}

// A top-level window sent to the top, or made topmost or not topmost, goes through raiseLocked so
// its owned windows follow it. Otherwise the window is taken out of its sibling list and put back
// at the front, at the back, or right after the named sibling. An after that is not among the
// siblings, such as HWND_TOPMOST given for a child, puts the window at the front.
void WindowSystem::placeLocked(HWND hwnd, HWND after) {
    Window* w = windowLocked(hwnd, false);
    if (!w)
        return;
    if (!w->parent && (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST)) {
        if (after == HWND_TOPMOST)
            w->exStyle |= WS_EX_TOPMOST;
        else if (after == HWND_NOTOPMOST)
            w->exStyle &= ~WS_EX_TOPMOST;
        raiseLocked(hwnd);
        return;
    }
    std::vector<HWND>& siblings = w->parent ? windowLocked(w->parent)->children : m_topLevel;
    std::erase(siblings, hwnd);
    if (after == HWND_TOP) {
        siblings.insert(siblings.begin(), hwnd);
    } else if (after == HWND_BOTTOM) {
        siblings.push_back(hwnd);
    } else {
        auto at = std::find(siblings.begin(), siblings.end(), after);
        siblings.insert(at == siblings.end() ? siblings.begin() : at + 1, hwnd);
    }
}

HWND WindowSystem::foreground() {
    std::lock_guard lock(m_lock);
    return m_foreground;
}

// Makes the top-level window above hwnd the foreground and raises it, then sends its messages only
// after the lock is released. If the old foreground belongs to the same thread, its deactivation
// is left to that thread's setActive. Otherwise the old window gets the internal activation
// message with wParam 0. The new window's thread gets the message with wParam 1, unless the caller
// is that thread, which activates the window directly.
bool WindowSystem::setForeground(HWND hwnd) {
    HWND root, old;
    bool sameThread;
    {
        std::lock_guard lock(m_lock);
        root = rootLocked(hwnd);
        Window* w = windowLocked(root, false);
        if (!w)
            return false;
        old = m_foreground;
        m_foreground = root;
        raiseLocked(root);
        sameThread = w->threadId == currentThreadId();
        Window* o = windowLocked(old, false);
        if (o && o->threadId == w->threadId)
            old = {}; // the owner thread's own activation deals with it
        m_changed.notify_all();
    }
    if (old && old != root)
        sendNotifyMessage(old, kWmActivateInternal, 0, LPARAM(root.value));
    if (sameThread)
        setActive(root);
    else
        sendNotifyMessage(root, kWmActivateInternal, 1, LPARAM(old.value));
    return true;
}

// Works on the caller's own queue, so it must run on the thread that owns hwnd. Activation is
// dropped if another window became foreground in the meantime. Deactivation is dropped if the
// window is no longer this thread's active window or is foreground again. The focus is read and
// cleared only after WM_ACTIVATE, so a focus the handler moved is the one that gets WM_KILLFOCUS.
void WindowSystem::activateOnOwnerThread(HWND hwnd, bool active, HWND other) {
    if (active) {
        {
            std::lock_guard lock(m_lock);
            // Something else came to the front meanwhile.
            if (m_foreground != hwnd)
                return;
        }
        setActive(hwnd);
        return;
    }
    HWND lostFocus;
    {
        std::lock_guard lock(m_lock);
        ThreadQueue* q = callerQueueLocked();
        if (q->active != hwnd || m_foreground == hwnd)
            return;
        q->active = {};
    }
    sendMessage(hwnd, WM_ACTIVATE, WA_INACTIVE, LPARAM(other.value));
    {
        std::lock_guard lock(m_lock);
        ThreadQueue* q = callerQueueLocked();
        lostFocus = q->focus;
        q->focus = {};
    }
    if (lostFocus)
        sendMessage(lostFocus, WM_KILLFOCUS, 0, 0);
}

// A null hwnd only clears the thread's active window. A child, an unknown window or another
// thread's window is refused with a null result, and the same window again returns at once without
// messages. Otherwise the window is raised and made foreground, and another thread's foreground
// window is told through the internal message. The old active window then gets WM_ACTIVATE
// inactive before the new one gets it active, each naming the other.
HWND WindowSystem::setActive(HWND hwnd) {
    HWND old, otherThreads;
    {
        std::lock_guard lock(m_lock);
        ThreadQueue* q = callerQueueLocked();
        old = q->active;
        if (hwnd) {
            Window* w = windowLocked(hwnd, false);
            if (!w || w->parent || w->threadId != q->threadId)
                return {};
            if (old == hwnd)
                return old;
            raiseLocked(hwnd);
            // The window in front until now loses the activation on its own thread.
            Window* front = windowLocked(m_foreground, false);
            if (front && front->threadId != q->threadId)
                otherThreads = m_foreground;
            m_foreground = hwnd;
        }
        q->active = hwnd;
        m_changed.notify_all();
    }
    if (otherThreads)
        sendNotifyMessage(otherThreads, kWmActivateInternal, 0, LPARAM(hwnd.value));
    if (old && old != hwnd)
        sendMessage(old, WM_ACTIVATE, WA_INACTIVE, LPARAM(hwnd.value));
    if (hwnd)
        sendMessage(hwnd, WM_ACTIVATE, WA_ACTIVE, LPARAM(old.value));
    return old;
}

// failed tells a refusal apart from a null result, which also means that no window had the focus.
// Focus can go only to a live window of the caller's thread with no disabled window on its parent
// chain.
HWND WindowSystem::setFocus(HWND hwnd, bool& failed) {
    failed = false;
    HWND lost;
    {
        std::lock_guard lock(m_lock);
        ThreadQueue* q = callerQueueLocked();
        if (!hwnd) {
            lost = q->focus;
            q->focus = {};
            if (!lost)
                return {};
            m_changed.notify_all();
        } else {
            Window* w = windowLocked(hwnd, false);
            if (!w || w->threadId != q->threadId) {
                failed = true;
                return {};
            }
            for (Window* c = w; c; c = c->parent ? windowLocked(c->parent) : nullptr) {
                if (c->style & WS_DISABLED) {
                    failed = true;
                    return {};
                }
            }
            if (q->focus == hwnd)
                return hwnd;
        }
    }
    if (!hwnd) {
        sendMessage(lost, WM_KILLFOCUS, 0, 0);
        return lost;
    }
    HWND top;
    {
        std::lock_guard lock(m_lock);
        top = rootLocked(hwnd);
    }
    {
        // Activating the top-level window sends WM_ACTIVATE, so the lock is dropped before
        // setActive, which takes the lock itself. The window is checked again afterwards because
        // those messages may have destroyed it.
        std::unique_lock lock(m_lock);
        ThreadQueue* q = callerQueueLocked();
        if (q->active != top) {
            lock.unlock();
            setActive(top);
        }
    }
    HWND old;
    {
        std::lock_guard lock(m_lock);
        ThreadQueue* q = callerQueueLocked();
        if (!windowLocked(hwnd, false)) {
            failed = true;
            return {};
        }
        old = q->focus;
        if (old == hwnd)
            return old;
        q->focus = hwnd;
        m_changed.notify_all();
    }
    // If the WM_KILLFOCUS handler moved the focus elsewhere, the window never gets WM_SETFOCUS,
    // and the previous focus is still returned.
    if (old)
        sendMessage(old, WM_KILLFOCUS, WPARAM(hwnd.value), 0);
    {
        std::lock_guard lock(m_lock);
        ThreadQueue* q = callerQueueLocked();
        if (q->focus != hwnd)
            return old;
    }
    sendMessage(hwnd, WM_SETFOCUS, WPARAM(old.value), 0);
    return old;
}

HWND WindowSystem::focus() {
    std::lock_guard lock(m_lock);
    ThreadQueue* q = callerQueueLocked();
    return q ? q->focus : HWND{};
}

// Where keyboard input goes: the focus of the thread that owns the foreground window, or the
// foreground window itself when that thread has no live focus.
HWND WindowSystem::inputFocus() {
    std::lock_guard lock(m_lock);
    Window* fg = windowLocked(m_foreground, false);
    if (!fg)
        return {};
    ThreadQueue* q = queueLocked(fg->threadId, false);
    if (q && q->focus && windowLocked(q->focus, false))
        return q->focus;
    return m_foreground;
}

} // namespace device
