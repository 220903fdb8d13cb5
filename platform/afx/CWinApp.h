#pragma once

// The application object. A program defines exactly one, as a global: it is constructed when
// the program's module is loaded, and the framework's WinMain (in this library) finds it, keeps
// the program to a single instance and calls InitInstance.

#include "platform/afx/CString.h"
#include "platform/loader.h"

class CWnd;

class CWinApp {
public:
    // lpszAppName null: the program file's name without its folder and extension.
    explicit CWinApp(LPCWSTR lpszAppName = nullptr);
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    // True: run the message loop until WM_QUIT; false: the program ends with ExitInstance's
    // result.
    virtual BOOL InitInstance() { return TRUE; }
    virtual int ExitInstance() { return 0; }
    virtual int Run();

    HINSTANCE m_hInstance{};
    LPCWSTR m_lpCmdLine = u""; // the command line without the program's own name
    int m_nCmdShow = 0;
    CString m_strAppName; // the caption of the framework's message boxes
    CWnd* m_pMainWnd = nullptr;
};

CWinApp* AfxGetApp();
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
