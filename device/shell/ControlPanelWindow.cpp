/*
 * Shows every item of every .cpl in \Windows in one list and opens the one the user taps. run()
 * creates the window, and WM_NCCREATE gives it a State before WM_CREATE puts the list box into
 * that State. fillList then loads the applets into a vector that belongs to run(), fills the list
 * and points the State at that vector. A tap looks up the entry's applet and item in the State and
 * sends CPL_DBLCLK. Closing the window ends run()'s message loop, and only then are the applets
 * closed.
 */
#include "device/shell/ControlPanelWindow.h"

#include <algorithm>

#include "device/controls/Control.h"
#include "device/core/Metrics.h"
#include "device/core/Text.h"
#include "device/kernel/ApiEntry.h"
#include "device/shell/ShellMetrics.h"
#include "device/window/InternalMessages.h"
#include "device/window/WindowSystem.h"
#include "platform/files.h"

namespace device {

namespace {

using State = ControlPanelWindow::State;

constexpr int kIconSize96 = 16;

// The .cpl files of \Windows, by name ignoring case.
std::vector<std::u16string> appletFiles() {
    // Directories that match the pattern are skipped; if nothing matches, the result is empty.
    std::vector<std::u16string> names;
    WIN32_FIND_DATAW found{};
    HANDLE find = FindFirstFileW(u"\\Windows\\*.cpl", &found);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            names.emplace_back(view(found.cFileName));
    } while (FindNextFileW(find, &found));
    FindClose(find);
    // Folding both names makes the order ignore case, so "mouse.cpl" sorts before "Owner.cpl".
    std::sort(names.begin(), names.end(),
              [](const auto& a, const auto& b) { return foldCase(a) < foldCase(b); });
    return names;
}

// Loads every applet of \Windows and lists the items that filled their record. Broken files
// and items are left out.
void fillList(HWND hwnd, std::vector<std::unique_ptr<CplApplet>>& applets) {
    // Each entry records applets.size() before this applet is pushed, and that number is the index
    // the applet gets in applets. For example, the third file that loads has entries pointing at
    // index 2.
    std::vector<ControlPanelWindow::Entry> entries;
    for (const std::u16string& file : appletFiles()) {
        CplApplet::Failure why;
        auto applet = CplApplet::load(file, hwnd, why);
        if (!applet)
            continue;
        // Unfilled items are skipped, but the item number i still counts them, so open() gets the
        // applet's own index.
        for (std::size_t i = 0; i < applet->items().size(); ++i) {
            const CplApplet::Item& item = applet->items()[i];
            if (item.filled)
                entries.push_back({applets.size(), static_cast<int>(i), item.name, item.icon});
        }
        applets.push_back(std::move(applet));
    }
    // HWND{} is the value returned when the window has no State.
    HWND list = Control::withState<State>(hwnd, HWND{}, [](State& s) { return s.list; });
    for (const auto& e : entries) {
        // The list box has no LBS_SORT, so each string is appended and list positions follow the
        // order of entries.
        auto at = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e.name.c_str()));
        if (at >= 0)
            SendMessageW(list, LB_SETITEMDATA, WPARAM(at), LPARAM(e.icon.value));
    }
    // Only a pointer to run()'s vector is stored, so the State must not be used after run()
    // returns.
    Control::withState<State>(hwnd, [&](State& s) {
        s.entries = std::move(entries);
        s.applets = &applets;
    });
}

// The list box fills the client area. Returning -1 makes the window's creation fail, and run()
// then ends with 1.
LRESULT onCreate(HWND hwnd, const CREATESTRUCTW& cs) {
    RECT client{};
    GetClientRect(hwnd, &client);
    HWND list = CreateWindowExW(0, u"ListBox", u"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY,
                                0, 0, client.right, client.bottom, hwnd,
                                HMENU{static_cast<std::uint32_t>(ControlPanelWindow::kListId)},
                                HINSTANCE{}, nullptr);
    if (!list)
        return -1;
    // Icons of 16 pixels at 96 DPI, 32 at 192.
    int dpi = bootedParts()->windows->logicalDpi();
    SendMessageW(list, kLbSetIconSize, WPARAM(metrics::scaled(kIconSize96, dpi)), 0);
    Control::withState<State>(hwnd, [&](State& s) { s.list = list; });
    return 0;
}

// The user chose list entry index: the item opens; the applet returns when its dialog is done.
void onChoose(HWND hwnd, int index) {
    // Only the applet pointer and item number leave the callback, so the applet's modal dialog
    // runs outside withState. An index past the entries, or -1 from LB_GETCURSEL, yields null and
    // does nothing.
    auto [applet, item] = Control::withState<State>(
        hwnd, std::pair<CplApplet*, int>(nullptr, 0), [&](State& s) -> std::pair<CplApplet*, int> {
            if (!s.applets || index < 0 || static_cast<std::size_t>(index) >= s.entries.size())
                return {nullptr, 0};
            const auto& e = s.entries[static_cast<std::size_t>(index)];
            return {(*s.applets)[e.applet].get(), e.item};
        });
    if (!applet)
        return;
    applet->open(item);
    // A later tap on the same entry opens it again.
    HWND list = GetDlgItem(hwnd, ControlPanelWindow::kListId);
    SendMessageW(list, LB_SETCURSEL, WPARAM(-1), 0);
}

// IDOK is the command of the title bar's "ok".
LRESULT onCommand(HWND hwnd, WPARAM wParam) {
    int id = LOWORD(wParam);
    int code = HIWORD(wParam);
    if (id == IDOK) {
        DestroyWindow(hwnd);
        return 0;
    }
    if (id == ControlPanelWindow::kListId && code == LBN_SELCHANGE) {
        HWND list = GetDlgItem(hwnd, ControlPanelWindow::kListId);
        onChoose(hwnd, static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0)));
    }
    return 0;
}

} // namespace

void ControlPanelWindow::registerClass(WindowSystem& windows) {
    windows.registerSystemClass(kClassName, proc);
}

LRESULT ControlPanelWindow::proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_NCCREATE:
        // The State is created here, before WM_CREATE, because onCreate stores the list box in it.
        bootedParts()->windows->setState(hwnd, std::make_unique<State>());
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    case WM_CREATE:
        return onCreate(hwnd, *reinterpret_cast<const CREATESTRUCTW*>(lParam));
    case WM_COMMAND:
        return onCommand(hwnd, wParam);
    case WM_DESTROY:
        // Posts the quit that ends run()'s GetMessageW loop.
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

// The window covers the shell's work area. It must exist before fillList, because each applet gets
// this window as its owner.
int ControlPanelWindow::run() {
    WindowSystem& ws = *bootedParts()->windows;
    RECT area = ShellMetrics::workArea(ws);
    HWND hwnd = CreateWindowExW(WS_EX_CAPTIONOKBTN, kClassName, kCaption, WS_POPUP | WS_CAPTION,
                                area.left, area.top, area.right - area.left, area.bottom - area.top,
                                HWND{}, HMENU{}, HINSTANCE{}, nullptr);
    if (!hwnd)
        return 1;
    std::vector<std::unique_ptr<CplApplet>> applets;
    fillList(hwnd, applets);
    ShowWindow(hwnd, SW_SHOW);
    SetForegroundWindow(hwnd);
    MSG msg;
    while (GetMessageW(&msg, HWND{}, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    // The applets are closed only after the loop ends, when the window that pointed at this vector
    // is gone.
    for (auto& applet : applets)
        applet->close();
    return 0;
}

} // namespace device
