#include "switcher/program/CSwitchApp.h"

#include "switcher/program/CSwitchDlg.h"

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
    // The main window pointer goes with the dialog, also when a soft reset unwinds out of it.
    struct MainWindow {
        CWinApp& app;
        ~MainWindow() { app.m_pMainWnd = nullptr; }
    } mainWindow{*this};
    m_pMainWnd = &dlg;
    dlg.DoModal();
    // The program ends when its dialog closes.
    return FALSE;
}
