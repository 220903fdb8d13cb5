// Timers: SetTimer, KillTimer and the WM_TIMER messages they make.
//
// A timer is no queued message: GetMessageW and PeekMessageW make its WM_TIMER when the thread
// has nothing else to do (no sent, posted or quit message passes the filter), so timers never
// crowd out input. Taking the message starts the next period; a timer whose message is not
// taken in time makes no second one. A thread whose timers are pending counts as idle.

#include <algorithm>

#include "device/kernel/ApiEntry.h"
#include "device/kernel/Kernel.h"
#include "device/window/WindowSystem.h"
#include "platform/errors.h"

namespace device {

namespace {

bool inRange(UINT message, UINT min, UINT max) {
    return (min == 0 && max == 0) || (message >= min && message <= max);
}

} // namespace

UINT_PTR WindowSystem::setTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc, DWORD& error) {
    std::lock_guard lock(m_lock);
    ThreadQueue* self = callerQueueLocked();
    if (!self) {
        error = ERROR_INVALID_PARAMETER;
        return 0;
    }
    if (hwnd) {
        Window* w = windowLocked(hwnd, false);
        if (!w) {
            error = ERROR_INVALID_WINDOW_HANDLE;
            return 0;
        }
        if (w->threadId != self->threadId) {
            error = ERROR_ACCESS_DENIED;
            return 0;
        }
    }
    auto period = std::chrono::milliseconds(std::max(elapse, USER_TIMER_MINIMUM));
    auto due = std::chrono::steady_clock::now() + period;
    // The same window and id, or a thread timer's own id, names the timer to restart.
    auto existing = std::find_if(self->timers.begin(), self->timers.end(), [&](const Timer& t) {
        return t.hwnd == hwnd && t.id == id && (hwnd || id != 0);
    });
    if (existing != self->timers.end()) {
        existing->period = period;
        existing->proc = proc;
        existing->due = due;
    } else {
        if (!hwnd) {
            // A thread timer's id is handed out, never one the thread still uses.
            do {
                id = self->nextTimerId++;
                if (self->nextTimerId == 0)
                    self->nextTimerId = 1;
            } while (std::any_of(self->timers.begin(), self->timers.end(),
                                 [&](const Timer& t) { return !t.hwnd && t.id == id; }));
        }
        self->timers.push_back({hwnd, id, period, proc, due});
    }
    m_changed.notify_all();
    return hwnd ? (id ? id : 1) : id;
}

bool WindowSystem::killTimer(HWND hwnd, UINT_PTR id) {
    std::lock_guard lock(m_lock);
    ThreadQueue* self = callerQueueLocked();
    if (!self)
        return false;
    auto gone =
        std::erase_if(self->timers, [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    return gone > 0;
}

bool WindowSystem::takeTimerLocked(ThreadQueue& self, MSG& msg, HWND filter, UINT min, UINT max,
                                   bool remove) {
    if (self.timers.empty() || !inRange(WM_TIMER, min, max))
        return false;
    auto now = std::chrono::steady_clock::now();
    Timer* next = nullptr;
    for (Timer& t : self.timers) {
        if (t.due > now)
            continue;
        if (filter && t.hwnd != filter && !isDescendantLocked(filter, t.hwnd))
            continue;
        if (!next || t.due < next->due)
            next = &t;
    }
    if (!next)
        return false;
    msg = {next->hwnd,           WM_TIMER, next->id, reinterpret_cast<LPARAM>(next->proc),
           m_kernel.tickCount(), {}};
    if (remove)
        next->due = now + next->period;
    return true;
}

std::chrono::steady_clock::time_point WindowSystem::nextTimerLocked(const ThreadQueue& self) const {
    auto next = std::chrono::steady_clock::time_point::max();
    for (const Timer& t : self.timers)
        next = std::min(next, t.due);
    return next;
}

bool WindowSystem::dispatchTimerProc(const MSG& msg) {
    TIMERPROC proc = nullptr;
    {
        std::lock_guard lock(m_lock);
        ThreadQueue* self = callerQueueLocked();
        if (!self)
            return false;
        // Only a procedure the thread gave SetTimer is called: a WM_TIMER posted by anyone with
        // an arbitrary lParam must not become a call through it.
        for (const Timer& t : self->timers) {
            if (t.hwnd == msg.hwnd && t.id == msg.wParam && t.proc &&
                reinterpret_cast<LPARAM>(t.proc) == msg.lParam)
                proc = t.proc;
        }
    }
    if (!proc)
        return false;
    callOut([&] { proc(msg.hwnd, WM_TIMER, msg.wParam, m_kernel.tickCount()); });
    return true;
}

} // namespace device
