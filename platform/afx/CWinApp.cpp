#include "platform/afx/CWinApp.h"

#include "platform/window.h"

namespace {

// The module's application object. Each device process has its own instance of the program's
// module, and so its own copy of this pointer.
CWinApp* g_app = nullptr;

} // namespace

CWinApp::CWinApp(LPCWSTR lpszAppName) : m_strAppName(lpszAppName) {
    g_app = this;
}

CWinApp::~CWinApp() {
    if (g_app == this)
        g_app = nullptr;
}

int CWinApp::Run() {
    MSG msg{};
    while (::GetMessageW(&msg, HWND{}, 0, 0)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    ExitInstance();
    return int(msg.wParam);
}

CWinApp* AfxGetApp() {
    return g_app;
}

HINSTANCE AfxGetInstanceHandle() {
    return g_app ? g_app->m_hInstance : HINSTANCE{};
}

HINSTANCE AfxGetResourceHandle() {
    return AfxGetInstanceHandle();
}
