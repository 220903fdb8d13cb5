// What keeps the LCD's two blocking flags true: the SHFullScreen hook (notFullScreen) and the
// watcher thread's foreground check (covered). The watcher also re-applies QVGA after a resume
// and carries full-width child windows of the game into the back buffer for a few passes after
// each switch to QVGA.

#include <algorithm>
#include <cstdint>

#include "platform/display.h"
#include "platform/kernel.h"
#include "platform/memory.h"
#include "platform/window.h"
#include "shim/ShimState.h"

namespace {

constexpr int kChildWalk = 5;

// What one foreground check found; LCDOverlapProc writes into it, and the check publishes
// `covered` once at the end, so that no thread sees a passing value.
struct LCDPass {
    HWND game;
    bool covered;
};

// The visible ones among the first five children of parent (the walk ends early at a null
// handle or one that is no window), with their screen rectangles. Returns how many.
int LCDVisibleChildren(HWND parent, RECT (&rects)[kChildWalk]) {
    int count = 0;
    HWND child = GetWindow(parent, GW_CHILD);
    for (int i = 0; i < kChildWalk && child && IsWindow(child); ++i) {
        RECT r{};
        if (IsWindowVisible(child) && GetWindowRect(child, &r))
            rects[count++] = r;
        child = GetWindow(child, GW_HWNDNEXT);
    }
    return count;
}

// A game window has no visible child among its first five that leaves a strip of the screen's
// width uncovered.
bool LCDFullWidthChildren(HWND window) {
    RECT rects[kChildWalk];
    const int count = LCDVisibleChildren(window, rects);
    const LONG width = LCDLoad(g_shim.screenWidth);
    for (int i = 0; i < count; ++i) {
        if (rects[i].left > 0 || rects[i].right < width)
            return false;
    }
    return true;
}

// Counts a hook call for as long as it runs, also when the device unwinds the thread out of it.
struct LCDHookScope {
    LCDHookScope() { std::atomic_ref<DWORD>(g_shim.hookCalls).fetch_add(1); }
    ~LCDHookScope() { std::atomic_ref<DWORD>(g_shim.hookCalls).fetch_sub(1); }
    LCDHookScope(const LCDHookScope&) = delete;
    LCDHookScope& operator=(const LCDHookScope&) = delete;
};

void LCDPowerOn() {
    LCDLockGuard lock(g_lcdLock);
    if (!LCDLoad(g_shim.stopping) && LCDLoad(g_shim.qvgaActive))
        LCDSetQVGA();
}

} // namespace

BOOL LCDFullScreenHook(HWND window, DWORD state) {
    LCDHookScope scope;
    HWND fullScreen = LCDLoad(g_shim.fullScreenWnd);
    bool decide = true;
    if (!fullScreen) {
        // The first window named becomes the full-screen window; a null one changes nothing.
        if (!window)
            decide = false;
        else if (std::atomic_ref<HWND>(g_shim.fullScreenWnd)
                     .compare_exchange_strong(fullScreen, window, std::memory_order_relaxed))
            fullScreen = window;
    }
    if (decide) {
        LCDStore(g_shim.notFullScreen, DWORD(window == fullScreen ? 0 : 1));
        LCDChooseMode();
    }
    const FARPROC real = LCDLoad(g_shim.pfnSHFullScreen);
    return real ? CallProc<BOOL(HWND, DWORD)>(real, window, state) : FALSE;
}

BOOL LCDOverlapProc(HWND window, LPARAM parameter) {
    auto& pass = *reinterpret_cast<LCDPass*>(parameter);
    if (window == pass.game)
        return FALSE; // windows below the game never cover it
    if (!IsWindowVisible(window) || window == LCDLoad(g_shim.taskbarWnd) ||
        window == LCDLoad(g_shim.menuBarWnd))
        return TRUE;
    RECT r{};
    if (!GetWindowRect(window, &r))
        return TRUE;
    const RECT& fs = g_shim.fullScreenRect;
    // Edges that only touch do not overlap.
    if (LCDLoad(fs.left) >= r.right || LCDLoad(fs.right) <= r.left || LCDLoad(fs.top) >= r.bottom ||
        LCDLoad(fs.bottom) <= r.top)
        return TRUE;
    pass.covered = true;
    return FALSE;
}

void LCDCheckForeground() {
    HWND game = LCDLoad(g_shim.gameWnd);
    const bool fresh = !game || !IsWindow(game);
    if (fresh) {
        game = GetForegroundWindow();
        DWORD pid = 0;
        if (game)
            GetWindowThreadProcessId(game, &pid);
        if (!game || pid != g_shim.processId || !LCDFullWidthChildren(game))
            game = HWND{};
    }
    LCDPass pass{game, true};
    // With no game window known, no foreground window is not the game in front.
    RECT rect{};
    if (game && GetForegroundWindow() == game && GetWindowRect(game, &rect)) {
        pass.covered = false;
        if (FARPROC findMenuBar = LCDLoad(g_shim.pfnSHFindMenuBar))
            LCDStore(g_shim.menuBarWnd, CallProc<HWND(HWND)>(findMenuBar, game));
        LCDStore(g_shim.fullScreenRect.left, rect.left);
        LCDStore(g_shim.fullScreenRect.top, rect.top);
        LCDStore(g_shim.fullScreenRect.right, rect.right);
        LCDStore(g_shim.fullScreenRect.bottom, rect.bottom);
        EnumWindows(LCDOverlapProc, reinterpret_cast<LPARAM>(&pass));
    }
    // A window found by this search but covered is not kept; one kept from an earlier pass is.
    LCDStore(g_shim.gameWnd, pass.covered && fresh ? HWND{} : game);
    LCDStore(g_shim.covered, DWORD(pass.covered ? 1 : 0));
    LCDChooseMode();
}

void LCDPartialRefresh() {
    const HWND game = LCDLoad(g_shim.gameWnd);
    if (!game)
        return;
    // The window calls come first, outside the lock.
    RECT rects[kChildWalk];
    const int count = LCDVisibleChildren(game, rects);
    const LONG width = LCDLoad(g_shim.screenWidth);
    const LONG height = LCDLoad(g_shim.screenHeight);
    const LONG half = height / 2;
    struct Lines {
        std::int64_t top, bottom;
    } spans[kChildWalk];
    int spanCount = 0;
    for (int i = 0; i < count; ++i) {
        const RECT& r = rects[i];
        if (r.left != 0 || r.right != width)
            continue;
        // A child across the middle would be read from lines the back buffer itself occupies.
        if (!(r.bottom < half || r.top > half))
            continue;
        std::int64_t top = r.top, bottom = r.bottom;
        if (height == 320) {
            top *= 2;
            bottom *= 2;
        }
        // Within the frame: VGA lines 0 to 638 only.
        top = std::max<std::int64_t>(top & ~std::int64_t(1), 0);
        bottom = std::min<std::int64_t>(bottom & ~std::int64_t(1), 640);
        spans[spanCount++] = {top, bottom};
    }

    LCDLockGuard lock(g_lcdLock);
    if (LCDLoad(g_shim.stopping) || !LCDLoad(g_shim.qvgaActive) ||
        LCDLoad(g_shim.refreshCountdown) <= 0)
        return;
    for (int i = 0; i < spanCount; ++i) {
        for (std::int64_t n = spans[i].top; n < spans[i].bottom; n += 2)
            LCDShrinkLine(LONG(n));
    }
    LCDStore(g_shim.refreshCountdown, LCDLoad(g_shim.refreshCountdown) - 1);
}

DWORD LCDWatchThread(LPVOID) {
    const HANDLE waits[2] = {LCDLoad(g_shim.stopEvent), LCDLoad(g_shim.powerQueue)};
    const DWORD count = waits[1] ? 2 : 1;
    DWORD timeout = 50;
    DWORD lastPowerState = POWER_STATE_ON;
    for (;;) {
        const DWORD result = WaitForMultipleObjects(count, waits, FALSE, timeout);
        if (result == WAIT_OBJECT_0 || result == WAIT_ABANDONED)
            break;
        // Read with room for the largest message the queue takes, so that one of another size
        // is drained and ignored instead of staying queued and waking every wait at once.
        POWER_BROADCAST message[2] = {};
        DWORD bytes = 0;
        DWORD flags = 0;
        if (waits[1] && ReadMsgQueue(waits[1], message, sizeof message, &bytes, 0, &flags)) {
            if (bytes == sizeof(POWER_BROADCAST) && message[0].Message == PBT_TRANSITION) {
                const DWORD state = message[0].Flags & 0xFFFF0000;
                if (state != lastPowerState) {
                    lastPowerState = state;
                    if (state == POWER_STATE_ON)
                        LCDPowerOn();
                }
            }
            continue;
        }
        LCDCheckForeground();
        timeout = LCDLoad(g_shim.qvgaActive) ? 500 : 100;
        if (LCDLoad(g_shim.refreshCountdown) != 0 && LCDLoad(g_shim.gameWnd))
            LCDPartialRefresh();
    }
    LCDTrace(u"Thread exiting");
    return 0;
}
