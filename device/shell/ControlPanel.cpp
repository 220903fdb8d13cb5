#include "device/shell/ControlPanel.h"

#include <algorithm>

#include "device/core/Text.h"
#include "device/kernel/ApiEntry.h"
#include "device/shell/ControlPanelWindow.h"
#include "device/shell/CplApplet.h"
#include "device/window/WindowSystem.h"
#include "platform/kernel.h"

namespace device {

namespace {

// Posted by a second host to the one that has the item open.
constexpr UINT kWmOpenAgain = WM_USER + 1;

// The host window's record: the applet it serves while the item is open.
class HostState : public WindowState {
public:
    CplApplet* applet = nullptr; // owned by openItem; used on the window's own thread only
    int item = 0;
};

void setServed(HWND host, CplApplet* applet, int item) {
    WindowSystem& ws = *bootedParts()->windows;
    std::lock_guard lock(ws.lock());
    if (auto* state = ws.stateLocked<HostState>(host)) {
        state->applet = applet;
        state->item = item;
    }
}

std::pair<CplApplet*, int> served(HWND host) {
    WindowSystem& ws = *bootedParts()->windows;
    std::lock_guard lock(ws.lock());
    auto* state = ws.stateLocked<HostState>(host);
    return state ? std::pair(state->applet, state->item) : std::pair<CplApplet*, int>(nullptr, 0);
}

std::u16string_view trim(std::u16string_view s) {
    while (!s.empty() && (s.front() == u' ' || s.front() == u'\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == u' ' || s.back() == u'\t'))
        s.remove_suffix(1);
    return s;
}

} // namespace

void ControlPanel::registerClasses(WindowSystem& windows) {
    windows.registerSystemClass(kHostClass, hostProc);
    ControlPanelWindow::registerClass(windows);
}

BuiltinModule ControlPanel::program() {
    BuiltinModule module;
    module.name = u"ctlpnl.exe";
    module.program = &ControlPanel::main;
    module.hiResAware = true;
    return module;
}

bool ControlPanel::parseItem(std::u16string_view commandLine, std::u16string& file, int& index) {
    auto comma = commandLine.find_last_of(u',');
    if (comma == std::u16string_view::npos)
        return false;
    std::u16string_view name = trim(commandLine.substr(0, comma));
    std::u16string_view number = trim(commandLine.substr(comma + 1));
    if (name.empty() || number.empty() || number.size() > 4)
        return false;
    int value = 0;
    for (char16_t c : number) {
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 + (c - u'0');
    }
    file.assign(name);
    index = value;
    return true;
}

std::u16string ControlPanel::itemKey(std::u16string_view file, int index) {
    std::u16string key = foldCase(CplApplet::fullPath(file));
    key += u',';
    key += toUtf16(std::to_string(index));
    return key;
}

int ControlPanel::main(HINSTANCE, HINSTANCE, LPWSTR commandLine, int) {
    std::u16string_view line = trim(commandLine ? view(commandLine) : std::u16string_view());
    if (line.empty())
        return ControlPanelWindow::run();
    std::u16string file;
    int index = 0;
    if (!parseItem(line, file, index))
        return kExitBadArguments;
    return openItem(file, index);
}

int ControlPanel::openItem(const std::u16string& file, int index) {
    std::u16string key = itemKey(file, index);
    // Hosts of one item started together take turns between looking for the host window and
    // making it, so that only one of them loads the applet.
    std::u16string lockName = u"ctlpnl:" + key;
    std::replace(lockName.begin(), lockName.end(), u'\\', u'/');
    HANDLE turn = CreateMutexW(nullptr, FALSE, lockName.c_str());
    if (turn)
        WaitForSingleObject(turn, INFINITE);
    HWND host;
    HWND running = FindWindowW(kHostClass, key.c_str());
    if (!running)
        host = CreateWindowExW(0, kHostClass, key.c_str(), WS_POPUP, 0, 0, 0, 0, HWND{}, HMENU{},
                               HINSTANCE{}, nullptr);
    if (turn) {
        ReleaseMutex(turn);
        CloseHandle(turn);
    }
    if (running) {
        // The item is open in another host: it opens it again (bringing its dialog forward).
        PostMessageW(running, kWmOpenAgain, 0, 0);
        return 0;
    }
    if (!host)
        return kExitBadApplet;
    CplApplet::Failure why;
    auto applet = CplApplet::load(file, host, why);
    if (!applet) {
        DestroyWindow(host);
        return kExitBadApplet;
    }
    int result = kExitBadItem;
    if (applet->usable(index)) {
        setServed(host, applet.get(), index);
        applet->open(index);
        setServed(host, nullptr, 0);
        result = 0;
    }
    // Requests that arrive from here on find no host and open the item afresh.
    DestroyWindow(host);
    applet->close();
    return result;
}

LRESULT ControlPanel::hostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_NCCREATE:
        bootedParts()->windows->setState(hwnd, std::make_unique<HostState>());
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    case kWmOpenAgain: {
        auto [applet, item] = served(hwnd);
        if (applet)
            applet->open(item);
        return 0;
    }
    default:
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

} // namespace device
