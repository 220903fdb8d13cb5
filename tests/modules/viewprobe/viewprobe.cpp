// A program for the viewer's tests: one window over the whole panel, in front with the focus,
// that keeps the input it gets in HKCU\Software\ViewProbe:
//   "Stylus"  "down X,Y;" and "up X,Y;" for WM_LBUTTONDOWN/UP (panel pixels: hi-res aware)
//   "Keys"    "down VK;" "char C;" "up VK;" for WM_KEYDOWN, WM_CHAR, WM_KEYUP (hex)

#include <string>

#include "platform/win32.h"

namespace {

std::u16string g_stylus, g_keys;

void keep(const char16_t* name, const std::u16string& text) {
    HKEY key;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\ViewProbe", 0, nullptr, 0, KEY_ALL_ACCESS,
                        nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   DWORD((text.size() + 1) * 2));
    RegCloseKey(key);
}

std::u16string hex(WPARAM v) {
    static const char16_t digits[] = u"0123456789abcdef";
    std::u16string s;
    do {
        s.insert(s.begin(), digits[v & 15]);
        v >>= 4;
    } while (v);
    return s;
}

std::u16string decimal(int v) {
    std::u16string s;
    for (char c : std::to_string(v))
        s += char16_t(c);
    return s;
}

LRESULT WINAPI probeProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
        g_stylus += (msg == WM_LBUTTONDOWN ? u"down " : u"up ") +
                    decimal(short(LOWORD(DWORD_PTR(lParam)))) + u"," +
                    decimal(short(HIWORD(DWORD_PTR(lParam)))) + u";";
        keep(u"Stylus", g_stylus);
        return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
        g_keys += (msg == WM_KEYDOWN ? u"down " : u"up ") + hex(wParam) + u";";
        keep(u"Keys", g_keys);
        return 0;
    case WM_CHAR:
        g_keys += u"char " + hex(wParam) + u";";
        keep(u"Keys", g_keys);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

} // namespace

PROGRAM_EXPORT int WinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = probeProc;
    wc.hInstance = instance;
    wc.lpszClassName = u"ViewProbe";
    if (!RegisterClassW(&wc))
        return 1;
    HWND hwnd = CreateWindowExW(0, u"ViewProbe", u"View probe", WS_POPUP | WS_VISIBLE, 0, 0, 480,
                                640, nullptr, nullptr, instance, nullptr);
    if (!hwnd)
        return 2;
    SetForegroundWindow(hwnd);
    SetFocus(hwnd);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
