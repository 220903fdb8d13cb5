#pragma once

// Fixture of the common-control tests (up-down, tab control, command bar): a parent window
// that records the notifications its controls send, a device process that runs a message loop
// while the test taps, and the logical DPI.

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "device/kernel/ApiEntry.h"
#include "device/kernel/Kernel.h"
#include "device/kernel/Process.h"
#include "device/registry/Registry.h"
#include "device/window/Automation.h"
#include "device/window/WindowSystem.h"
#include "platform/win32.h"
#include "tests/support/DeviceTest.h"
#include "tests/support/Wait.h"

namespace controls2_test {

// One notification as the parent saw it: WM_NOTIFY (code; for UDN_DELTAPOS iPos and iDelta),
// WM_COMMAND (command and notification code) or WM_VSCROLL/WM_HSCROLL (scroll code and
// position).
struct Note {
    UINT message = 0;
    int a = 0;
    int b = 0;
    int c = 0;
    friend bool operator==(const Note&, const Note&) = default;
    friend void PrintTo(const Note& n, std::ostream* os) {
        *os << "{0x" << std::hex << n.message << std::dec << ", " << n.a << ", " << n.b << ", "
            << n.c << "}";
    }
};

inline Note deltaPos(int pos, int delta) {
    return {WM_NOTIFY, static_cast<int>(UDN_DELTAPOS), pos, delta};
}
inline Note vscroll(int code, int pos) {
    return {WM_VSCROLL, code, pos, 0};
}
inline Note tabNote(UINT code) {
    return {WM_NOTIFY, static_cast<int>(code), 0, 0};
}
inline Note command(int id, int code = BN_CLICKED) {
    return {WM_COMMAND, id, code, 0};
}

class NoteLog {
public:
    static NoteLog& instance() {
        static NoteLog log;
        return log;
    }
    void add(Note n) {
        std::lock_guard lock(m_lock);
        m_notes.push_back(n);
    }
    std::vector<Note> take() {
        std::lock_guard lock(m_lock);
        return std::exchange(m_notes, {});
    }
    // WM_NOTIFY codes the parent answers with 1 (refuses).
    void refuse(std::vector<UINT> codes) {
        std::lock_guard lock(m_lock);
        m_refused = std::move(codes);
    }
    bool refuses(UINT code) {
        std::lock_guard lock(m_lock);
        return std::find(m_refused.begin(), m_refused.end(), code) != m_refused.end();
    }
    // Replaces the delta of UDN_DELTAPOS when nonzero.
    std::atomic<int> newDelta{0};
    // Answers UDN_DELTAPOS with a modal message box first, as a page that checks its entries.
    std::atomic<bool> boxOnDelta{false};

private:
    std::mutex m_lock;
    std::vector<Note> m_notes;
    std::vector<UINT> m_refused;
};

inline LRESULT CALLBACK parentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    NoteLog& log = NoteLog::instance();
    switch (msg) {
    case WM_NOTIFY: {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        Note n{WM_NOTIFY, static_cast<int>(hdr->code), 0, 0};
        if (hdr->code == UDN_DELTAPOS) {
            auto* ud = reinterpret_cast<NMUPDOWN*>(lParam);
            n.b = ud->iPos;
            n.c = ud->iDelta;
            if (int d = log.newDelta.load())
                ud->iDelta = d;
        }
        log.add(n);
        if (hdr->code == UDN_DELTAPOS && log.boxOnDelta)
            MessageBoxW(hwnd, u"Please enter a number.", u"Parent", MB_OK);
        return log.refuses(hdr->code) ? 1 : 0;
    }
    case WM_COMMAND:
        log.add({WM_COMMAND, LOWORD(wParam), HIWORD(wParam), 0});
        return 0;
    case WM_VSCROLL:
    case WM_HSCROLL:
        log.add({msg, LOWORD(wParam), static_cast<short>(HIWORD(wParam)), 0});
        return 0;
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

// A visible top-level parent window of class "NotifyParent" filling the program's screen below
// the taskbar.
inline HWND makeParent() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = parentProc;
    wc.lpszClassName = u"NotifyParent";
    RegisterClassW(&wc);
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"Buddy";
    RegisterClassW(&wc);
    int top = testing_support::taskbarBottom();
    return CreateWindowExW(0, u"NotifyParent", u"Parent", WS_POPUP | WS_VISIBLE, 0, top, 240,
                           320 - top, HWND{}, HMENU{}, HINSTANCE{}, nullptr);
}

inline HWND makeChild(const char16_t* cls, DWORD style, HWND parent, int id, int x, int y, int cx,
                      int cy) {
    return CreateWindowExW(0, cls, u"", WS_CHILD | WS_VISIBLE | style, x, y, cx, cy, parent,
                           HMENU{static_cast<std::uint32_t>(id)}, HINSTANCE{}, nullptr);
}

inline LPARAM point(int x, int y) {
    return static_cast<LPARAM>(MAKELONG(static_cast<WORD>(x), static_cast<WORD>(y)));
}

// A tap as the control receives it, in its client coordinates.
inline void tapClient(HWND control, int x, int y) {
    SendMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, point(x, y));
    SendMessageW(control, WM_LBUTTONUP, 0, point(x, y));
}

inline void runMessageLoop() {
    MSG msg;
    while (GetMessageW(&msg, HWND{}, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// Marks the calling device process as drawing for the panel's true resolution.
inline void markHiResAware() {
    auto& kernel = *device::bootedParts()->kernel;
    std::lock_guard lock(kernel.lock());
    if (auto process = kernel.processLocked(device::Kernel::currentProcessId()))
        process->hiResAware = true;
}

class CommonControlsTest : public testing_support::DeviceTest {
protected:
    static constexpr std::chrono::seconds kTimeout{10};

    void SetUp() override {
        DeviceTest::SetUp();
        NoteLog::instance().take();
        NoteLog::instance().refuse({});
        NoteLog::instance().newDelta = 0;
        NoteLog::instance().boxOnDelta = false;
    }

    device::Automation automation() { return device::Automation(dev().windows()); }

    void setDword(HKEY root, const char16_t* path, const char16_t* name, DWORD value) {
        auto& registry = dev().registry();
        HKEY key;
        DWORD disposition;
        ASSERT_EQ(registry.createKey(root, path, u"", key, disposition), ERROR_SUCCESS);
        registry.setValue(key, name, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                          sizeof value);
        registry.closeKey(key);
    }

    // Writes the logical DPI and the menu bar height, then boots again so that they are read.
    void setDisplay(DWORD dpi, DWORD menuBarHeight) {
        setDword(HKEY_LOCAL_MACHINE, u"Drivers\\Display\\GPE", u"LogicalPixelsX", dpi);
        setDword(HKEY_CURRENT_USER, u"ControlPanel\\Sip", u"MenuBarHeight", menuBarHeight);
        reboot();
        ASSERT_EQ(dev().windows().logicalDpi(), static_cast<int>(dpi));
    }

    std::uint32_t start(std::function<int()> body) {
        std::uint32_t pid = 0;
        EXPECT_EQ(
            dev().kernel().startProcess(u"\\Windows\\controlstest.exe", u"", std::move(body), pid),
            0u);
        return pid;
    }

    std::int32_t finish(std::uint32_t pid) {
        std::int32_t code = 0;
        auto wait = dev().kernel().waitProcess(pid, kTimeout, code);
        EXPECT_EQ(wait, device::ProcessWait::Exited);
        if (wait == device::ProcessWait::Timeout)
            dev().kernel().stopProcess(pid);
        return code;
    }

    bool waitUntil(const std::function<bool()>& pred) {
        return testing_support::waitIdleUntil(dev().windows(), pred, kTimeout);
    }

    HWND waitForForeground(std::u16string_view text) {
        return testing_support::waitForegroundText(dev().windows(), text, kTimeout);
    }
};

} // namespace controls2_test
