#pragma once

// The framework's message box: the program's name as caption, an OK button unless nType asks
// for others, the exclamation icon unless nType names another, brought to the foreground. Its
// owner is the thread's active window.

#include "platform/afx/CString.h"
#include "platform/window.h"

int AfxMessageBox(LPCWSTR lpszText, UINT nType = MB_OK);
