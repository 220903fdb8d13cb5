#pragma once

// The Control Panel's applet protocol. A .cpl is a library with one entry, CPlApplet, that the
// Control Panel host calls with the messages below: CPL_INIT once (0 ends the visit),
// CPL_GETCOUNT, CPL_NEWINQUIRE per item into a NEWCPLINFO, CPL_DBLCLK to open an item, then
// CPL_STOP per item and CPL_EXIT before the library is freed.

#include <cstddef>

#include "platform/types.h"

inline constexpr UINT CPL_INIT = 1;
inline constexpr UINT CPL_GETCOUNT = 2;
inline constexpr UINT CPL_INQUIRE = 3;
inline constexpr UINT CPL_SELECT = 4;
inline constexpr UINT CPL_DBLCLK = 5;
inline constexpr UINT CPL_STOP = 6;
inline constexpr UINT CPL_EXIT = 7;
inline constexpr UINT CPL_NEWINQUIRE = 8;

// The record an applet fills for CPL_NEWINQUIRE (the wide-character form): 468 bytes.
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
using LPNEWCPLINFO = NEWCPLINFOW*;

static_assert(sizeof(NEWCPLINFOW) == 468);
static_assert(offsetof(NEWCPLINFOW, dwSize) == 0);
static_assert(offsetof(NEWCPLINFOW, dwFlags) == 4);
static_assert(offsetof(NEWCPLINFOW, dwHelpContext) == 8);
static_assert(offsetof(NEWCPLINFOW, lData) == 12);
static_assert(offsetof(NEWCPLINFOW, hIcon) == 16);
static_assert(offsetof(NEWCPLINFOW, szName) == 20);
static_assert(offsetof(NEWCPLINFOW, szInfo) == 84);
static_assert(offsetof(NEWCPLINFOW, szHelpFile) == 212);

// The applet's entry, exported as "CPlApplet": LONG CPlApplet(HWND hwndCPl, UINT uMsg,
// LPARAM lParam1, LPARAM lParam2).
using APPLET_PROC = LONG (*)(HWND, UINT, LPARAM, LPARAM);
