/*
 * Keeps the device's window records, classes, per-thread queues, icons and shell state behind one
 * lock, m_lock, and answers lookup, geometry, hit-testing and lifetime questions about them.
 * Methods whose names end in Locked never take m_lock, and their callers here always hold it;
 * entry points such as registerClass, setState or threadEnded take it themselves. Window rects are
 * stored relative to the parent's client area, and the screen-rect methods walk up the parent
 * chain to turn them into screen coordinates. The kernel's thread-end and process-end hooks drive
 * teardown: a thread's queue goes, then its windows, for a process also its classes, and a new
 * foreground window is chosen if none remains.
 */
#include "device/window/WindowSystem.h"

#include <algorithm>

#include "device/core/Text.h"
#include "device/display/Display.h"
#include "device/kernel/Kernel.h"
#include "device/kernel/Process.h"
#include "device/window/DialogManager.h"
#include "platform/errors.h"

namespace device {

WindowSystem::WindowSystem(Kernel& kernel, Display& display)
    : m_kernel(kernel), m_display(display) {
    // The dialog manager's classes; the controls and the shell register theirs from
    // Device::boot.
    DialogManager::registerClasses(*this);
    // The hooks capture this and route each ended thread or process into threadEnded or
    // processEnded.
    kernel.addProcessEndHook([this](std::uint32_t pid) { processEnded(pid); });
    kernel.addThreadEndHook([this](std::uint32_t tid) { threadEnded(tid); });
}

WindowSystem::~WindowSystem() = default;

std::uint32_t WindowSystem::currentThreadId() {
    return Kernel::currentThreadId();
}

std::uint32_t WindowSystem::currentProcessId() {
    return Kernel::currentProcessId();
}

// The display reads the setting at power-on, before the window system starts or restarts.
int WindowSystem::logicalDpi() const {
    return static_cast<int>(m_display.logicalDpi());
}

int WindowSystem::scaleOfProcess(std::uint32_t pid) {
    // Whatever a process says, nothing is doubled at this DPI: no need to ask the kernel.
    if (pid == 0 || m_display.scaleFor(false) == 1)
        return 1;
    // The process record is read under the kernel's lock; a process with no record counts as not
    // high-resolution aware.
    std::lock_guard lock(m_kernel.lock());
    auto process = m_kernel.processLocked(pid);
    return static_cast<int>(m_display.scaleFor(process && process->hiResAware));
}

// The hook is copied under m_lock and called after the lock is released, so it runs without the
// window system's lock held, and a concurrent setInvalidateHook doesn't change the copy being
// called.
void WindowSystem::invalidate(HWND hwnd) {
    std::function<void(HWND)> hook;
    {
        std::lock_guard lock(m_lock);
        hook = m_invalidate;
    }
    if (hook)
        hook(hwnd);
}

void WindowSystem::setInvalidateHook(std::function<void(HWND)> hook) {
    std::lock_guard lock(m_lock);
    m_invalidate = std::move(hook);
}

int WindowSystem::callerScale() {
    std::lock_guard lock(m_lock);
    ThreadQueue* q = callerQueueLocked();
    // A caller with no queue is treated as unscaled.
    return q ? q->scale : 1;
}

void WindowSystem::dialogBaseUnits(int scale, int& x, int& y) const {
    // A program that the system doubles lays out at 96 DPI in its own pixels.
    int dpi = logicalDpi() / scale;
    x = metrics::scaled(metrics::kDialogBaseX, dpi);
    y = metrics::scaled(metrics::kDialogBaseY, dpi);
}

// --- Classes ---

ATOM WindowSystem::registerClass(const WNDCLASSW& wc, std::uint32_t pid, DWORD& error) {
    // Limits: 0 to 4096 extra bytes of each kind, a name of 1 to 255 UTF-16 units, and a
    // procedure. The same name, compared ignoring case, may be registered again only by a
    // different process.
    if (!wc.lpszClassName || !wc.lpfnWndProc || wc.cbWndExtra < 0 || wc.cbClsExtra < 0 ||
        wc.cbWndExtra > 4096 || wc.cbClsExtra > 4096) {
        error = ERROR_INVALID_PARAMETER;
        return 0;
    }
    std::u16string name(view(wc.lpszClassName));
    if (name.empty() || name.size() > 255) {
        error = ERROR_INVALID_PARAMETER;
        return 0;
    }
    std::lock_guard lock(m_lock);
    for (auto& c : m_classes) {
        if (c->processId == pid && equalsIgnoringCase(c->name, name)) {
            error = ERROR_CLASS_ALREADY_EXISTS;
            return 0;
        }
    }
    auto c = std::make_shared<WindowClass>();
    c->name = std::move(name);
    // Atoms come from one counter shared with system classes and are never decremented, so an atom
    // is not handed out again after unregisterClass.
    c->atom = m_nextAtom++;
    c->style = wc.style;
    c->proc = wc.lpfnWndProc;
    c->classExtra = wc.cbClsExtra;
    c->windowExtra = wc.cbWndExtra;
    c->instance = wc.hInstance;
    c->icon = wc.hIcon;
    c->cursor = wc.hCursor;
    c->background = wc.hbrBackground;
    c->processId = pid;
    m_classes.push_back(c);
    return c->atom;
}

// Only the given process's own class can be removed, and not while any window record still uses
// it, including windows being destroyed.
bool WindowSystem::unregisterClass(std::u16string_view name, std::uint32_t pid) {
    std::lock_guard lock(m_lock);
    auto it = std::find_if(m_classes.begin(), m_classes.end(), [&](auto& c) {
        return c->processId == pid && equalsIgnoringCase(c->name, name);
    });
    if (it == m_classes.end())
        return false;
    for (auto& [h, w] : m_windows) {
        if (w->windowClass == *it)
            return false;
    }
    m_classes.erase(it);
    return true;
}

ATOM WindowSystem::registerSystemClass(std::u16string_view name, WNDPROC proc, UINT style,
                                       int windowExtra) {
    std::lock_guard lock(m_lock);
    // A later registration replaces an earlier one of the same name.
    std::erase_if(m_classes,
                  [&](auto& c) { return c->processId == 0 && equalsIgnoringCase(c->name, name); });
    auto c = std::make_shared<WindowClass>();
    c->name = std::u16string(name);
    c->atom = m_nextAtom++;
    c->style = style;
    c->proc = proc;
    c->windowExtra = windowExtra;
    m_classes.push_back(c);
    return c->atom;
}

// A class of the given process wins over a system class (process 0) of the same name, which is
// only the fallback. With pid 0 only system classes can match.
std::shared_ptr<WindowClass> WindowSystem::findClassLocked(std::u16string_view name,
                                                           std::uint32_t pid) {
    std::shared_ptr<WindowClass> system;
    for (auto& c : m_classes) {
        if (!equalsIgnoringCase(c->name, name))
            continue;
        if (c->processId == pid && pid != 0)
            return c;
        if (c->processId == 0)
            system = c;
    }
    return system;
}

// The first class with the atom that belongs to the given process or to the system is returned;
// another process's class is never returned.
std::shared_ptr<WindowClass> WindowSystem::findClassLocked(ATOM atom, std::uint32_t pid) {
    for (auto& c : m_classes) {
        if (c->atom == atom && (c->processId == pid || c->processId == 0))
            return c;
    }
    return nullptr;
}

// --- Records ---

Window* WindowSystem::windowLocked(HWND hwnd, bool includeDestroying) {
    // With includeDestroying false, a window flagged destroying is treated as already gone.
    auto it = m_windows.find(hwnd.value);
    if (it == m_windows.end())
        return nullptr;
    if (!includeDestroying && it->second->destroying)
        return nullptr;
    return it->second.get();
}

void WindowSystem::setState(HWND hwnd, std::unique_ptr<WindowState> state) {
    // old is declared before the lock, so the replaced state is destroyed only after the lock has
    // been released.
    std::unique_ptr<WindowState> old;
    std::lock_guard lock(m_lock);
    if (Window* w = windowLocked(hwnd)) {
        old = std::move(w->state);
        w->state = std::move(state);
    }
}

// A queue is created on demand only for the calling thread, since its process id and scale come
// from the caller; lookups for any other thread never create one.
ThreadQueue* WindowSystem::queueLocked(std::uint32_t threadId, bool create) {
    auto it = m_queues.find(threadId);
    if (it != m_queues.end())
        return it->second.get();
    if (!create || threadId != currentThreadId())
        return nullptr;
    std::uint32_t pid = currentProcessId();
    auto q = std::make_unique<ThreadQueue>(threadId, pid, scaleOfProcess(pid));
    ThreadQueue* raw = q.get();
    m_queues.emplace(threadId, std::move(q));
    return raw;
}

// Walks parent links up to the top-level ancestor; the result is the empty handle if hwnd or any
// ancestor has no live record.
HWND WindowSystem::rootLocked(HWND hwnd) {
    Window* w = windowLocked(hwnd);
    while (w && w->parent) {
        hwnd = w->parent;
        w = windowLocked(hwnd);
    }
    return w ? hwnd : HWND{};
}

// Strict: hwnd equal to ancestor gives false, as does a parent chain that breaks before reaching
// ancestor.
bool WindowSystem::isDescendantLocked(HWND ancestor, HWND hwnd) {
    Window* w = windowLocked(hwnd);
    while (w && w->parent) {
        if (w->parent == ancestor)
            return true;
        w = windowLocked(w->parent);
    }
    return false;
}

// Breadth-first over pending, which grows as children are appended; the root is searched through
// but never matched itself. With visibleOnly, a hidden window hides its whole subtree.
HWND WindowSystem::findDescendantLocked(HWND root, const std::function<bool(const Window&)>& match,
                                        bool visibleOnly) {
    std::vector<HWND> pending{root};
    for (std::size_t i = 0; i < pending.size(); ++i) {
        Window* w = windowLocked(pending[i], false);
        if (!w || (visibleOnly && !(w->style & WS_VISIBLE)))
            continue;
        if (i > 0 && match(*w))
            return pending[i];
        pending.insert(pending.end(), w->children.begin(), w->children.end());
    }
    return {};
}

// Returns the client area relative to the window's own top-left corner. For a 200 by 100 window
// with WS_BORDER and WS_EX_CLIENTEDGE and a line of 1, border is 2, giving left 2, right 198,
// bottom 98, and top 2, or the caption height when both caption bits are set.
RECT WindowSystem::clientInsetsLocked(const Window& w) {
    RECT r{0, 0, w.rect.right - w.rect.left, w.rect.bottom - w.rect.top};
    int line = std::max(1, metrics::scaled(metrics::kBorder, logicalDpi()));
    int border =
        (w.style & (WS_BORDER | WS_DLGFRAME)) || (w.exStyle & WS_EX_DLGMODALFRAME) ? line : 0;
    if (w.exStyle & WS_EX_CLIENTEDGE)
        border += line;
    // A full-screen dialog fills the work area edge to edge, its caption in the navigation bar.
    if (inNavigationBar(w))
        border = 0;
    r.left += border;
    r.right -= border;
    r.bottom -= border;
    r.top += (w.style & WS_CAPTION) == WS_CAPTION && !inNavigationBar(w) ? captionHeight() : border;
    // The clamps turn a window too small for its frame into an empty client area rather than an
    // inverted one.
    r.right = std::max(r.right, r.left);
    r.bottom = std::max(r.bottom, r.top);
    return r;
}

// Screen rectangle of the OK button at the right end of the shell's bar for a foreground window
// shown in the navigation bar; empty unless that window sets WS_EX_CAPTIONOKBTN and the bar is
// visible.
RECT WindowSystem::navigationOkRectLocked() {
    Window* fg = windowLocked(m_foreground, false);
    Window* bar = windowLocked(m_shell.listener, false);
    if (!fg || !bar || !inNavigationBar(*fg) || !(fg->exStyle & WS_EX_CAPTIONOKBTN) ||
        !(bar->style & WS_VISIBLE))
        return {};
    int width = metrics::scaled(metrics::kCaptionOkWidth, logicalDpi());
    return {bar->rect.right - width, bar->rect.top, bar->rect.right, bar->rect.bottom};
}

// Window-relative rectangle at the right end of the caption, as tall as the caption inset and
// never wider than the window; empty without a full caption, without WS_EX_CAPTIONOKBTN, or when
// the caption sits in the navigation bar.
RECT WindowSystem::captionOkRectLocked(const Window& w) {
    if ((w.style & WS_CAPTION) != WS_CAPTION || !(w.exStyle & WS_EX_CAPTIONOKBTN) ||
        inNavigationBar(w))
        return {};
    int width = w.rect.right - w.rect.left;
    int buttonWidth = std::min(metrics::scaled(metrics::kCaptionOkWidth, logicalDpi()), width);
    return {width - buttonWidth, 0, width, clientInsetsLocked(w).top};
}

// Offsetting by the parent's client screen rect recurses up the parent chain to the top-level
// window, whose rect is used as it stands.
RECT WindowSystem::screenRectLocked(const Window& w) {
    RECT r = w.rect;
    if (w.parent) {
        if (Window* p = windowLocked(w.parent)) {
            RECT c = clientScreenRectLocked(*p);
            r.left += c.left;
            r.right += c.left;
            r.top += c.top;
            r.bottom += c.top;
        }
    }
    return r;
}

RECT WindowSystem::clientScreenRectLocked(const Window& w) {
    RECT s = screenRectLocked(w);
    RECT i = clientInsetsLocked(w);
    return {s.left + i.left, s.top + i.top, s.left + i.right, s.top + i.bottom};
}

// Containment is half-open, so a point on the right or bottom edge is outside. Top-level windows
// are tried in list order and the first visible one containing the point wins; a point in its
// frame rather than its client area stays with that window.
HWND WindowSystem::windowFromPointLocked(POINT p) {
    auto contains = [](const RECT& r, POINT p) {
        return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
    };
    for (HWND top : m_topLevel) {
        Window* w = windowLocked(top, false);
        if (!w || !(w->style & WS_VISIBLE) || !contains(screenRectLocked(*w), p))
            continue;
        // Descend into the topmost visible child under the point, as long as there is one.
        // Disabled children are passed over: the point then belongs to their parent.
        HWND found = top;
        for (;;) {
            Window* cur = windowLocked(found);
            HWND next;
            if (contains(clientScreenRectLocked(*cur), p)) {
                // Among siblings the first match in children order is taken.
                for (HWND child : cur->children) {
                    Window* c = windowLocked(child, false);
                    if (c && (c->style & WS_VISIBLE) && !(c->style & WS_DISABLED) &&
                        contains(screenRectLocked(*c), p)) {
                        next = child;
                        break;
                    }
                }
            }
            if (!next)
                break;
            found = next;
        }
        return found;
    }
    return {};
}

// --- Lifetime ---

void WindowSystem::dropWindowLocked(HWND hwnd) {
    auto it = m_windows.find(hwnd.value);
    if (it == m_windows.end())
        return;
    Window& w = *it->second;
    // Children are dropped first, from a copy of the list, because each recursive drop erases
    // itself from this window's children.
    for (HWND child : std::vector<HWND>(w.children))
        dropWindowLocked(child);
    m_shell.fullScreen.erase(hwnd.value);
    if (w.parent) {
        if (Window* p = windowLocked(w.parent))
            std::erase(p->children, hwnd);
    } else {
        std::erase(m_topLevel, hwnd);
    }
    // The owning thread's queue forgets the window as active, focus or capture target and loses
    // its posted messages and timers.
    if (ThreadQueue* q = queueLocked(w.threadId, false)) {
        --q->windowCount;
        if (q->active == hwnd)
            q->active = {};
        if (q->focus == hwnd)
            q->focus = {};
        if (q->capture == hwnd)
            q->capture = {};
        std::erase_if(q->posted, [&](auto& m) { return m.msg.hwnd == hwnd; });
        std::erase_if(q->timers, [&](const Timer& t) { return t.hwnd == hwnd; });
    }
    if (m_foreground == hwnd)
        m_foreground = {};
    if (m_stylusTarget == hwnd)
        m_stylusTarget = {};
    // Owned windows lose their owner, as the owner is gone.
    for (auto& [h, other] : m_windows) {
        if (other->owner == hwnd)
            other->owner = {};
    }
    // The record goes last: the control record may hold anything.
    std::unique_ptr<Window> gone = std::move(it->second);
    m_windows.erase(it);
}

void WindowSystem::removeQueueLocked(ThreadQueue& q) {
    // Senders waiting on this queue are marked done with result 0 before the windows go.
    q.gone = true;
    for (auto& sent : q.sent) {
        sent->done = true;
        sent->result = 0;
    }
    q.sent.clear();
    // Handles are collected first because dropWindowLocked erases from m_windows. The thread's
    // top-level windows go with all their children; its children under another thread's parent are
    // dropped on their own.
    std::vector<HWND> mine;
    for (auto& [h, w] : m_windows) {
        if (w->threadId == q.threadId && !w->parent)
            mine.push_back(w->handle);
    }
    for (auto& [h, w] : m_windows) {
        if (w->threadId == q.threadId && w->parent) {
            Window* p = windowLocked(w->parent);
            if (p && p->threadId != q.threadId)
                mine.push_back(w->handle);
        }
    }
    for (HWND h : mine)
        dropWindowLocked(h);
    // Erasing destroys the queue q refers to, so this is the last step.
    m_queues.erase(q.threadId);
}

void WindowSystem::threadEnded(std::uint32_t threadId) {
    // A new foreground is picked only when none remains after teardown; it is chosen under the
    // lock but set after the lock is released.
    HWND next;
    {
        std::lock_guard lock(m_lock);
        if (ThreadQueue* q = queueLocked(threadId, false))
            removeQueueLocked(*q);
        if (!m_foreground)
            next = nextTopLevelToActivateLocked({});
        wentIdleLocked();
        m_changed.notify_all();
    }
    if (next)
        setForeground(next);
}

void WindowSystem::processEnded(std::uint32_t pid) {
    HWND next;
    {
        std::lock_guard lock(m_lock);
        // Queue pointers are gathered first because removeQueueLocked erases from m_queues.
        std::vector<ThreadQueue*> queues;
        for (auto& [tid, q] : m_queues) {
            if (q->processId == pid)
                queues.push_back(q.get());
        }
        for (ThreadQueue* q : queues)
            removeQueueLocked(*q);
        // Windows a host thread made on behalf of the process stay; its classes go.
        std::erase_if(m_classes, [&](auto& c) { return c->processId == pid; });
        if (!m_foreground)
            next = nextTopLevelToActivateLocked({});
        wentIdleLocked();
        m_changed.notify_all();
    }
    // The window that comes to the front is told so on its own thread.
    if (next)
        setForeground(next);
}

// A later image for the same handle replaces the earlier one.
void WindowSystem::addIcon(HICON icon, std::vector<std::uint8_t> image) {
    std::lock_guard lock(m_lock);
    m_icons[icon.value] = std::make_shared<const std::vector<std::uint8_t>>(std::move(image));
}

// Shared ownership lets a caller keep using an image after it is replaced or the map is cleared.
std::shared_ptr<const std::vector<std::uint8_t>> WindowSystem::iconLocked(HICON icon) const {
    auto it = m_icons.find(icon.value);
    return it == m_icons.end() ? nullptr : it->second;
}

void WindowSystem::reboot() {
    std::lock_guard lock(m_lock);
    // What programs asked of the shell went with them; the next shell starts from nothing.
    m_shell.fullScreen.clear();
    m_shell.bubble.reset();
    m_shell.listener = {};
    m_shell.toldForeground = 0;
    m_shell.toldBits = 0;
    m_shell.toldSerial = m_shell.bubbleSerial;
    m_icons.clear(); // their handles named images of processes that are gone
}

// The first top-level window in list order that is visible, enabled, activatable and not except;
// the empty handle when none qualifies.
HWND WindowSystem::nextTopLevelToActivateLocked(HWND except) {
    for (HWND h : m_topLevel) {
        Window* w = windowLocked(h, false);
        if (h != except && w && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED) &&
            !(w->exStyle & WS_EX_NOACTIVATE))
            return h;
    }
    return {};
}

} // namespace device
