#pragma once

// pixset.cpl: the Control Panel item "Pixdub", whose setup dialog puts the QVGA display shim
// in place of the GAPI display driver or takes it away again, by file operations in the
// Windows folder alone. Everything runs on the thread that calls CPlApplet.

#include "platform/win32.h"

// The process-wide values, all 0 when the library is loaded.
extern HMODULE appletModule; // every resource is taken from it
extern HICON appletIcon;     // icon group 101, never destroyed
extern HWND setupDialog;     // the setup dialog while it exists, else 0
extern HWND setupMenuBar;    // the menu bar made for it; destroyed with it, the value kept

PROGRAM_EXPORT LONG CPlApplet(HWND hwndCPl, UINT uMsg, LPARAM lParam1, LPARAM lParam2);

INT_PTR SetupDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR AboutDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
