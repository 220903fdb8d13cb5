#pragma once

// The Control Panel's side of an applet (.cpl): the messages the host sends to an applet's
// CPlApplet export and the record an applet fills to describe an item.

#include "platform/types.h"
#include "platform/window.h"

inline constexpr UINT CPL_INIT = 1;       // once after loading; nonzero to go on
inline constexpr UINT CPL_GETCOUNT = 2;   // the number of items
inline constexpr UINT CPL_INQUIRE = 3;    // lParam2: a CPLINFO (resource ids) for item lParam1
inline constexpr UINT CPL_SELECT = 4;     // item lParam1 was selected
inline constexpr UINT CPL_DBLCLK = 5;     // open item lParam1; lParam2 is the item's lData
inline constexpr UINT CPL_STOP = 6;       // once per item before unloading
inline constexpr UINT CPL_EXIT = 7;       // once before unloading
inline constexpr UINT CPL_NEWINQUIRE = 8; // lParam2: a NEWCPLINFOW for item lParam1

struct CPLINFO {
    int idIcon;
    int idName;
    int idInfo;
    LONG lData;
};
static_assert(sizeof(CPLINFO) == 16);

// The wide-character item record. Its layout is the 32-bit device's: handles and lData are
// four bytes, so the record is 468 bytes.
struct NEWCPLINFOW {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwHelpContext;
    LONG lData;
    HICON hIcon;
    WCHAR szName[32];
    WCHAR szInfo[64];
    WCHAR szHelpFile[128];
};
using NEWCPLINFO = NEWCPLINFOW;
using LPNEWCPLINFOW = NEWCPLINFOW*;
static_assert(sizeof(NEWCPLINFOW) == 468);

// The export every applet has, found by this name.
using APPLET_PROC = LONG (*)(HWND hwndCPl, UINT uMsg, LPARAM lParam1, LPARAM lParam2);
