#pragma once

// The painter: brings the frame buffer up to date with the window tree. Every visible window of
// a system class (and every dialog) is drawn with cairo straight into the RGB565 frame buffer,
// bottom-up in Z order; windows of classes a program registered itself are never drawn over:
// the program draws them (a full-screen game writes the frame buffer itself).
//
// Only what changed is redrawn. A flush compares each visible window with what the last flush
// drew (its place on the panel, styles, text, the window below it, and its control record's
// WindowState::appearance()), and repaints only the areas of windows that changed, appeared or
// went away, plus the areas invalidate() named. Where no window is, the frame shows the desktop
// (black, as the frame boots).
//
// Rendering runs in flush(): on a thread of the painter's own at every idle point of the window
// system (every thread with windows waits for input), so that a program reading the frame buffer
// directly sees what the window system shows, and whenever something reads the panel
// (Display::composePanel), so screenshots and the viewer always show a current image. It reads
// records under the window system's lock and calls no window procedure.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/window.h"

namespace device {

class Display;
class Memory;
class WindowSystem;
struct Window;

class Painter {
public:
    Painter(WindowSystem& windows, Display& display, Memory& memory);
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    // Draws what changed since the last flush. Safe from any thread that does not hold the
    // window system's lock.
    void flush();
    // Makes a window's whole area (a panel rectangle) be drawn again at the next flush, even if
    // nothing about it changed (InvalidateRect; a clock that ticks).
    void invalidate(HWND hwnd);
    void invalidate(const RECT& panel);
    // Everything is drawn again at the next flush.
    void invalidateAll();
    // The frame buffer was laid out anew (black) by a soft reset: nothing drawn is there any
    // more. Called while the scan-out is held, so no flush runs meanwhile.
    void frameLost();

    // How many windows the last flush drew (for tests and benchmarks).
    int lastPaintedWindows() const { return m_lastPainted.load(); }

private:
    struct Entry {
        HWND hwnd;
        RECT rect{};           // on the panel
        RECT clip{};           // rect within every ancestor's client area and the panel
        std::uint64_t key = 0; // what it looked like
        bool programDrawn = false;
        RECT programArea{}; // the part the program draws: its client area within clip
    };

    void collectLocked(std::vector<Entry>& out);
    void collectWindowLocked(HWND hwnd, const RECT& within, HWND below, std::vector<Entry>& out);
    std::uint64_t keyLocked(const Window& w, const RECT& rect, const RECT& clip, HWND below);
    void renderLocked(const std::vector<Entry>& entries, const std::vector<RECT>& damage);
    // The idle flusher's thread: a flush at each idle point after drawn, reported back to the
    // window system.
    void flushAtIdlePoints(std::uint64_t drawn);

    WindowSystem& m_windows;
    Display& m_display;
    Memory& m_memory;
    std::mutex m_flushLock; // one flush at a time; taken before the window system's lock
    std::mutex m_pendingLock;
    std::vector<RECT> m_pending;                      // invalidated panel areas
    std::vector<HWND> m_pendingWindows;               // invalidated windows
    std::unordered_map<std::uint32_t, Entry> m_drawn; // by handle: what the frame shows
    bool m_frameLost = false;                         // guarded by m_pendingLock
    std::atomic<int> m_lastPainted{0};
    bool m_stopping = false; // guarded by the window system's lock
    std::thread m_idleFlusher;
};

} // namespace device
