#pragma once

// A thread's message queue and its share of the input state: posted messages (input events
// among them), messages sent to it from other threads, the quit request, and the thread's
// active window, focus and capture. Guarded by the window system's lock.

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "platform/window.h"

namespace device {

// A message sent from another thread: the sender waits until done (or the receiver is gone).
struct SentMessage {
    HWND hwnd;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    LRESULT result = 0;
    bool done = false;
    bool wantsReply = true;  // false: nobody waits (notifications between threads)
    bool inProgress = false; // the receiver has taken it
};

struct QueuedMessage {
    MSG msg{};
    char16_t character = 0; // a key-down from input: the character TranslateMessage makes of it
};

// SetTimer: WM_TIMER is made when the thread asks for a message and nothing else is queued, at
// most one per timer and period; the next period counts from when the message was taken.
struct Timer {
    HWND hwnd;       // null: a thread timer
    UINT_PTR id = 0; // the program's id (a window timer) or the one handed out
    std::chrono::milliseconds period{0};
    TIMERPROC proc = nullptr; // called by DispatchMessageW in place of the window procedure
    std::chrono::steady_clock::time_point due;
};

class ThreadQueue {
public:
    ThreadQueue(std::uint32_t threadId, std::uint32_t processId, int scale)
        : threadId(threadId), processId(processId), scale(scale) {}

    const std::uint32_t threadId;
    const std::uint32_t processId;
    const int scale; // the process's coordinates: panel pixels per program pixel

    std::deque<QueuedMessage> posted;
    std::deque<std::shared_ptr<SentMessage>> sent;
    bool quitPosted = false;
    int quitCode = 0;
    bool waiting = false; // blocked in GetMessageW with nothing to do
    int windowCount = 0;  // windows the thread owns
    int modalDepth = 0;   // modal loops (dialogs, message boxes) running on the thread
    HWND active;          // the thread's active top-level window
    HWND focus;           // the thread's keyboard focus
    HWND capture;         // SetCapture
    // The last key-down that GetMessageW/PeekMessageW handed out, for TranslateMessage.
    WPARAM lastKeyVk = 0;
    char16_t lastKeyChar = 0;
    std::vector<Timer> timers;
    UINT_PTR nextTimerId = 1; // ids of thread timers (SetTimer without a window)
    bool gone = false;        // the thread has ended; senders stop waiting

    bool hasWork() const { return !posted.empty() || !sent.empty() || quitPosted; }
};

} // namespace device
