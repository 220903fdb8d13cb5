#pragma once

// Resources of the shell-controls test library: a command bar's toolbar and bitmap, and a
// shell menu bar record with its menu and label.

#define IDR_CANCELBAR 133
#define ID_SHEET_CANCEL 32772
#define IDR_MENUBAR 106
#define IDM_ABOUT 40002
#define IDS_ABOUT 40005
#define IDR_SHORT_MENUBAR 107
