/*
 * Builds and runs the Start list of programs. toggle() rereads \Windows through listPrograms and
 * fill() each time the list is shown. fill() stores the entries in the window's LauncherState and
 * resizes the window, and onTap maps a tap's y to an entry and starts that program. State and
 * Window fields are read only under the WindowSystem lock, while ShowWindow, SetWindowPos and
 * process start run after the lock is released. entryPoint uses the same row arithmetic as onTap
 * to find an entry's centre.
 */
#include "device/shell/Launcher.h"

#include <algorithm>
#include <mutex>

#include "device/core/Text.h"
#include "device/kernel/ApiEntry.h"
#include "device/kernel/Kernel.h"
#include "device/paint/AppearanceHash.h"
#include "device/paint/PaintRegistry.h"
#include "device/shell/ControlPanel.h"
#include "device/shell/ShellPaint.h"
#include "device/shell/ShellSettings.h"
#include "device/window/WindowSystem.h"
#include "platform/files.h"

namespace device {

namespace {

constexpr std::u16string_view kExtension = u".exe";
// The list is half the panel's width.
constexpr int kWidth = WindowSystem::kPanelWidth / 2;

// Lays the list out below the taskbar, one row an entry, as long as the panel allows.
void fill(HWND hwnd) {
    auto entries = Launcher::listPrograms();
    WindowSystem& ws = *bootedParts()->windows;
    RECT rect;
    {
        std::lock_guard lock(ws.lock());
        auto* state = ws.stateLocked<LauncherState>(hwnd);
        Window* w = ws.windowLocked(hwnd);
        if (!state || !w)
            return;
        int top = w->rect.top;
        // The rows that fit between the window's top and the panel's bottom, never fewer than 1.
        // For example, top 26, a panel height of 320 and rowHeight 28 give 294/28 = 10 rows, and
        // any further entries are dropped.
        int room = std::max(1, (WindowSystem::kPanelHeight - top) / state->rowHeight);
        if (static_cast<int>(entries.size()) > room)
            entries.resize(static_cast<std::size_t>(room));
        state->entries = std::move(entries);
        // An empty list still keeps one row's height.
        int rows = std::max<int>(1, static_cast<int>(state->entries.size()));
        rect = {0, top, kWidth, top + rows * state->rowHeight};
    }
    // The rectangle was computed under the lock and the window is moved after the lock is
    // released.
    SetWindowPos(hwnd, HWND_TOP, rect.left, rect.top, rect.right - rect.left,
                 rect.bottom - rect.top, SWP_NOACTIVATE);
}

void onTap(HWND hwnd, int y) {
    WindowSystem& ws = *bootedParts()->windows;
    std::u16string path;
    {
        std::lock_guard lock(ws.lock());
        auto* state = ws.stateLocked<LauncherState>(hwnd);
        if (!state || y < 0)
            return;
        // Rows are rowHeight tall from the client top. For example, y 60 with rowHeight 28 falls
        // in row 2.
        auto row = static_cast<std::size_t>(y / state->rowHeight);
        if (row >= state->entries.size())
            return;
        path = state->entries[row].path;
    }
    // The list is hidden before the start, so it is out of the way while the program loads.
    ShowWindow(hwnd, SW_HIDE);
    std::uint32_t pid = 0;
    // A program that does not load leaves nothing behind; the shell goes on.
    if (bootedParts()->kernel->startProcess(path, u"", pid) != 0)
        pid = 0;
    // The state is looked up again because the lock was released while the process started.
    // Waiters on changed() are woken with lastStarted set, or set to 0 when the start failed.
    std::lock_guard lock(ws.lock());
    if (auto* state = ws.stateLocked<LauncherState>(hwnd)) {
        state->lastStarted = pid;
        ws.changed().notify_all();
    }
}

} // namespace

// Always has a value: the names in list order.
std::optional<std::vector<std::u16string>> LauncherState::items() const {
    std::vector<std::u16string> names;
    for (const Entry& e : entries)
        names.push_back(e.name);
    return names;
}

std::uint64_t LauncherState::appearance(WindowSystem&) const {
    AppearanceHash h;
    // Row height, font and names in order are folded into one value, so a change in any of them
    // normally changes the result.
    h.add(rowHeight).add(fontPixels).add(fontBold);
    for (const Entry& e : entries)
        h.add(e.name);
    return h.value();
}

void Launcher::registerClass(WindowSystem& windows) {
    windows.registerSystemClass(kClassName, proc);
    PaintRegistry::add(kClassName, ShellPaint::launcher);
}

HWND Launcher::create(const ShellSettings& settings) {
    // The settings go in as lpCreateParams and are read only during WM_CREATE. The window starts
    // one menu bar height tall, just below the menu bar.
    return CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kClassName, u"Start", WS_POPUP, 0,
                           settings.menuBarHeight, kWidth, settings.menuBarHeight, HWND{}, HMENU{},
                           HINSTANCE{}, const_cast<ShellSettings*>(&settings));
}

LRESULT Launcher::proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE: {
        auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        const auto& settings = *static_cast<const ShellSettings*>(cs->lpCreateParams);
        auto state = std::make_unique<LauncherState>();
        state->fontPixels =
            ShellSettings::fontPixels(settings.systemFontHeight, settings.logicalDpi);
        state->fontBold = settings.systemFontBold;
        // Rows are 1.5 font heights plus 4. For example, a 16-pixel font gives rows of 28.
        state->rowHeight = state->fontPixels * 3 / 2 + 4;
        bootedParts()->windows->setState(hwnd, std::move(state));
        return 0;
    }
    case WM_LBUTTONUP:
        // The y coordinate is cast to short so that a value above the client area stays negative,
        // which onTap then ignores.
        onTap(hwnd, static_cast<short>(HIWORD(lParam)));
        return 0;
    case WM_ACTIVATE:
        // A tap anywhere else closes the list, as a menu does.
        if (LOWORD(wParam) == WA_INACTIVE)
            ShowWindow(hwnd, SW_HIDE);
        return 0;
    // Closing only hides the launcher; the window and its state are kept.
    case WM_CLOSE:
        ShowWindow(hwnd, SW_HIDE);
        return 0;
    default:
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

void Launcher::hide() {
    WindowSystem& ws = *bootedParts()->windows;
    HWND launcher;
    {
        std::lock_guard lock(ws.lock());
        launcher = findLocked(ws);
        Window* w = ws.windowLocked(launcher);
        // Returns early when the launcher was not found or is already hidden.
        if (!w || !(w->style & WS_VISIBLE))
            return;
    }
    ShowWindow(launcher, SW_HIDE);
}

void Launcher::toggle() {
    WindowSystem& ws = *bootedParts()->windows;
    HWND launcher;
    bool visible;
    {
        std::lock_guard lock(ws.lock());
        launcher = findLocked(ws);
        Window* w = ws.windowLocked(launcher);
        if (!w)
            return;
        visible = (w->style & WS_VISIBLE) != 0;
    }
    if (visible) {
        ShowWindow(launcher, SW_HIDE);
        return;
    }
    // The list is filled before it is shown, so a program added since the last showing appears.
    fill(launcher);
    ShowWindow(launcher, SW_SHOW);
}

HWND Launcher::findLocked(WindowSystem& windows) {
    // The launcher is recognised by its state's type, not by class or title; the first top-level
    // window that has a LauncherState is returned.
    for (HWND h : windows.topLevelLocked()) {
        Window* w = windows.windowLocked(h, false);
        if (w && dynamic_cast<LauncherState*>(w->state.get()))
            return h;
    }
    return {};
}

POINT Launcher::entryPoint(WindowSystem& windows, std::u16string_view name) {
    std::lock_guard lock(windows.lock());
    HWND launcher = findLocked(windows);
    Window* w = windows.windowLocked(launcher);
    auto* state = windows.stateLocked<LauncherState>(launcher);
    if (!w || !state || !(w->style & WS_VISIBLE))
        return {-1, -1};
    RECT client = windows.clientScreenRectLocked(*w);
    for (std::size_t i = 0; i < state->entries.size(); ++i) {
        if (equalsIgnoringCase(state->entries[i].name, name)) {
            // For example, client.top 26, i 2 and rowHeight 28 give a centre y of 26 + 56 + 14 =
            // 96.
            int top = client.top + static_cast<int>(i) * state->rowHeight;
            return {(client.left + client.right) / 2, top + state->rowHeight / 2};
        }
    }
    return {-1, -1};
}

std::vector<LauncherState::Entry> Launcher::listPrograms() {
    std::vector<LauncherState::Entry> entries;
    WIN32_FIND_DATAW found{};
    HANDLE find = FindFirstFileW(u"\\Windows\\*.exe", &found);
    if (find == INVALID_HANDLE_VALUE)
        return entries;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            continue;
        std::u16string file(found.cFileName);
        // A file named only ".exe" would leave an empty name, so it is skipped.
        if (file.size() <= kExtension.size())
            continue;
        std::u16string name = file.substr(0, file.size() - kExtension.size());
        std::u16string path = u"\\Windows\\" + file;
        // The device's own programs go by what they are.
        if (equalsIgnoringCase(path, ControlPanel::kPath))
            name = kControlPanelName;
        entries.push_back({name, path});
    } while (FindNextFileW(find, &found));
    FindClose(find);
    // Sorting comes after the renaming, so the control panel sorts under "Control Panel", not
    // "ctlpnl".
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return foldCase(a.name) < foldCase(b.name); });
    return entries;
}

} // namespace device
