// Sending, posting and retrieving messages; input events; idleness.

#include <algorithm>

#include "device/kernel/ApiEntry.h"
#include "device/kernel/Kernel.h"
#include "device/kernel/ThreadStop.h"
#include "device/window/InternalMessages.h"
#include "device/window/WindowSystem.h"
#include "platform/errors.h"
#include "platform/kernel.h"

namespace device {

namespace {

// The longest time an abandoned sender waits for a receiver that is already running its message.
constexpr auto kAbandonGrace = std::chrono::seconds(1);

bool inRange(UINT message, UINT min, UINT max) {
    // A minimum and maximum of 0 and 0 accept every message; otherwise both bounds are inclusive.
    return (min == 0 && max == 0) || (message >= min && message <= max);
}

LPARAM pointParam(int x, int y) {
    // Each coordinate is cut to 16 bits, so x = -1 becomes 0xFFFF in the low word.
    return static_cast<LPARAM>(MAKELONG(static_cast<WORD>(x), static_cast<WORD>(y)));
}

// The character a key makes when nothing else says so (no shift state on the device's keypad).
char16_t defaultCharacter(WPARAM vk) {
    switch (vk) {
    case VK_RETURN:
        return u'\r';
    case VK_ESCAPE:
        return 0x1B;
    case VK_TAB:
        return u'\t';
    case VK_BACK:
        return 0x08;
    case VK_SPACE:
        return u' ';
    default:
        break;
    }
    // Digits map to themselves, and letters map to lower case, so vk 'A' gives u'a'. Any key not
    // handled here gives 0, and translateMessage then posts no WM_CHAR.
    if (vk >= '0' && vk <= '9')
        return static_cast<char16_t>(vk);
    if (vk >= 'A' && vk <= 'Z')
        return static_cast<char16_t>(vk - 'A' + 'a');
    return 0;
}

} // namespace

LRESULT WindowSystem::callWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    WNDPROC proc;
    {
        std::lock_guard lock(m_lock);
        Window* w = windowLocked(hwnd);
        if (!w)
            return 0;
        // The procedure is read under the lock but called without it, so it can re-enter the
        // window system. A missing window or a null procedure gives 0.
        proc = w->proc;
    }
    return proc ? callOut([&] { return proc(hwnd, msg, wParam, lParam); }) : 0;
}

LRESULT WindowSystem::sendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    std::unique_lock lock(m_lock);
    Window* w = windowLocked(hwnd);
    // An unknown handle sets ERROR_INVALID_WINDOW_HANDLE and returns 0.
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // On the owning thread, the procedure is called directly. Any other thread queues the message
    // on the owner's queue and blocks until it is done.
    if (w->threadId == currentThreadId()) {
        lock.unlock();
        return callWindowProc(hwnd, msg, wParam, lParam);
    }
    ThreadQueue* target = queueLocked(w->threadId, false);
    // A window whose thread has no queue gets 0, and no error is set.
    if (!target)
        return 0;
    auto sent = std::make_shared<SentMessage>();
    sent->hwnd = hwnd;
    sent->message = msg;
    sent->wParam = wParam;
    sent->lParam = lParam;
    return sendToOtherThread(*target, std::move(sent), lock);
}

LRESULT WindowSystem::sendToOtherThread(ThreadQueue& target, std::shared_ptr<SentMessage> sent,
                                        std::unique_lock<std::mutex>& lock) {
    std::uint32_t targetId = target.threadId;
    target.sent.push_back(sent);
    m_changed.notify_all();
    ThreadQueue* self = callerQueueLocked();
    auto token = currentStopToken();
    for (;;) {
        // While waiting, the sender handles messages sent to its own thread. Without this, two
        // threads sending to each other would each wait forever. The handling step further down is
        // reached only when the caller's queue has such messages.
        m_changed.wait(lock, token, [&] { return sent->done || (self && !self->sent.empty()); });
        if (sent->done)
            return sent->result;
        if (token.stop_requested()) {
            // The message may point into the sender's stack: take it back, or give the receiver
            // a moment to finish with it.
            if (ThreadQueue* t = queueLocked(targetId, false))
                std::erase(t->sent, sent);
            // The receiver marks a message in progress when it takes it from the queue. The sender
            // then waits up to kAbandonGrace for it to finish, and gives up after that.
            if (sent->inProgress)
                m_changed.wait_for(lock, kAbandonGrace, [&] { return sent->done; });
            // A stopped send returns 0 after stopInterrupted.
            stopInterrupted();
            return 0;
        }
        handleSentLocked(*self, lock);
    }
}

bool WindowSystem::sendNotifyMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    std::unique_lock lock(m_lock);
    Window* w = windowLocked(hwnd, false);
    if (!w)
        return false;
    // On the owning thread the notify is an ordinary synchronous send. On any other thread it is
    // queued with wantsReply false, and the call returns without waiting.
    if (w->threadId == currentThreadId()) {
        lock.unlock();
        sendMessage(hwnd, msg, wParam, lParam);
        return true;
    }
    ThreadQueue* target = queueLocked(w->threadId, false);
    if (!target)
        return false;
    auto sent = std::make_shared<SentMessage>();
    sent->hwnd = hwnd;
    sent->message = msg;
    sent->wParam = wParam;
    sent->lParam = lParam;
    sent->wantsReply = false;
    target->sent.push_back(std::move(sent));
    m_changed.notify_all();
    return true;
}

void WindowSystem::handleSentLocked(ThreadQueue& self, std::unique_lock<std::mutex>& lock) {
    // Each message is taken and marked in progress under the lock, run without it, and then
    // finished under the lock again. A message whose window is gone, or now belongs to another
    // thread, is finished with a result of 0.
    while (!self.sent.empty()) {
        auto sent = self.sent.front();
        self.sent.pop_front();
        sent->inProgress = true;
        Window* w = windowLocked(sent->hwnd);
        bool deliver = w && w->threadId == self.threadId;
        lock.unlock();
        LRESULT result = 0;
        try {
            if (deliver) {
                // The internal activation message carries the other window's handle in lParam.
                if (sent->message == kWmActivateInternal) {
                    activateOnOwnerThread(sent->hwnd, sent->wParam != 0,
                                          HWND(std::uint32_t(sent->lParam)));
                } else if (sent->message == kWmFocusInternal) {
                    // The internal focus message sets the focus on the owning thread and, if that
                    // works, selects all the text with EM_SETSEL 0, -1. It returns 1 on success
                    // and 0 on failure.
                    bool failed;
                    setFocus(sent->hwnd, failed);
                    if (!failed)
                        callWindowProc(sent->hwnd, EM_SETSEL, 0, -1);
                    result = failed ? 0 : 1;
                } else
                    result = callWindowProc(sent->hwnd, sent->message, sent->wParam, sent->lParam);
            }
        } catch (...) {
            // On an exception, the message is still marked done before the rethrow, so its sender
            // is not left waiting.
            lock.lock();
            sent->done = true;
            m_changed.notify_all();
            throw;
        }
        lock.lock();
        sent->result = result;
        sent->done = true;
        m_changed.notify_all();
    }
}

bool WindowSystem::postMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!hwnd)
        return postThreadMessage(currentThreadId(), msg, wParam, lParam);
    std::lock_guard lock(m_lock);
    Window* w = windowLocked(hwnd, false);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    ThreadQueue* q = queueLocked(w->threadId, false);
    if (!q)
        return false;
    QueuedMessage m;
    // Posted messages carry the tick count at the time of posting, and no point.
    m.msg = {hwnd, msg, wParam, lParam, m_kernel.tickCount(), {}};
    q->posted.push_back(m);
    m_changed.notify_all();
    return true;
}

bool WindowSystem::postThreadMessage(std::uint32_t threadId, UINT msg, WPARAM wParam,
                                     LPARAM lParam) {
    std::lock_guard lock(m_lock);
    // The second argument is true only when the thread posts to itself.
    ThreadQueue* q = queueLocked(threadId, threadId == currentThreadId());
    if (!q) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return false;
    }
    QueuedMessage m;
    m.msg = {HWND{}, msg, wParam, lParam, m_kernel.tickCount(), {}};
    q->posted.push_back(m);
    m_changed.notify_all();
    return true;
}

void WindowSystem::postQuit(int exitCode) {
    std::lock_guard lock(m_lock);
    if (ThreadQueue* q = callerQueueLocked()) {
        // Quitting sets a flag rather than queuing a message. getMessage and peekMessage report it
        // only once no matching posted message is left, and a later call replaces the code.
        q->quitPosted = true;
        q->quitCode = exitCode;
    }
    m_changed.notify_all();
}

bool WindowSystem::takePostedLocked(ThreadQueue& self, MSG& msg, HWND filter, UINT min, UINT max,
                                    bool remove) {
    for (auto it = self.posted.begin(); it != self.posted.end(); ++it) {
        // A window filter matches that window and its descendants. Messages are searched oldest
        // first.
        if (filter && it->msg.hwnd != filter && !isDescendantLocked(filter, it->msg.hwnd))
            continue;
        if (!inRange(it->msg.message, min, max))
            continue;
        msg = it->msg;
        if (remove) {
            // Removing a WM_KEYDOWN records its key and character for the translateMessage that
            // follows.
            if (msg.message == WM_KEYDOWN) {
                self.lastKeyVk = msg.wParam;
                self.lastKeyChar = it->character;
            }
            self.posted.erase(it);
        }
        return true;
    }
    return false;
}

bool WindowSystem::getMessage(MSG& msg, HWND filter, UINT min, UINT max) {
    std::unique_lock lock(m_lock);
    ThreadQueue* self = callerQueueLocked();
    auto token = currentStopToken();
    for (;;) {
        // The order on each pass is sent messages, then posted messages, then the quit flag, then
        // due timers, and only then a wait.
        handleSentLocked(*self, lock);
        if (takePostedLocked(*self, msg, filter, min, max, true))
            return msg.message != WM_QUIT;
        if (self->quitPosted) {
            self->quitPosted = false;
            msg = {HWND{}, WM_QUIT, WPARAM(self->quitCode), 0, m_kernel.tickCount(), {}};
            return false;
        }
        if (takeTimerLocked(*self, msg, filter, min, max, true))
            return true;
        // The thread marks itself waiting and checks for idleness before sleeping. Only threads
        // that own windows can bring about an idle point.
        self->waiting = true;
        if (self->windowCount > 0)
            wentIdleLocked();
        m_changed.notify_all();
        // A timer wakes the thread when it is due; SetTimer and KillTimer come from the thread
        // itself, so the time cannot change while it waits.
        auto due = nextTimerLocked(*self);
        if (due == std::chrono::steady_clock::time_point::max())
            m_changed.wait(lock, token, [&] { return self->hasWork(); });
        else
            m_changed.wait_until(lock, token, due, [&] { return self->hasWork(); });
        self->waiting = false;
        m_changed.notify_all();
        // A stop request ends the loop as a WM_QUIT with code 0 and time 0.
        if (token.stop_requested()) {
            stopInterrupted();
            msg = {HWND{}, WM_QUIT, 0, 0, 0, {}};
            return false;
        }
    }
}

bool WindowSystem::peekMessage(MSG& msg, HWND filter, UINT min, UINT max, UINT flags) {
    std::unique_lock lock(m_lock);
    ThreadQueue* self = callerQueueLocked();
    // Peeking handles sent messages but never waits. PM_REMOVE decides whether the posted message,
    // the quit flag or the timer it returns is taken away.
    handleSentLocked(*self, lock);
    bool remove = (flags & PM_REMOVE) != 0;
    if (takePostedLocked(*self, msg, filter, min, max, remove))
        return true;
    // The quit flag is reported only when the range takes in WM_QUIT.
    if (self->quitPosted && inRange(WM_QUIT, min, max)) {
        msg = {HWND{}, WM_QUIT, WPARAM(self->quitCode), 0, m_kernel.tickCount(), {}};
        if (remove)
            self->quitPosted = false;
        return true;
    }
    return takeTimerLocked(*self, msg, filter, min, max, remove);
}

bool WindowSystem::translateMessage(const MSG& msg) {
    if (msg.message != WM_KEYDOWN)
        return false;
    std::lock_guard lock(m_lock);
    ThreadQueue* self = callerQueueLocked();
    // The key's own character is used only when this same key was the last WM_KEYDOWN removed and
    // it had a character. Otherwise the default applies: key('A', u'A', true) gives WM_CHAR 'A',
    // and a character of 0 gives 'a'.
    char16_t c = self->lastKeyVk == msg.wParam && self->lastKeyChar ? self->lastKeyChar
                                                                    : defaultCharacter(msg.wParam);
    // The remembered key is cleared, so a single WM_KEYDOWN produces at most one WM_CHAR.
    self->lastKeyVk = 0;
    self->lastKeyChar = 0;
    if (!c)
        return false;
    // The character comes next, ahead of anything posted meanwhile.
    QueuedMessage m;
    m.msg = {msg.hwnd, WM_CHAR, WPARAM(c), msg.lParam, msg.time, msg.pt};
    self->posted.push_front(m);
    return true;
}

LRESULT WindowSystem::dispatchMessage(const MSG& msg) {
    // A WM_TIMER with a non-zero lParam goes to dispatchTimerProc first. Thread messages without a
    // window are not dispatched.
    if (msg.message == WM_TIMER && msg.lParam && dispatchTimerProc(msg))
        return 0;
    if (!msg.hwnd)
        return 0;
    {
        std::lock_guard lock(m_lock);
        Window* w = windowLocked(msg.hwnd);
        // Messages for windows of another thread are refused with ERROR_INVALID_WINDOW_HANDLE.
        if (!w || w->threadId != currentThreadId()) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
    }
    return callWindowProc(msg.hwnd, msg.message, msg.wParam, msg.lParam);
}

// --- Input ---

// The title bar's OK button is the window system's own: a tap on it (down and up both on the
// button) sends WM_COMMAND IDOK to the window, and the program sees no stylus message.
bool WindowSystem::captionOkTapLocked(std::unique_lock<std::mutex>& lock, HWND target, POINT p,
                                      bool down) {
    // Only a top-level window has the button. Its rect is relative to the window's left and top,
    // and includes the left and top edges but not the right and bottom ones.
    auto onButton = [&](HWND hwnd) {
        Window* w = windowLocked(hwnd, false);
        if (!w || w->parent)
            return false;
        RECT ok = captionOkRectLocked(*w);
        return p.x >= w->rect.left + ok.left && p.x < w->rect.left + ok.right &&
               p.y >= w->rect.top + ok.top && p.y < w->rect.top + ok.bottom;
    };
    // A stylus-up always clears the press and the stylus target. IDOK is posted only when the up
    // lands on the button of the same window that was pressed, and the up is always consumed.
    if (!down) {
        HWND pressed = m_captionOkDown;
        m_captionOkDown = {};
        m_stylusTarget = {};
        if (onButton(pressed)) {
            lock.unlock();
            postMessage(pressed, WM_COMMAND, MAKELONG(IDOK, BN_CLICKED), 0);
        }
        return true;
    }
    if (!onButton(target))
        return false;
    Window* w = windowLocked(target, false);
    // A tap on a disabled window's button is swallowed without being recorded.
    if (w->style & WS_DISABLED)
        return true;
    m_captionOkDown = target;
    // The lock may be released here. The caller returns as soon as this returns true, so it does
    // not rely on the lock afterwards.
    if (target != m_foreground) {
        lock.unlock();
        setForeground(target);
    }
    return true;
}

void WindowSystem::stylus(POINT p, bool down) {
    std::unique_lock lock(m_lock);
    // A pending press on the caption OK button takes the stylus-up, whatever lies under the point.
    if (!down && m_captionOkDown) {
        captionOkTapLocked(lock, {}, p, false);
        return;
    }
    HWND target;
    bool captured = false;
    // A capture held by any thread's queue takes the stylus ahead of the window under the point.
    for (auto& [tid, q] : m_queues) {
        if (q->capture && windowLocked(q->capture, false)) {
            target = q->capture;
            captured = true;
            break;
        }
    }
    if (!target)
        target = down ? windowFromPointLocked(p) : m_stylusTarget;
    if (!target) {
        target = windowFromPointLocked(p);
        if (!target)
            return;
    }
    // The caption button is ignored while something holds the capture.
    if (down && !captured && captionOkTapLocked(lock, target, p, true))
        return;
    if (down) {
        // A disabled top-level window (the owner of a modal dialog) takes no taps.
        Window* top = windowLocked(rootLocked(target));
        if (!top || (top->style & WS_DISABLED))
            return;
        m_stylusTarget = target;
        HWND root = rootLocked(target);
        // A window holding the capture (a dropped combo box list) takes the tap where it is:
        // it must not steal the activation from the window it belongs to.
        Window* rootWindow = windowLocked(root);
        if (root != m_foreground && !captured && !(rootWindow->exStyle & WS_EX_NOACTIVATE)) {
            lock.unlock();
            setForeground(root);
            // The lock was released for setForeground, so the target is looked up again below.
            lock.lock();
        }
    } else {
        m_stylusTarget = {};
    }
    Window* w = windowLocked(target, false);
    if (!w)
        return;
    ThreadQueue* q = queueLocked(w->threadId, false);
    if (!q)
        return;
    RECT client = clientScreenRectLocked(*w);
    int s = w->scale;
    QueuedMessage m;
    m.msg.hwnd = target;
    m.msg.message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    m.msg.wParam = down ? MK_LBUTTON : 0;
    // The lParam is the point in client coordinates and pt is the screen point, both in logical
    // units. For example, p = (100, 60), a client origin of (20, 40) and s = 2 give lParam (40,
    // 10) and pt (50, 30).
    m.msg.lParam = pointParam((p.x - client.left) / s, (p.y - client.top) / s);
    m.msg.time = m_kernel.tickCount();
    m.msg.pt = {p.x / s, p.y / s};
    q->posted.push_back(m);
    m_changed.notify_all();
}

void WindowSystem::key(WPARAM vk, char16_t character, bool down) {
    // The target is taken before the lock is acquired. Key messages carry a repeat count of 1, and
    // only key-downs carry a character.
    HWND target = inputFocus();
    std::lock_guard lock(m_lock);
    Window* w = windowLocked(target, false);
    if (!w)
        return;
    ThreadQueue* q = queueLocked(w->threadId, false);
    if (!q)
        return;
    QueuedMessage m;
    m.msg = {target, down ? WM_KEYDOWN : WM_KEYUP, vk, 1, m_kernel.tickCount(), {}};
    m.character = down ? character : 0;
    q->posted.push_back(m);
    m_changed.notify_all();
}

bool WindowSystem::idleLocked() const {
    for (auto& [tid, q] : m_queues) {
        // The system is idle when every thread that owns windows is waiting with nothing queued.
        // Threads that own no windows do not count.
        if (q->windowCount > 0 && (!q->waiting || q->hasWork()))
            return false;
    }
    return true;
}

void WindowSystem::wentIdleLocked() {
    if (!idleLocked())
        return;
    // The shell may have to show something else first; that is work, not yet an idle point.
    notifyShellLocked();
    if (!idleLocked())
        return;
    ++m_idleCount;
    m_changed.notify_all();
}

void WindowSystem::setIdleFlusherLocked(bool present) {
    m_idleFlusher = present;
    // The flushed count starts level with the idle count, so idle points from before the flusher
    // was present are never waited for.
    m_flushedCount = m_idleCount;
    m_changed.notify_all();
}

void WindowSystem::idleFlushedLocked(std::uint64_t count) {
    m_flushedCount = count;
    m_changed.notify_all();
}

bool WindowSystem::waitIdle(std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_lock);
    // The wait succeeds once the system is idle and, if a flusher is present, it has flushed up to
    // the latest idle point. It returns false on timeout.
    return m_changed.wait_for(lock, timeout, [&] {
        // A change the shell has not followed yet (a window gone, the foreground moved by a
        // thread that then ended) is work for the shell, not an idle point.
        if (idleLocked())
            notifyShellLocked();
        return idleLocked() && (!m_idleFlusher || m_flushedCount == m_idleCount);
    });
}

DWORD WindowSystem::foregroundFullScreenLocked() {
    auto it = m_shell.fullScreen.find(m_foreground.value);
    // The full-screen bits of the foreground window, or 0 when it has none.
    return it == m_shell.fullScreen.end() ? 0 : it->second;
}

void WindowSystem::notifyShellLocked() {
    Window* listener = windowLocked(m_shell.listener, false);
    if (!listener)
        return;
    DWORD bits = foregroundFullScreenLocked();
    // The shell is told only when the foreground, its bits or the bubble serial has changed since
    // the last notice. Recording these values when posting makes repeated calls post only once.
    if (m_shell.toldForeground == m_foreground.value && m_shell.toldBits == bits &&
        m_shell.toldSerial == m_shell.bubbleSerial)
        return;
    ThreadQueue* q = queueLocked(listener->threadId, false);
    // When there is no listener or queue, nothing is recorded, so a later call tries again.
    if (!q)
        return;
    m_shell.toldForeground = m_foreground.value;
    m_shell.toldBits = bits;
    m_shell.toldSerial = m_shell.bubbleSerial;
    QueuedMessage m;
    m.msg = {m_shell.listener, kWmShellPresentation, 0, 0, m_kernel.tickCount(), {}};
    q->posted.push_back(m);
    m_changed.notify_all();
}

void WindowSystem::requestBubble(std::optional<std::u16string> text) {
    std::lock_guard lock(m_lock);
    m_shell.bubble = std::move(text);
    // The serial moves on with every request, so even the same text makes the shell be told again.
    ++m_shell.bubbleSerial;
    notifyShellLocked();
}

} // namespace device
