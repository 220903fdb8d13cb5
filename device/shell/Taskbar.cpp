/*
 * Runs the shell's taskbar window. Its procedure lays out the Start button and the clock when the
 * window is made, and keeps the clock text current with a timer that rearms itself each minute.
 * Taps become a launcher toggle or an OK command for the foreground window, and shell presentation
 * messages hide or show the bar. TaskbarState, kept by the window system, holds what automation
 * and the painter read; the helpers read and change it under the window system's lock and release
 * the lock before ShowWindow, PostMessageW or Launcher calls. startShell starts the shell's
 * process and waits for it to report ready.
 */
#include "device/shell/Taskbar.h"

#include <chrono>
#include <ctime>
#include <mutex>

#include "device/kernel/ApiEntry.h"
#include "device/kernel/Kernel.h"
#include "device/paint/AppearanceHash.h"
#include "device/paint/PaintRegistry.h"
#include "device/shell/Launcher.h"
#include "device/shell/NotificationBubble.h"
#include "device/shell/ShellPaint.h"
#include "device/shell/ShellProcess.h"
#include "device/shell/ShellSettings.h"
#include "device/window/InternalMessages.h"
#include "device/window/WindowSystem.h"
#include "platform/shell.h"

namespace device {

namespace {

// The only timer id the procedure acts on; a WM_TIMER with any other id is ignored.
constexpr UINT_PTR kClockTimer = 1;

bool contains(const RECT& r, int x, int y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// Sets the clock to the present local time and the timer to just after the next minute.
void updateClock(HWND hwnd) {
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    std::u16string text = Taskbar::formatClock(local.tm_hour, local.tm_min);
    {
        WindowSystem& ws = *bootedParts()->windows;
        std::lock_guard lock(ws.lock());
        // Only a changed text is stored and announced, so waiters on changed() wake only when the
        // shown minute differs.
        if (auto* state = ws.stateLocked<TaskbarState>(hwnd); state && state->clockText != text) {
            state->clockText = std::move(text);
            ws.changed().notify_all();
        }
    }
    // This is the time into the current minute, counted from the epoch. At 20.300 s past the
    // minute, sinceMinute is 20300 ms and the delay is 60000 - 20300 + 50 = 39750 ms, so the tick
    // lands 50 ms after the minute turns.
    auto sinceMinute =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()) %
        std::chrono::minutes(1);
    auto untilNext = std::chrono::minutes(1) - sinceMinute + std::chrono::milliseconds(50);
    // Each call sets the delay afresh, so a late tick still aims at the next minute's start rather
    // than drifting.
    SetTimer(hwnd, kClockTimer, static_cast<UINT>(untilNext.count()), nullptr);
}

void onTap(HWND hwnd, int x, int y) {
    WindowSystem& ws = *bootedParts()->windows;
    bool onStart;
    HWND okFor;
    {
        std::lock_guard lock(ws.lock());
        auto* state = ws.stateLocked<TaskbarState>(hwnd);
        // Coordinates are the bar's client pixels; a hidden Start icon takes no taps.
        onStart = state && !state->startIconHidden && contains(state->startButton, x, y);
        Window* bar = ws.windowLocked(hwnd, false);
        // The navigation OK rectangle is in panel coordinates, so the tap is shifted by the bar's
        // origin before it is tested.
        RECT ok = ws.navigationOkRectLocked();
        if (bar && contains(ok, bar->rect.left + x, bar->rect.top + y))
            okFor = ws.foregroundLocked();
    }
    // The Start button wins when both regions are hit. Neither the toggle nor the post runs under
    // the window system's lock.
    if (onStart)
        Launcher::toggle();
    else if (okFor)
        PostMessageW(okFor, WM_COMMAND, MAKELONG(IDOK, BN_CLICKED), 0);
}

// Follows the foreground window's full-screen request and the bubble automation asked for.
void onPresentation(HWND hwnd) {
    WindowSystem& ws = *bootedParts()->windows;
    DWORD bits = 0;
    bool visible = false;
    std::optional<std::u16string> bubble;
    ShellSettings settings;
    {
        std::lock_guard lock(ws.lock());
        Window* w = ws.windowLocked(hwnd, false);
        auto* state = ws.stateLocked<TaskbarState>(hwnd);
        if (!w || !state)
            return;
        bits = ws.foregroundFullScreenLocked();
        visible = (w->style & WS_VISIBLE) != 0;
        // The flag is recorded under the lock, so later paints and taps see the foreground
        // window's latest request.
        state->startIconHidden = (bits & SHFS_HIDESTARTICON) != 0;
        settings = state->settings;
        bubble = ws.shellLocked().bubble;
    }
    bool hide = (bits & SHFS_HIDETASKBAR) != 0;
    // ShowWindow runs only on a change: when hiding is wanted and the bar is visible, or showing
    // is wanted and it is hidden.
    if (hide == visible)
        ShowWindow(hwnd, hide ? SW_HIDE : SW_SHOWNA);
    if (hide)
        Launcher::hide();
    // This runs on every presentation message, with the copied settings and whatever bubble the
    // window system holds, which may be none.
    NotificationBubble::show(bubble, settings);
}

} // namespace

// Only a visible top-level foreground window gives its text; a child, a hidden window or no
// foreground gives an empty title. The caller holds the lock.
std::u16string TaskbarState::title(WindowSystem& windows) {
    Window* fg = windows.windowLocked(windows.foregroundLocked(), false);
    return fg && !fg->parent && (fg->style & WS_VISIBLE) ? fg->text : std::u16string();
}

// Folds into one value everything the bar's look depends on, including state kept outside
// TaskbarState: the launcher's visibility, the foreground title and the right edge of the OK
// rectangle.
std::uint64_t TaskbarState::appearance(WindowSystem& windows) const {
    Window* launcher = windows.windowLocked(Launcher::findLocked(windows), false);
    return AppearanceHash()
        .add(clockText)
        .add(fontPixels)
        .add(fontBold)
        .add(launcher && (launcher->style & WS_VISIBLE))
        .add(startIconHidden)
        .add(std::u16string_view(title(windows)))
        .add(windows.navigationOkRectLocked().right)
        .value();
}

void Taskbar::registerClass(WindowSystem& windows) {
    windows.registerSystemClass(kClassName, proc);
    // The painter is registered under the same class name as the window procedure.
    PaintRegistry::add(kClassName, ShellPaint::taskbar);
}

HWND Taskbar::create(const ShellSettings& settings) {
    // The bar spans the panel's width at the top and is menuBarHeight tall. The settings reach
    // WM_CREATE through lpCreateParams and are copied there, so the caller's object only has to
    // last through this call.
    HWND bar = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kClassName, u"",
                               WS_POPUP, 0, 0, WindowSystem::kPanelWidth, settings.menuBarHeight,
                               HWND{}, HMENU{}, HINSTANCE{}, const_cast<ShellSettings*>(&settings));
    if (bar)
        ShowWindow(bar, SW_SHOWNA);
    return bar;
}

LRESULT Taskbar::proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE: {
        auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        const auto& settings = *static_cast<const ShellSettings*>(cs->lpCreateParams);
        auto state = std::make_unique<TaskbarState>();
        int height = cs->cy;
        // The Start button is a square and a half of the bar; the clock takes what "00:00"
        // needs in the bar's font, and a margin.
        state->fontPixels = std::min(
            ShellSettings::fontPixels(settings.barFontHeight, settings.logicalDpi), height * 3 / 4);
        state->fontBold = settings.barFontBold;
        // With the default 52-pixel bar and an 800 bar font at 192 DPI, fontPixels is min(21, 39)
        // = 21. The Start button is then {0, 0, 78, 52}, and the clock is 21 * 3 + 26 = 89 pixels
        // wide against the right edge.
        state->startButton = {0, 0, height * 3 / 2, height};
        int clockWidth = state->fontPixels * 3 + height / 2;
        state->clock = {cs->cx - clockWidth, 0, cs->cx, height};
        state->settings = settings;
        WindowSystem& ws = *bootedParts()->windows;
        ws.setState(hwnd, std::move(state));
        {
            std::lock_guard lock(ws.lock());
            // The bar makes itself the window system's shell listener, the window that
            // kWmShellPresentation messages reach.
            ws.shellLocked().listener = hwnd;
            ws.notifyShellLocked();
        }
        // The first update fills in the text and starts the timer; each WM_TIMER then rearms it.
        updateClock(hwnd);
        return 0;
    }
    case kWmShellPresentation:
        onPresentation(hwnd);
        return 0;
    case WM_TIMER:
        if (wParam == kClockTimer)
            updateClock(hwnd);
        return 0;
    case WM_LBUTTONUP:
        // The coordinates are the signed 16-bit halves of lParam; the short casts keep negative
        // values negative.
        onTap(hwnd, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        return 0;
    case WM_CLOSE:
        return 0; // the taskbar stays as long as the shell runs
    default:
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

std::uint32_t Taskbar::startShell(Kernel& kernel, WindowSystem& ws, Registry& registry) {
    std::uint32_t pid = 0;
    auto body = [&kernel, &ws, &registry] { return ShellProcess::run(kernel, ws, registry); };
    // A true result from startProcess means the start failed, and 0 then stands for "no process".
    if (kernel.startProcess(kShellPath, u"", body, pid))
        return 0;
    // The device is up once the shell's windows are: whoever taps the panel next finds them.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartTimeoutMs);
    std::unique_lock lock(ws.lock());
    // Lock order here is the window system's lock, then the kernel's; the predicate runs with the
    // first one already held.
    auto settled = [&] {
        if (ws.shellLocked().shellReady == pid)
            return true;
        // A shell that ended (or is stopped) before it was ready is not waited for.
        std::lock_guard kernelLock(kernel.lock());
        return !kernel.processLocked(pid) || kernel.shuttingDownLocked();
    };
    // In slices: the kernel's power-off does not wake the window system's waiters.
    while (!settled() && std::chrono::steady_clock::now() < deadline)
        ws.changed().wait_for(lock, std::chrono::milliseconds(20));
    // The pid is returned whether the shell became ready, ended or ran out of time.
    return pid;
}

HWND Taskbar::findLocked(WindowSystem& windows) {
    // Takes the first top-level window whose state is a TaskbarState; the caller holds the lock.
    for (HWND h : windows.topLevelLocked()) {
        Window* w = windows.windowLocked(h, false);
        if (w && dynamic_cast<TaskbarState*>(w->state.get()))
            return h;
    }
    return {};
}

POINT Taskbar::startButtonPoint(WindowSystem& windows) {
    std::lock_guard lock(windows.lock());
    HWND bar = findLocked(windows);
    Window* w = windows.windowLocked(bar);
    auto* state = windows.stateLocked<TaskbarState>(bar);
    if (!w || !state)
        return {-1, -1};
    RECT r = state->startButton;
    // The client-rectangle centre is moved into panel coordinates: a {0, 0, 78, 52} button on a
    // bar at the panel's origin gives (39, 26).
    return {w->rect.left + (r.left + r.right) / 2, w->rect.top + (r.top + r.bottom) / 2};
}

std::u16string Taskbar::clockText(WindowSystem& windows) {
    std::lock_guard lock(windows.lock());
    auto* state = windows.stateLocked<TaskbarState>(findLocked(windows));
    return state ? state->clockText : std::u16string();
}

std::u16string Taskbar::formatClock(int hour, int minute) {
    std::u16string text;
    // Hours are not padded (9 gives "9", 23 gives "23"), while minutes always have two digits (5
    // gives "05").
    if (hour >= 10)
        text += static_cast<char16_t>(u'0' + hour / 10);
    text += static_cast<char16_t>(u'0' + hour % 10);
    text += u':';
    text += static_cast<char16_t>(u'0' + minute / 10);
    text += static_cast<char16_t>(u'0' + minute % 10);
    return text;
}

} // namespace device
