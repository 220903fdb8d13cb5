#pragma once

// A thread's message queue and its share of the input state: posted messages (input events
// among them), messages sent to it from other threads, the quit request, and the thread's
// active window, focus and capture. Guarded by the window system's lock.

#include <cstdint>
#include <deque>
#include <memory>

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
    bool gone = false; // the thread has ended; senders stop waiting

    bool hasWork() const { return !posted.empty() || !sent.empty() || quitPosted; }
};

} // namespace device
