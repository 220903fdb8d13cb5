/*
 * Implements the ControlsTest helpers around one "NoteParent" window, whose WM_COMMAND
 * notifications, plus any passed to record, are kept in a global list guarded by g_lock. Taps,
 * stylus and key input go through Automation at panel coordinates from panelPoint. Each helper
 * then drains the thread's queue with pump or pumpDialog, so the control's notifications are
 * recorded before the test calls notes(). notes() returns everything recorded since its last call
 * and empties the list, and SetUp clears it for each test.
 */
#include "tests/device/controls/ControlsFixture.h"

#include <mutex>

#include "device/kernel/ApiEntry.h"
#include "device/window/Automation.h"
#include "device/window/WindowSystem.h"

namespace controls_test {

namespace {

std::mutex g_lock;
std::vector<Note> g_notes;

LRESULT parentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND) {
        std::lock_guard lock(g_lock);
        // Stored as the control id and notification code, the low and high words of wParam.
        g_notes.push_back({LOWORD(wParam), HIWORD(wParam)});
        return 0;
    }
    // Posting WM_APP to the parent ends a GetMessageW loop on its thread.
    if (msg == WM_APP) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

device::Automation automation() {
    return device::Automation(*device::bootedParts()->windows);
}

} // namespace

void ControlsTest::SetUp() {
    DeviceTest::SetUp();
    std::lock_guard lock(g_lock);
    g_notes.clear();
}

HWND ControlsTest::makeParent() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = parentProc;
    wc.lpszClassName = u"NoteParent";
    RegisterClassW(&wc);
    // Below the taskbar, as a program's window is, so that taps reach every control.
    HWND parent = CreateWindowExW(0, u"NoteParent", u"parent", WS_POPUP | WS_VISIBLE, 0,
                                  testing_support::taskbarBottom(), 240, 300, HWND{}, HMENU{},
                                  HINSTANCE{}, nullptr);
    // Draining the queue and discarding notes here means a test's first notes() holds only what
    // its own input caused.
    pump();
    notes();
    return parent;
}

HWND ControlsTest::makeControl(const char16_t* className, const char16_t* text, DWORD style, int x,
                               int y, int cx, int cy, HWND parent, int id) {
    return CreateWindowExW(0, className, text, WS_CHILD | WS_VISIBLE | style, x, y, cx, cy, parent,
                           HMENU{static_cast<std::uint32_t>(id)}, HINSTANCE{}, nullptr);
}

void ControlsTest::pump() {
    MSG msg;
    while (PeekMessageW(&msg, HWND{}, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void ControlsTest::record(Note note) {
    std::lock_guard lock(g_lock);
    g_notes.push_back(note);
}

void ControlsTest::pumpDialog(HWND dialog) {
    MSG msg;
    while (PeekMessageW(&msg, HWND{}, 0, 0, PM_REMOVE)) {
        // Messages that IsDialogMessageW handles, such as dialog navigation keys, are already
        // processed and must not be translated and dispatched again.
        if (IsDialogMessageW(dialog, &msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

std::vector<Note> ControlsTest::notes() {
    std::lock_guard lock(g_lock);
    std::vector<Note> out;
    // The swap empties g_notes under the same lock, so no note is returned twice.
    out.swap(g_notes);
    return out;
}

// Converts client coordinates to panel pixels as the client origin on screen plus each coordinate
// times the window's scale. For example, origin (0, 40), scale 2 and point (10, 5) give (20, 50).
// An unknown handle yields (0, 0).
POINT ControlsTest::panelPoint(HWND window, int x, int y) {
    device::WindowSystem& ws = *device::bootedParts()->windows;
    std::lock_guard lock(ws.lock());
    device::Window* w = ws.windowLocked(window);
    if (!w)
        return {};
    RECT client = ws.clientScreenRectLocked(*w);
    return POINT{client.left + x * w->scale, client.top + y * w->scale};
}

void ControlsTest::tap(HWND window, int x, int y) {
    automation().tap(panelPoint(window, x, y));
    pump();
}

void ControlsTest::tapCentre(HWND window) {
    RECT r{};
    GetClientRect(window, &r);
    // The client rect starts at 0, so half its right and bottom is its centre.
    tap(window, r.right / 2, r.bottom / 2);
}

void ControlsTest::stylusDown(HWND window, int x, int y) {
    automation().stylusDown(panelPoint(window, x, y));
    pump();
}

void ControlsTest::stylusUp(HWND window, int x, int y) {
    automation().stylusUp(panelPoint(window, x, y));
    pump();
}

void ControlsTest::key(WPARAM vk, char16_t character) {
    automation().key(vk, character);
    pump();
}

void ControlsTest::type(std::u16string_view text) {
    automation().type(text);
    pump();
}

void ControlsTest::dialogKey(HWND dialog, WPARAM vk, char16_t character) {
    automation().key(vk, character);
    // The dialog pump lets the dialog manager see the key, as a running dialog would.
    pumpDialog(dialog);
}

void ControlsTest::dialogType(HWND dialog, std::u16string_view text) {
    automation().type(text);
    pumpDialog(dialog);
}

std::u16string ControlsTest::text(HWND window) {
    WCHAR buffer[512];
    // Text longer than 512 characters is cut, and n counts the characters copied.
    int n = GetWindowTextW(window, buffer, 512);
    return std::u16string(buffer, static_cast<std::size_t>(n));
}

} // namespace controls_test
