#pragma once

// The window system: window records, classes, thread queues, Z order, activation and focus,
// message sending and posting, input routing.
//
// One lock guards every record (windows, classes, queues). Window procedures are always called
// without it. A window belongs to the thread that made it; messages sent to it from another
// thread are queued to that thread, and the sender waits, handling messages sent to itself
// meanwhile. Rectangles are kept in panel pixels; a process that is not hi-res aware while the
// logical DPI is 192 sees them halved (Window::scale).

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "device/core/Metrics.h"
#include "device/window/ThreadQueue.h"
#include "device/window/Window.h"
#include "device/window/WindowClass.h"
#include "platform/window.h"

namespace device {

class Display;
class Kernel;

// What CreateWindowExW asks for, in the caller's coordinates.
struct CreateParams {
    DWORD exStyle = 0;
    std::u16string className; // or an atom in classAtom
    ATOM classAtom = 0;
    const WCHAR* windowName = nullptr;
    DWORD style = 0;
    int x = 0, y = 0, width = 0, height = 0;
    HWND parent;
    HMENU menu; // a child's control id
    HINSTANCE instance;
    LPVOID param = nullptr;
    // Set by the dialog manager: the window is a dialog and gets a DialogInfo first.
    std::unique_ptr<DialogInfo> dialog;
};

class WindowSystem {
public:
    // Panel size in pixels (the caption, title-bar OK and taskbar sizes are in the metrics
    // table, device/core/Metrics.h).
    static constexpr int kPanelWidth = metrics::kPanelWidth;
    static constexpr int kPanelHeight = metrics::kPanelHeight;
    // The class of the shell's menu bar (SHCreateMenuBar makes one, owned by the dialog).
    static constexpr const char16_t* kMenuBarClass = u"menu_worker";
    // The class of the shell's notification bubble (requestBubble).
    static constexpr const char16_t* kBubbleClass = u"ShellBubble";

    WindowSystem(Kernel& kernel, Display& display);
    ~WindowSystem();
    WindowSystem(const WindowSystem&) = delete;
    WindowSystem& operator=(const WindowSystem&) = delete;

    std::mutex& lock() { return m_lock; }
    std::condition_variable_any& changed() { return m_changed; }

    // The display's logical DPI (its snapshot of the settings, read at boot and after a soft
    // reset): 96 or 192.
    int logicalDpi() const;
    // The display's snapshot of its settings.
    const Display& display() const { return m_display; }
    // Panel pixels per program pixel for the calling thread (1 on a host thread).
    int callerScale();
    // Dialog base units in the program's pixels for a process with this scale.
    void dialogBaseUnits(int scale, int& x, int& y) const;
    // Pixels of a caption and of a border at the current DPI.
    int captionHeight() const { return metrics::scaled(metrics::kCaptionHeight, logicalDpi()); }
    int taskbarHeight() const { return metrics::scaled(metrics::kTaskbarHeight, logicalDpi()); }

    // --- Classes ---

    // A program's class for process pid; 0 and error set when it fails.
    ATOM registerClass(const WNDCLASSW& wc, std::uint32_t pid, DWORD& error);
    bool unregisterClass(std::u16string_view name, std::uint32_t pid);
    // A system class, for every process: the controls and the shell register theirs this way
    // from their start-up (ControlClasses, ShellClasses), called by Device::boot.
    ATOM registerSystemClass(std::u16string_view name, WNDPROC proc, UINT style = 0,
                             int windowExtra = 0);
    // By name ignoring case, the process's own classes first (locked).
    std::shared_ptr<WindowClass> findClassLocked(std::u16string_view name, std::uint32_t pid);
    std::shared_ptr<WindowClass> findClassLocked(ATOM atom, std::uint32_t pid);

    // --- Window records (locked) ---

    // The record, or null for a handle that names no window (or one being destroyed, when
    // includeDestroying is false).
    Window* windowLocked(HWND hwnd, bool includeDestroying = true);
    // The control record of type T, or null.
    template <class T> T* stateLocked(HWND hwnd) {
        Window* w = windowLocked(hwnd);
        return w ? dynamic_cast<T*>(w->state.get()) : nullptr;
    }
    // Gives a window its control record (takes the lock).
    void setState(HWND hwnd, std::unique_ptr<WindowState> state);
    // The queue of a thread, made on first use (locked). Null for a thread that has ended.
    ThreadQueue* queueLocked(std::uint32_t threadId, bool create = true);
    ThreadQueue* callerQueueLocked() { return queueLocked(currentThreadId()); }
    // Top-level windows, topmost first (locked).
    const std::vector<HWND>& topLevelLocked() const { return m_topLevel; }
    // Top-level ancestor (itself for a top-level window).
    HWND rootLocked(HWND hwnd);
    bool isDescendantLocked(HWND ancestor, HWND hwnd);
    // The first window below root, breadth first in Z order, that match accepts, or null. With
    // visibleOnly, a hidden window and everything below it are passed over (root included).
    HWND findDescendantLocked(HWND root, const std::function<bool(const Window&)>& match,
                              bool visibleOnly = false);
    // A window's rectangle on the panel, and its client area on the panel.
    RECT screenRectLocked(const Window& w);
    RECT clientScreenRectLocked(const Window& w);
    // Client area relative to the window rectangle (the non-client insets).
    RECT clientInsetsLocked(const Window& w);
    // The title bar's OK button (WS_EX_CAPTIONOKBTN) relative to the window rectangle; empty
    // when the window has none.
    RECT captionOkRectLocked(const Window& w);
    // The navigation bar's "ok" (panel pixels) for the foreground window when that is a
    // full-screen dialog with the title-bar OK; empty otherwise.
    RECT navigationOkRectLocked();
    HWND foregroundLocked() const { return m_foreground; }
    // A dialog whose caption the navigation bar draws.
    static bool inNavigationBar(const Window& w) { return w.dialog && w.dialog->inNavigationBar; }
    // Moves a window in the Z order of its siblings: after another sibling, or to HWND_TOP,
    // HWND_BOTTOM, HWND_TOPMOST, HWND_NOTOPMOST.
    void placeLocked(HWND hwnd, HWND insertAfter);
    // Deepest visible window at a panel point, passing over disabled children; or null.
    HWND windowFromPointLocked(POINT panel);

    // --- Windows ---

    // CreateWindowExW: 0 and error set on failure.
    HWND createWindow(CreateParams& params, DWORD& error);
    // DestroyWindow from the owner thread.
    bool destroyWindow(HWND hwnd, DWORD& error);
    // Moves a window; rect in panel pixels relative to the parent. Sends WM_WINDOWPOSCHANGED
    // (with posFlags and what did not change), then WM_MOVE / WM_SIZE, when anything changed or
    // posFlags lacks SWP_NOZORDER (the caller changed the Z order).
    void setRect(HWND hwnd, const RECT& rect, UINT posFlags = SWP_NOZORDER | SWP_NOACTIVATE);
    bool showWindow(HWND hwnd, int command);
    bool enableWindow(HWND hwnd, bool enable);
    // Sets the window text through WM_SETTEXT (sent to the owner thread).
    bool setWindowText(HWND hwnd, std::u16string_view text);
    // The window text: from WM_GETTEXT on the owner thread, from the record otherwise.
    std::u16string windowText(HWND hwnd);

    // --- Timers (WindowTimers.cpp) ---

    // SetTimer for the calling thread: the timer's id, or 0 and error set.
    UINT_PTR setTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc, DWORD& error);
    bool killTimer(HWND hwnd, UINT_PTR id);

    // --- Activation and focus ---

    HWND foreground();
    bool setForeground(HWND hwnd);
    HWND setActive(HWND hwnd);
    // SetFocus on the calling thread; returns the previous focus, or null on failure.
    HWND setFocus(HWND hwnd, bool& failed);
    HWND focus();
    // The focus window of the foreground thread (where keys go).
    HWND inputFocus();

    // --- Messages ---

    LRESULT sendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    // Queued to the owner thread without waiting; the owner handles it as a sent message.
    bool sendNotifyMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    bool postMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    bool postThreadMessage(std::uint32_t threadId, UINT msg, WPARAM wParam, LPARAM lParam);
    // GetMessageW: blocks (interruptibly); false for WM_QUIT.
    bool getMessage(MSG& msg, HWND filter, UINT min, UINT max);
    bool peekMessage(MSG& msg, HWND filter, UINT min, UINT max, UINT flags);
    bool translateMessage(const MSG& msg);
    LRESULT dispatchMessage(const MSG& msg);
    void postQuit(int exitCode);
    // Calls the window's current procedure on the calling thread, without the lock.
    LRESULT callWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

    // --- Input (from automation and the viewer) ---

    // A stylus going down or up at a panel point: WM_LBUTTONDOWN/UP is posted to the window
    // under it (or the capture), in its owner's client coordinates.
    void stylus(POINT panel, bool down);
    // A key: WM_KEYDOWN (whose translation gives character, if any) and WM_KEYUP to the focus
    // of the foreground thread.
    void key(WPARAM vk, char16_t character, bool down);

    // True once every thread that owns windows is blocked in GetMessageW with nothing to do
    // (and, with an idle flusher, once the frame buffer shows that moment), false when the
    // timeout passes first.
    bool waitIdle(std::chrono::milliseconds timeout);

    // --- Idle points (locked) ---

    // Every thread that owns windows waits for input with nothing to do.
    bool idleLocked() const;
    // How many times the window system went idle after work (a thread with windows began to
    // wait, or windows went with their thread) since boot.
    std::uint64_t idleCountLocked() const { return m_idleCount; }
    // The painter draws at each idle point on a thread of its own: while one is set, waitIdle
    // also waits until it reports (idleFlushedLocked) the latest idle point drawn.
    void setIdleFlusherLocked(bool present);
    void idleFlushedLocked(std::uint64_t count);

    // --- The shell's presentation (locked) ---

    // What programs asked of the shell through aygshell.dll, for the taskbar and the panel to
    // honour: per window the SHFS_* bits of its last SHFullScreen call, and the input panel.
    struct ShellPresentation {
        std::unordered_map<std::uint32_t, DWORD> fullScreen; // window handle -> SHFS_* bits
        bool sipUp = false;
        std::uint32_t shellReady = 0; // the shell process whose windows are up
        // The shell's window that is told (kWmShellPresentation) when the foreground window,
        // its full-screen request or the requested bubble changes: the taskbar.
        HWND listener;
        std::optional<std::u16string> bubble; // the notification bubble asked for, if any
        std::uint64_t bubbleSerial = 0;       // counts the requests for a bubble or none
        // What the listener was last told about.
        std::uint32_t toldForeground = 0;
        DWORD toldBits = 0;
        std::uint64_t toldSerial = 0;
    };
    ShellPresentation& shellLocked() { return m_shell; }
    // The SHFS_* bits the foreground window asked for last (0: none).
    DWORD foregroundFullScreenLocked();
    // Posts kWmShellPresentation to the listener when what it shows may have to change.
    void notifyShellLocked();
    // Automation: asks the shell for a notification bubble with this text, or for none.
    void requestBubble(std::optional<std::u16string> text);

    // --- Icons ---

    // LoadIconW keeps the image of each icon it hands out (an RT_ICON resource's bytes), so
    // that the system can draw it after the module is gone.
    void addIcon(HICON icon, std::vector<std::uint8_t> image);
    // The image behind an icon handle, or null (the system's own icons, unknown handles).
    std::shared_ptr<const std::vector<std::uint8_t>> iconLocked(HICON icon) const;

    // --- Lifetime ---

    // Drops the windows and the queue of an ending thread or process without calling their
    // procedures (the program's code may be gone).
    void threadEnded(std::uint32_t threadId);
    void processEnded(std::uint32_t pid);
    // After a soft reset stopped every process: what programs asked of the shell and the
    // icons of their modules go.
    void reboot();

    // A window moved or changed its size: the system draws it again at the panel's next update
    // (through the hook the device hands in; none: nothing is drawn).
    void invalidate(HWND hwnd);
    void setInvalidateHook(std::function<void(HWND)> hook);

    static std::uint32_t currentThreadId();
    static std::uint32_t currentProcessId();

private:
    // A stylus event on a title bar's OK button; true when it was one (lock may be released).
    bool captionOkTapLocked(std::unique_lock<std::mutex>& lock, HWND target, POINT panel,
                            bool down);
    friend class DialogManager;

    LRESULT sendToOtherThread(ThreadQueue& target, std::shared_ptr<SentMessage> sent,
                              std::unique_lock<std::mutex>& lock);
    // Handles every message sent to the calling thread (lock held on entry and exit).
    void handleSentLocked(ThreadQueue& self, std::unique_lock<std::mutex>& lock);
    bool takePostedLocked(ThreadQueue& self, MSG& msg, HWND filter, UINT min, UINT max,
                          bool remove);
    // A WM_TIMER of a due timer that passes the filter; remove restarts its period.
    bool takeTimerLocked(ThreadQueue& self, MSG& msg, HWND filter, UINT min, UINT max, bool remove);
    // The earliest time one of the thread's timers is due, or max() without timers.
    std::chrono::steady_clock::time_point nextTimerLocked(const ThreadQueue& self) const;
    // Calls the TIMERPROC of the calling thread's timer that a WM_TIMER names; false when the
    // message names none (it then goes to the window procedure).
    bool dispatchTimerProc(const MSG& msg);
    // Sends WM_WINDOWPOSCHANGED with the window's present place and these flags.
    void sendPosChanged(HWND hwnd, UINT flags);
    void dropWindowLocked(HWND hwnd);
    void removeQueueLocked(ThreadQueue& q);
    // A thread with windows began to wait, or windows went: counts an idle point if it is one.
    void wentIdleLocked();
    void destroyTree(HWND hwnd);
    void raiseLocked(HWND top);
    void activateOnOwnerThread(HWND hwnd, bool active, HWND other);
    void fixFocusAfterLossLocked(HWND gone);
    HWND nextTopLevelToActivateLocked(HWND except);
    int scaleOfProcess(std::uint32_t pid);

    Kernel& m_kernel;
    Display& m_display;
    std::mutex m_lock;
    std::condition_variable_any m_changed;
    std::function<void(HWND)> m_invalidate; // set at boot, cleared at power-off (locked)

    std::unordered_map<std::uint32_t, std::unique_ptr<Window>> m_windows;
    std::vector<HWND> m_topLevel; // topmost first
    std::uint32_t m_nextHandle = 0x00010000;
    std::vector<std::shared_ptr<WindowClass>> m_classes; // program and system classes
    ATOM m_nextAtom = 0xC000;
    std::unordered_map<std::uint32_t, std::unique_ptr<ThreadQueue>> m_queues;
    HWND m_foreground;
    HWND m_stylusTarget;  // the window that got the stylus down, for the up
    HWND m_captionOkDown; // the window whose title-bar OK got the stylus down
    ShellPresentation m_shell;
    std::unordered_map<std::uint32_t, std::shared_ptr<const std::vector<std::uint8_t>>> m_icons;
    std::uint64_t m_idleCount = 0;
    std::uint64_t m_flushedCount = 0;
    bool m_idleFlusher = false;
};

} // namespace device
