#pragma once

// The shell library's calls (aygshell.dll on the device).

#include "platform/types.h"
#include "platform/window.h"

inline constexpr UINT FO_MOVE = 0x0001;
inline constexpr UINT FO_COPY = 0x0002;
inline constexpr UINT FO_DELETE = 0x0003;
inline constexpr UINT FO_RENAME = 0x0004;

using FILEOP_FLAGS = WORD;
inline constexpr FILEOP_FLAGS FOF_MULTIDESTFILES = 0x0001;
inline constexpr FILEOP_FLAGS FOF_SILENT = 0x0004;
inline constexpr FILEOP_FLAGS FOF_RENAMEONCOLLISION = 0x0008;
inline constexpr FILEOP_FLAGS FOF_NOCONFIRMATION = 0x0010;
inline constexpr FILEOP_FLAGS FOF_ALLOWUNDO = 0x0040;
inline constexpr FILEOP_FLAGS FOF_FILESONLY = 0x0080;
inline constexpr FILEOP_FLAGS FOF_NOCONFIRMMKDIR = 0x0200;
inline constexpr FILEOP_FLAGS FOF_NOERRORUI = 0x0400;

struct SHFILEOPSTRUCTW {
    HWND hwnd;
    UINT wFunc;
    LPCWSTR pFrom; // one or more paths, each NUL-terminated, the list ending with a second NUL
    LPCWSTR pTo;   // the same form; one destination for all sources unless FOF_MULTIDESTFILES
    FILEOP_FLAGS fFlags;
    BOOL fAnyOperationsAborted;
    LPVOID hNameMappings;
    LPCWSTR lpszProgressTitle;
};
using LPSHFILEOPSTRUCTW = SHFILEOPSTRUCTW*;

// 0 on success, non-zero on failure. Nothing is ever shown on the device's screen.
PLATFORM_API int SHFileOperationW(LPSHFILEOPSTRUCTW lpFileOp);

// --- Pocket PC presentation ---

// SHInitDialog: gives a dialog the handheld's look.
inline constexpr DWORD SHIDIM_FLAGS = 0x0001;
inline constexpr DWORD SHIDIF_DONEBUTTON =
    0x0001;                                     // an OK button in the title bar (WM_COMMAND IDOK)
inline constexpr DWORD SHIDIF_SIZEDLG = 0x0002; // the screen between taskbar and menu bar/SIP
inline constexpr DWORD SHIDIF_SIZEDLGFULLSCREEN = 0x0004; // the screen between taskbar and menu bar
inline constexpr DWORD SHIDIF_SIPDOWN = 0x0008;           // lowers the input panel
inline constexpr DWORD SHIDIF_FULLSCREENNOMENUBAR = 0x0010;
inline constexpr DWORD SHIDIF_EMPTYMENU = 0x0020; // an empty menu bar
inline constexpr DWORD SHIDIF_WANTSCROLLBAR = 0x0040;

struct SHINITDLGINFO {
    DWORD dwMask;
    HWND hDlg;
    DWORD dwFlags;
};
using PSHINITDLGINFO = SHINITDLGINFO*;
static_assert(sizeof(SHINITDLGINFO) == 12);

PLATFORM_API BOOL SHInitDialog(PSHINITDLGINFO pshidi);

// SHCreateMenuBar: the shell's menu bar along the bottom of the screen, built from a menu-bar
// record (an RCDATA resource of nToolBarId: WORD menu id, WORD button count, then per button
// seven WORDs: image, command, state, style, label string id, 0, sub-menu index or 0xFFFF).
inline constexpr DWORD SHCMBF_EMPTYBAR = 0x0001;
inline constexpr DWORD SHCMBF_HIDDEN = 0x0002;
inline constexpr DWORD SHCMBF_HIDESIPBUTTON = 0x0004;
inline constexpr DWORD SHCMBF_COLORBK = 0x0008;
inline constexpr DWORD SHCMBF_HMENU = 0x0010;
inline constexpr WORD NOMENU = 0xFFFF;

struct SHMENUBARINFO {
    DWORD cbSize;
    HWND hwndParent;
    DWORD dwFlags;
    UINT nToolBarId;
    HINSTANCE hInstRes;
    int nBmpId;
    int cBmpImages;
    HWND hwndMB; // out: the menu bar
    COLORREF clrBk;
};
using PSHMENUBARINFO = SHMENUBARINFO*;
// The record's size is part of the device's ABI: a 32-bit machine's 36 bytes.
static_assert(sizeof(SHMENUBARINFO) == 36);

PLATFORM_API BOOL SHCreateMenuBar(SHMENUBARINFO* pmbi);
// The menu bar made for hwnd by SHCreateMenuBar, or null.
PLATFORM_API HWND SHFindMenuBar(HWND hwnd);

// SHFullScreen: which parts of the shell a window wants while it is in front.
inline constexpr DWORD SHFS_SHOWTASKBAR = 0x0001;
inline constexpr DWORD SHFS_HIDETASKBAR = 0x0002;
inline constexpr DWORD SHFS_SHOWSIPBUTTON = 0x0004;
inline constexpr DWORD SHFS_HIDESIPBUTTON = 0x0008;
inline constexpr DWORD SHFS_SHOWSTARTICON = 0x0010;
inline constexpr DWORD SHFS_HIDESTARTICON = 0x0020;

PLATFORM_API BOOL SHFullScreen(HWND hwndRequester, DWORD dwState);

// The input panel.
enum SIPSTATE {
    SIP_UP = 0,
    SIP_DOWN = 1,
    SIP_FORCEDOWN = 2,
    SIP_UNCHANGED = 3,
    SIP_INPUTDIALOG = 4,
};
PLATFORM_API BOOL SHSipPreference(HWND hwnd, SIPSTATE st);

// Special folders.
inline constexpr int CSIDL_DESKTOP = 0x0000;
inline constexpr int CSIDL_PROGRAMS = 0x0002;
inline constexpr int CSIDL_PERSONAL = 0x0005;
inline constexpr int CSIDL_FAVORITES = 0x0006;
inline constexpr int CSIDL_STARTUP = 0x0007;
inline constexpr int CSIDL_RECENT = 0x0008;
inline constexpr int CSIDL_STARTMENU = 0x000B;
inline constexpr int CSIDL_DESKTOPDIRECTORY = 0x0010;
inline constexpr int CSIDL_FONTS = 0x0014;
inline constexpr int CSIDL_APPDATA = 0x001A;
inline constexpr int CSIDL_WINDOWS = 0x0024;
inline constexpr int CSIDL_PROGRAM_FILES = 0x0026;

// Writes the folder's path (at most MAX_PATH characters with the terminator) into lpszPath;
// with fCreate, makes the folder when it is missing. FALSE for an unknown folder.
PLATFORM_API BOOL SHGetSpecialFolderPath(HWND hwndOwner, LPWSTR lpszPath, int nFolder,
                                         BOOL fCreate);
inline BOOL SHGetSpecialFolderPathW(HWND hwndOwner, LPWSTR lpszPath, int nFolder, BOOL fCreate) {
    return SHGetSpecialFolderPath(hwndOwner, lpszPath, nFolder, fCreate);
}
