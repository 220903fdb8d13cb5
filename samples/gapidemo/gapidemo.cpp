// "GAPI Demo": a legacy full-screen game written for 240 x 320 screens, as a third party writes
// one for this platform. It is not hi-res aware: at 192 DPI it sees a 240 x 320 screen, at 96
// DPI a 480 x 640 one; its GAPI buffer is 240 x 320 either way.
//
// One popup window over the whole screen with a status bar (a static control) along its top.
// About 30 times a second it draws the next frame (DemoFrame.h) into the GAPI buffer, below the
// status bar's rows, and hands it to the runtime; it draws nothing while another window is in
// front. Keys: C closes the GAPI display and leaves the window up; ESC (or a tap on the window's
// bottom-right corner) closes the display if it is open and ends the program with 0. A display
// that cannot be opened ends it with 1.

#include <cstdint>

#include "platform/gx.h"
#include "platform/win32.h"
#include "samples/gapidemo/DemoFrame.h"

namespace {

constexpr UINT_PTR kFrameTimer = 1;
constexpr UINT kFramePeriodMs = 33;
constexpr int kStatusBarId = 100;

struct Game {
    HWND window;
    bool displayOpen = false;
    bool suspended = false;
    std::uint32_t frame = 0;
    GXDisplayProperties display{};
};

Game g_game;

void drawFrame() {
    if (!g_game.displayOpen || g_game.suspended)
        return;
    auto* buffer = static_cast<std::uint8_t*>(GXBeginDraw());
    if (!buffer)
        return;
    gapidemo::drawDemoFrame(buffer, g_game.display.cbyPitch, g_game.frame++);
    GXEndDraw();
}

void closeDisplay() {
    if (!g_game.displayOpen)
        return;
    g_game.displayOpen = false;
    GXCloseDisplay();
}

// Drawing stops while the game is not in front and starts again when it is.
void setInFront(bool inFront) {
    if (!g_game.displayOpen || inFront == !g_game.suspended)
        return;
    g_game.suspended = !inFront;
    if (inFront)
        GXResume();
    else
        GXSuspend();
}

void end(HWND hwnd) {
    closeDisplay();
    DestroyWindow(hwnd);
}

bool inBottomRightCorner(HWND hwnd, LPARAM lParam) {
    RECT r{};
    GetClientRect(hwnd, &r);
    int x = short(LOWORD(DWORD_PTR(lParam)));
    int y = short(HIWORD(DWORD_PTR(lParam)));
    int w = r.right - r.left;
    int h = r.bottom - r.top;
    return x >= w - w / 8 && y >= h - h / 8;
}

LRESULT gameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_TIMER:
        if (wParam == kFrameTimer) {
            // WM_ACTIVATE may come before the display is open; the foreground says it now.
            setInFront(GetForegroundWindow() == hwnd);
            drawFrame();
        }
        return 0;
    case WM_ACTIVATE:
        setInFront(LOWORD(wParam) != WA_INACTIVE);
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE)
            end(hwnd);
        else if (wParam == 'C')
            closeDisplay();
        return 0;
    case WM_LBUTTONDOWN:
        if (inBottomRightCorner(hwnd, lParam))
            end(hwnd);
        return 0;
    case WM_DESTROY:
        KillTimer(hwnd, kFrameTimer);
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

} // namespace

PROGRAM_EXPORT int WinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &gameProc;
    wc.hInstance = instance;
    wc.lpszClassName = u"GapiDemo";
    if (!RegisterClassW(&wc))
        return 1;
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    HWND hwnd = CreateWindowExW(0, u"GapiDemo", u"GAPI Demo", WS_POPUP | WS_VISIBLE, 0, 0, width,
                                height, HWND{}, HMENU{}, instance, nullptr);
    if (!hwnd)
        return 1;
    g_game.window = hwnd;
    // The status bar covers the GAPI buffer's first rows, whatever the screen's scale.
    const int statusHeight = gapidemo::kStatusRows * height / gapidemo::kHeight;
    CreateWindowExW(0, u"STATIC", u"GAPI Demo", WS_CHILD | WS_VISIBLE | SS_LEFT, 0, 0, width,
                    statusHeight, hwnd, HMENU(std::uint32_t(kStatusBarId)), instance, nullptr);
    ShowWindow(hwnd, SW_SHOW);
    UpdateWindow(hwnd);

    if (!GXOpenDisplay(hwnd, GX_FULLSCREEN)) {
        DestroyWindow(hwnd);
        return 1;
    }
    g_game.displayOpen = true;
    g_game.display = GXGetDisplayProperties();
    GXOpenInput();
    SetTimer(hwnd, kFrameTimer, kFramePeriodMs, nullptr);

    MSG msg{};
    while (GetMessageW(&msg, HWND{}, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    GXCloseInput();
    return int(msg.wParam);
}
