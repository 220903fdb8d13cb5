#include "switcher/app/CSwitchApp.h"

#include "switcher/app/CSwitchDlg.h"

// The one application object, constructed when the program is loaded.
CSwitchApp theApp;

BOOL CSwitchApp::InitInstance() {
    CSwitchDlg dlg;
    CString commandLine(m_lpCmdLine);
    if (!commandLine.IsEmpty()) {
        commandLine.MakeLower();
        commandLine.TrimRight();
        commandLine.TrimLeft();
        dlg.m_strCommandLine = commandLine;
    }
    m_pMainWnd = &dlg;
    dlg.DoModal();
    m_pMainWnd = nullptr;
    // The program ends when its dialog closes.
    return FALSE;
}
