#pragma once

// The dialog class library: application object, windows and dialogs with message maps, dialog
// data exchange, its string and its message box. Written only on top of platform/.

#include "platform/afx/AfxMessageBox.h"
#include "platform/afx/CCeCommandBar.h"
#include "platform/afx/CDataExchange.h"
#include "platform/afx/CDialog.h"
#include "platform/afx/CPropertyPage.h"
#include "platform/afx/CPropertySheet.h"
#include "platform/afx/CString.h"
#include "platform/afx/CWinApp.h"
#include "platform/afx/CWnd.h"
#include "platform/afx/MessageMap.h"
#include "platform/win32.h"
