/*
 * Declares the window manager's interface for device programs: message, style, notification,
 * command and key codes; the records that carry data with messages (MSG, WINDOWPOS, CREATESTRUCTW,
 * NMHDR); the packed binary dialog-template layout; and the extern "C" calls for classes, windows,
 * queues, timers, dialogs, message boxes and resources. Flag families are split in two ways. Some
 * are independent bits that can be tested with &. Others are small numbered fields that share
 * bits, such as button types, static types, edit alignment and message-box icons, and these must
 * be masked and compared. The dialog calls and the DWLP_* offsets work together: a dialog's state
 * lives in the window's extra bytes, sized by DLGWINDOWEXTRA. The only function bodies are
 * CreateWindowW and DialogBoxW, which pass 0 for one argument and forward.
 */
#pragma once

// Windows, messages, dialogs and message boxes.
//
// Coordinates are in the calling program's pixels: panel pixels, except while the logical DPI is
// 192 and the program is not hi-res aware; such a program sees a 240 x 320 screen and the system
// doubles for it. Windows belong to the thread that made them, and each thread has one queue.

#include <cstdarg>

#include "platform/errors.h"
#include "platform/loader.h"
#include "platform/types.h"

// Error codes of the window calls.
inline constexpr LONG ERROR_TLW_WITH_WSCHILD = 1406;
inline constexpr LONG ERROR_CANNOT_FIND_WND_CLASS = 1407;
inline constexpr LONG ERROR_WINDOW_OF_OTHER_THREAD = 1408;
inline constexpr LONG ERROR_CLASS_ALREADY_EXISTS = 1410;
inline constexpr LONG ERROR_CLASS_DOES_NOT_EXIST = 1411;
inline constexpr LONG ERROR_CLASS_HAS_WINDOWS = 1412;
inline constexpr LONG ERROR_INVALID_INDEX = 1413;
inline constexpr LONG ERROR_CONTROL_ID_NOT_FOUND = 1421;
inline constexpr LONG ERROR_INVALID_THREAD_ID = 1444;
// This value is out of ascending order in the list; callers compare against the values, so the
// order of the declarations carries no meaning.
inline constexpr LONG ERROR_INVALID_DWP_HANDLE = 1405;

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);
using WNDENUMPROC = BOOL (*)(HWND, LPARAM);
// Called by DispatchMessageW for a WM_TIMER of a timer that was set with one: hwnd, WM_TIMER,
// the timer's id and the tick count.
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);

// --- Messages ---
inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_MOVE = 0x0003;
inline constexpr UINT WM_SIZE = 0x0005;
inline constexpr UINT WM_ACTIVATE = 0x0006;
inline constexpr UINT WM_SETFOCUS = 0x0007;
inline constexpr UINT WM_KILLFOCUS = 0x0008;
inline constexpr UINT WM_ENABLE = 0x000A;
inline constexpr UINT WM_SETREDRAW = 0x000B;
inline constexpr UINT WM_SETTEXT = 0x000C;
inline constexpr UINT WM_GETTEXT = 0x000D;
inline constexpr UINT WM_GETTEXTLENGTH = 0x000E;
inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_QUIT = 0x0012;
inline constexpr UINT WM_ERASEBKGND = 0x0014;
inline constexpr UINT WM_SHOWWINDOW = 0x0018;
inline constexpr UINT WM_SETTINGCHANGE = 0x001A;
inline constexpr UINT WM_CANCELMODE = 0x001F;
inline constexpr UINT WM_NEXTDLGCTL = 0x0028;
inline constexpr UINT WM_DRAWITEM = 0x002B;
inline constexpr UINT WM_MEASUREITEM = 0x002C;
inline constexpr UINT WM_SETFONT = 0x0030;
inline constexpr UINT WM_GETFONT = 0x0031;
inline constexpr UINT WM_WINDOWPOSCHANGED = 0x0047;
inline constexpr UINT WM_NOTIFY = 0x004E;
inline constexpr UINT WM_HELP = 0x0053;
inline constexpr UINT WM_STYLECHANGED = 0x007D;
inline constexpr UINT WM_SETICON = 0x0080;
inline constexpr UINT WM_NCCREATE = 0x0081;
inline constexpr UINT WM_NCDESTROY = 0x0082;
inline constexpr UINT WM_GETDLGCODE = 0x0087;
inline constexpr UINT WM_KEYDOWN = 0x0100;
inline constexpr UINT WM_KEYUP = 0x0101;
inline constexpr UINT WM_CHAR = 0x0102;
inline constexpr UINT WM_SYSKEYDOWN = 0x0104;
inline constexpr UINT WM_SYSKEYUP = 0x0105;
inline constexpr UINT WM_SYSCHAR = 0x0106;
inline constexpr UINT WM_KEYFIRST = WM_KEYDOWN;
inline constexpr UINT WM_KEYLAST = 0x0108;
inline constexpr UINT WM_INITDIALOG = 0x0110;
inline constexpr UINT WM_COMMAND = 0x0111;
inline constexpr UINT WM_SYSCOMMAND = 0x0112;
inline constexpr UINT WM_TIMER = 0x0113;
inline constexpr UINT WM_HSCROLL = 0x0114;
inline constexpr UINT WM_VSCROLL = 0x0115;
inline constexpr UINT WM_INITMENUPOPUP = 0x0117;
inline constexpr UINT WM_CTLCOLORMSGBOX = 0x0132;
inline constexpr UINT WM_CTLCOLOREDIT = 0x0133;
inline constexpr UINT WM_CTLCOLORLISTBOX = 0x0134;
inline constexpr UINT WM_CTLCOLORBTN = 0x0135;
inline constexpr UINT WM_CTLCOLORDLG = 0x0136;
inline constexpr UINT WM_CTLCOLORSTATIC = 0x0138;
inline constexpr UINT WM_MOUSEMOVE = 0x0200;
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_LBUTTONUP = 0x0202;
inline constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
// The mouse range 0x0200..0x0209 also includes codes above WM_LBUTTONDBLCLK that have no name in
// this header.
inline constexpr UINT WM_MOUSEFIRST = WM_MOUSEMOVE;
inline constexpr UINT WM_MOUSELAST = 0x0209;
inline constexpr UINT WM_PARENTNOTIFY = 0x0210;
inline constexpr UINT WM_CAPTURECHANGED = 0x0215;
// Codes from WM_USER (0x0400) up to 0x7FFF are a window class's private messages; the dialog
// messages DM_GETDEFID and DM_SETDEFID take the first two. Codes from WM_APP (0x8000) up are left
// for the program's own use.
inline constexpr UINT WM_USER = 0x0400;
inline constexpr UINT WM_APP = 0x8000;

// WM_ACTIVATE's LOWORD(wParam).
inline constexpr WORD WA_INACTIVE = 0;
// Compare LOWORD(wParam) against these values rather than the whole wParam, because the WORD holds
// only the state and the rest of wParam carries other data.
inline constexpr WORD WA_ACTIVE = 1;
inline constexpr WORD WA_CLICKACTIVE = 2;

// WM_SIZE's wParam.
inline constexpr WPARAM SIZE_RESTORED = 0;

// Mouse key state in wParam.
inline constexpr WPARAM MK_LBUTTON = 0x0001;

// WM_WINDOWPOSCHANGED's lParam: where the window is now, in its owner's coordinates relative to
// the parent's client area; flags say what did not change (SWP_NOMOVE, SWP_NOSIZE, SWP_NOZORDER)
// and what happened to its visibility (SWP_SHOWWINDOW, SWP_HIDEWINDOW).
struct WINDOWPOS {
    // The window this one is placed after in the z order. HWND_TOP, HWND_BOTTOM, HWND_TOPMOST and
    // HWND_NOTOPMOST are handle values reserved for this use.
    HWND hwnd;
    HWND hwndInsertAfter;
    // cx and cy are the width and height, not a right and bottom edge, so a window at x=10 with
    // cx=100 ends at 110.
    int x, y, cx, cy;
    // A bit set here means that part did not change, so "moved" is (flags & SWP_NOMOVE) == 0.
    UINT flags;
};
using LPWINDOWPOS = WINDOWPOS*;

// --- Window styles ---
inline constexpr DWORD WS_OVERLAPPED = 0x00000000;
// WS_OVERLAPPED is 0, so a top-level overlapped window is recognised by neither WS_POPUP (the top
// bit) nor WS_CHILD being set. Testing style & WS_OVERLAPPED is always false.
inline constexpr DWORD WS_POPUP = 0x80000000;
inline constexpr DWORD WS_CHILD = 0x40000000;
inline constexpr DWORD WS_MINIMIZE = 0x20000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr DWORD WS_DISABLED = 0x08000000;
inline constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
inline constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
inline constexpr DWORD WS_MAXIMIZE = 0x01000000;
// WS_CAPTION is WS_BORDER | WS_DLGFRAME (0x00800000 | 0x00400000). (style & WS_CAPTION) != 0 is
// therefore already true for a bare border; test (style & WS_CAPTION) == WS_CAPTION to ask for a
// title bar.
inline constexpr DWORD WS_CAPTION = 0x00C00000;
inline constexpr DWORD WS_BORDER = 0x00800000;
inline constexpr DWORD WS_DLGFRAME = 0x00400000;
inline constexpr DWORD WS_VSCROLL = 0x00200000;
inline constexpr DWORD WS_HSCROLL = 0x00100000;
inline constexpr DWORD WS_SYSMENU = 0x00080000;
inline constexpr DWORD WS_THICKFRAME = 0x00040000;
// WS_GROUP and WS_MINIMIZEBOX share 0x00020000, and WS_TABSTOP and WS_MAXIMIZEBOX share
// 0x00010000. Which name applies depends on whether the style belongs to a child control or a
// top-level window, not on the bits.
inline constexpr DWORD WS_GROUP = 0x00020000;
inline constexpr DWORD WS_TABSTOP = 0x00010000;
inline constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
inline constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
// This works out to 0x00C80000: a caption and a system menu, with no WS_THICKFRAME, WS_MINIMIZEBOX
// or WS_MAXIMIZEBOX.
inline constexpr DWORD WS_OVERLAPPEDWINDOW = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
// This works out to 0x80880000.
inline constexpr DWORD WS_POPUPWINDOW = WS_POPUP | WS_BORDER | WS_SYSMENU;

inline constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
inline constexpr DWORD WS_EX_NOPARENTNOTIFY = 0x00000004;
inline constexpr DWORD WS_EX_TOPMOST = 0x00000008;
inline constexpr DWORD WS_EX_TRANSPARENT = 0x00000020;
inline constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
inline constexpr DWORD WS_EX_WINDOWEDGE = 0x00000100;
inline constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;
inline constexpr DWORD WS_EX_CONTEXTHELP = 0x00000400;
inline constexpr DWORD WS_EX_STATICEDGE = 0x00020000;
inline constexpr DWORD WS_EX_CONTROLPARENT = 0x00010000;
inline constexpr DWORD WS_EX_NODRAG = 0x40000000;
// A tap on the window does not bring it to the front, and it is never chosen as the next
// window to activate (the shell's taskbar and Today screen).
inline constexpr DWORD WS_EX_NOACTIVATE = 0x08000000;
// The platform's own: an OK button in the title bar that sends WM_COMMAND IDOK.
inline constexpr DWORD WS_EX_CAPTIONOKBTN = 0x80000000;

// The int value is -2147483648 (INT_MIN). As X or nWidth it is a marker, not a coordinate, so it
// must not be added to or scaled like one.
inline constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000);

// --- Dialog styles ---
inline constexpr DWORD DS_ABSALIGN = 0x0001;
inline constexpr DWORD DS_SYSMODAL = 0x0002;
inline constexpr DWORD DS_LOCALEDIT = 0x0020;
inline constexpr DWORD DS_SETFONT = 0x0040;
inline constexpr DWORD DS_MODALFRAME = 0x0080;
inline constexpr DWORD DS_NOIDLEMSG = 0x0100;
inline constexpr DWORD DS_SETFOREGROUND = 0x0200;
inline constexpr DWORD DS_3DLOOK = 0x0004;
inline constexpr DWORD DS_FIXEDSYS = 0x0008;
inline constexpr DWORD DS_CONTROL = 0x0400;
inline constexpr DWORD DS_CENTER = 0x0800;
inline constexpr DWORD DS_CENTERMOUSE = 0x1000;
inline constexpr DWORD DS_CONTEXTHELP = 0x2000;
// DS_SHELLFONT is 0x0048. Because it contains DS_SETFONT, the template must carry the point size
// and face name after the title.
inline constexpr DWORD DS_SHELLFONT = DS_SETFONT | DS_FIXEDSYS;

// --- Control styles ---
inline constexpr DWORD BS_PUSHBUTTON = 0x0000;
inline constexpr DWORD BS_DEFPUSHBUTTON = 0x0001;
inline constexpr DWORD BS_CHECKBOX = 0x0002;
inline constexpr DWORD BS_AUTOCHECKBOX = 0x0003;
inline constexpr DWORD BS_RADIOBUTTON = 0x0004;
inline constexpr DWORD BS_3STATE = 0x0005;
inline constexpr DWORD BS_AUTO3STATE = 0x0006;
inline constexpr DWORD BS_GROUPBOX = 0x0007;
inline constexpr DWORD BS_AUTORADIOBUTTON = 0x0009;
inline constexpr DWORD BS_OWNERDRAW = 0x000B;
// The low four bits are a numbered button type, not flags. BS_AUTORADIOBUTTON is 9, which is 8 |
// 1, so (style & BS_DEFPUSHBUTTON) is true for it; compare (style & BS_TYPEMASK) ==
// BS_AUTORADIOBUTTON instead.
inline constexpr DWORD BS_TYPEMASK = 0x000F;
inline constexpr DWORD BS_LEFTTEXT = 0x0020;
inline constexpr DWORD BS_LEFT = 0x0100;
inline constexpr DWORD BS_RIGHT = 0x0200;
// Horizontal alignment is a two-bit field with BS_CENTER = BS_LEFT | BS_RIGHT (0x0300). Test with
// (style & BS_CENTER) == BS_LEFT, because BS_LEFT alone is also set in a centred style.
inline constexpr DWORD BS_CENTER = 0x0300;
inline constexpr DWORD BS_TOP = 0x0400;
inline constexpr DWORD BS_BOTTOM = 0x0800;
// Vertical alignment is built the same way: BS_VCENTER = BS_TOP | BS_BOTTOM (0x0C00).
inline constexpr DWORD BS_VCENTER = 0x0C00;
inline constexpr DWORD BS_PUSHLIKE = 0x1000;
inline constexpr DWORD BS_MULTILINE = 0x2000;
inline constexpr DWORD BS_NOTIFY = 0x4000;
inline constexpr DWORD BS_FLAT = 0x8000;

inline constexpr DWORD SS_LEFT = 0x0000;
inline constexpr DWORD SS_CENTER = 0x0001;
inline constexpr DWORD SS_RIGHT = 0x0002;
inline constexpr DWORD SS_ICON = 0x0003;
inline constexpr DWORD SS_BITMAP = 0x000E;
inline constexpr DWORD SS_LEFTNOWORDWRAP = 0x000C;
// Static types are numbered values under this mask. SS_ICON (3) contains the bits of SS_CENTER (1)
// and SS_RIGHT (2), and SS_BITMAP (0x0E) contains those of SS_LEFTNOWORDWRAP (0x0C), so compare
// (style & SS_TYPEMASK) == value.
inline constexpr DWORD SS_TYPEMASK = 0x001F;
inline constexpr DWORD SS_NOPREFIX = 0x0080;
inline constexpr DWORD SS_NOTIFY = 0x0100;
inline constexpr DWORD SS_CENTERIMAGE = 0x0200;

// Left, centre and right are the values 0, 1 and 2 of the low two bits. ES_LEFT is 0 and cannot be
// tested with &.
inline constexpr DWORD ES_LEFT = 0x0000;
inline constexpr DWORD ES_CENTER = 0x0001;
inline constexpr DWORD ES_RIGHT = 0x0002;
inline constexpr DWORD ES_MULTILINE = 0x0004;
inline constexpr DWORD ES_UPPERCASE = 0x0008;
inline constexpr DWORD ES_LOWERCASE = 0x0010;
inline constexpr DWORD ES_PASSWORD = 0x0020;
inline constexpr DWORD ES_AUTOVSCROLL = 0x0040;
inline constexpr DWORD ES_AUTOHSCROLL = 0x0080;
inline constexpr DWORD ES_NOHIDESEL = 0x0100;
inline constexpr DWORD ES_READONLY = 0x0800;
inline constexpr DWORD ES_WANTRETURN = 0x1000;
inline constexpr DWORD ES_NUMBER = 0x2000;

inline constexpr DWORD CBS_SIMPLE = 0x0001;
inline constexpr DWORD CBS_DROPDOWN = 0x0002;
// Combo kinds are values 1 to 3 of the low two bits. CBS_DROPDOWNLIST (3) includes the bits of
// both others, so compare (style & 3) == CBS_DROPDOWNLIST.
inline constexpr DWORD CBS_DROPDOWNLIST = 0x0003;
inline constexpr DWORD CBS_AUTOHSCROLL = 0x0040;
inline constexpr DWORD CBS_OEMCONVERT = 0x0080;
inline constexpr DWORD CBS_SORT = 0x0100;
inline constexpr DWORD CBS_HASSTRINGS = 0x0200;
inline constexpr DWORD CBS_NOINTEGRALHEIGHT = 0x0400;
inline constexpr DWORD CBS_DISABLENOSCROLL = 0x0800;
inline constexpr DWORD CBS_UPPERCASE = 0x2000;
inline constexpr DWORD CBS_LOWERCASE = 0x4000;

inline constexpr DWORD LBS_NOTIFY = 0x0001;
inline constexpr DWORD LBS_SORT = 0x0002;
inline constexpr DWORD LBS_NOREDRAW = 0x0004;
inline constexpr DWORD LBS_MULTIPLESEL = 0x0008;
inline constexpr DWORD LBS_HASSTRINGS = 0x0040;
inline constexpr DWORD LBS_USETABSTOPS = 0x0080;
inline constexpr DWORD LBS_NOINTEGRALHEIGHT = 0x0100;
inline constexpr DWORD LBS_WANTKEYBOARDINPUT = 0x0400;
inline constexpr DWORD LBS_EXTENDEDSEL = 0x0800;
inline constexpr DWORD LBS_DISABLENOSCROLL = 0x1000;
// This works out to 0x00A00003: notify, sort, a vertical scroll bar and a border.
inline constexpr DWORD LBS_STANDARD = LBS_NOTIFY | LBS_SORT | WS_VSCROLL | WS_BORDER;

inline constexpr DWORD UDS_WRAP = 0x0001;
inline constexpr DWORD UDS_SETBUDDYINT = 0x0002;
inline constexpr DWORD UDS_ALIGNRIGHT = 0x0004;
// UDS_ALIGNRIGHT and UDS_ALIGNLEFT are separate bits; a style that sets both has no meaning of its
// own here.
inline constexpr DWORD UDS_ALIGNLEFT = 0x0008;
inline constexpr DWORD UDS_AUTOBUDDY = 0x0010;
inline constexpr DWORD UDS_ARROWKEYS = 0x0020;
inline constexpr DWORD UDS_HORZ = 0x0040;
inline constexpr DWORD UDS_NOTHOUSANDS = 0x0080;

// --- Button, static, edit, combo box and list box messages and notifications ---
inline constexpr UINT BM_GETCHECK = 0x00F0;
inline constexpr UINT BM_SETCHECK = 0x00F1;
inline constexpr UINT BM_GETSTATE = 0x00F2;
inline constexpr UINT BM_SETSTATE = 0x00F3;
inline constexpr UINT BM_SETSTYLE = 0x00F4;
inline constexpr UINT BM_CLICK = 0x00F5;
// BST_UNCHECKED, BST_CHECKED and BST_INDETERMINATE are exclusive values (0 to 2) for the check
// state. BST_PUSHED (4) and BST_FOCUS (8) are extra bits that can be or-ed onto a state value.
inline constexpr WPARAM BST_UNCHECKED = 0;
inline constexpr WPARAM BST_CHECKED = 1;
inline constexpr WPARAM BST_INDETERMINATE = 2;
inline constexpr WPARAM BST_PUSHED = 4;
inline constexpr WPARAM BST_FOCUS = 8;
inline constexpr WORD BN_CLICKED = 0;
inline constexpr WORD BN_SETFOCUS = 6;
inline constexpr WORD BN_KILLFOCUS = 7;

inline constexpr UINT STM_SETICON = 0x0170;
inline constexpr UINT STM_GETICON = 0x0171;
inline constexpr UINT STM_SETIMAGE = 0x0172;
inline constexpr UINT STM_GETIMAGE = 0x0173;
inline constexpr WORD STN_CLICKED = 0;

inline constexpr UINT EM_GETSEL = 0x00B0;
inline constexpr UINT EM_SETSEL = 0x00B1;
inline constexpr UINT EM_REPLACESEL = 0x00C2;
inline constexpr UINT EM_GETMODIFY = 0x00B8;
inline constexpr UINT EM_SETMODIFY = 0x00B9;
inline constexpr UINT EM_LIMITTEXT = 0x00C5;
// An alias: EM_LIMITTEXT and EM_SETLIMITTEXT are the same message, 0x00C5.
inline constexpr UINT EM_SETLIMITTEXT = EM_LIMITTEXT;
inline constexpr UINT EM_GETLIMITTEXT = 0x00D5;
inline constexpr UINT EM_SETREADONLY = 0x00CF;
inline constexpr WORD EN_SETFOCUS = 0x0100;
inline constexpr WORD EN_KILLFOCUS = 0x0200;
inline constexpr WORD EN_CHANGE = 0x0300;
inline constexpr WORD EN_UPDATE = 0x0400;
inline constexpr WORD EN_MAXTEXT = 0x0501;

inline constexpr UINT CB_GETEDITSEL = 0x0140;
inline constexpr UINT CB_LIMITTEXT = 0x0141;
inline constexpr UINT CB_SETEDITSEL = 0x0142;
inline constexpr UINT CB_ADDSTRING = 0x0143;
inline constexpr UINT CB_DELETESTRING = 0x0144;
inline constexpr UINT CB_GETCOUNT = 0x0146;
inline constexpr UINT CB_GETCURSEL = 0x0147;
inline constexpr UINT CB_GETLBTEXT = 0x0148;
inline constexpr UINT CB_GETLBTEXTLEN = 0x0149;
inline constexpr UINT CB_INSERTSTRING = 0x014A;
inline constexpr UINT CB_RESETCONTENT = 0x014B;
inline constexpr UINT CB_FINDSTRING = 0x014C;
inline constexpr UINT CB_SELECTSTRING = 0x014D;
inline constexpr UINT CB_SETCURSEL = 0x014E;
inline constexpr UINT CB_SHOWDROPDOWN = 0x014F;
inline constexpr UINT CB_GETITEMDATA = 0x0150;
inline constexpr UINT CB_SETITEMDATA = 0x0151;
inline constexpr UINT CB_GETDROPPEDSTATE = 0x0157;
inline constexpr UINT CB_FINDSTRINGEXACT = 0x0158;
// These are LRESULT values, so a result must be compared as a signed value. CB_ERR (-1) stored in
// a WORD or UINT becomes 0xFFFF or 0xFFFFFFFF and no longer equals CB_ERR.
inline constexpr LRESULT CB_OKAY = 0;
inline constexpr LRESULT CB_ERR = -1;
inline constexpr LRESULT CB_ERRSPACE = -2;
// Notification codes are WORDs, so -1 is stored as 0xFFFF; compare it against the WORD taken from
// the message, not against CB_ERR.
inline constexpr WORD CBN_ERRSPACE = static_cast<WORD>(-1);
inline constexpr WORD CBN_SELCHANGE = 1;
inline constexpr WORD CBN_DBLCLK = 2;
inline constexpr WORD CBN_SETFOCUS = 3;
inline constexpr WORD CBN_KILLFOCUS = 4;
inline constexpr WORD CBN_EDITCHANGE = 5;
inline constexpr WORD CBN_EDITUPDATE = 6;
inline constexpr WORD CBN_DROPDOWN = 7;
inline constexpr WORD CBN_CLOSEUP = 8;
inline constexpr WORD CBN_SELENDOK = 9;
inline constexpr WORD CBN_SELENDCANCEL = 10;

inline constexpr UINT LB_ADDSTRING = 0x0180;
inline constexpr UINT LB_INSERTSTRING = 0x0181;
inline constexpr UINT LB_DELETESTRING = 0x0182;
inline constexpr UINT LB_RESETCONTENT = 0x0184;
inline constexpr UINT LB_SETSEL = 0x0185;
inline constexpr UINT LB_SETCURSEL = 0x0186;
inline constexpr UINT LB_GETSEL = 0x0187;
inline constexpr UINT LB_GETCURSEL = 0x0188;
inline constexpr UINT LB_GETTEXT = 0x0189;
inline constexpr UINT LB_GETTEXTLEN = 0x018A;
inline constexpr UINT LB_GETCOUNT = 0x018B;
inline constexpr UINT LB_SELECTSTRING = 0x018C;
inline constexpr UINT LB_GETTOPINDEX = 0x018E;
inline constexpr UINT LB_FINDSTRING = 0x018F;
inline constexpr UINT LB_SETTOPINDEX = 0x0197;
inline constexpr UINT LB_GETITEMDATA = 0x0199;
inline constexpr UINT LB_SETITEMDATA = 0x019A;
inline constexpr UINT LB_FINDSTRINGEXACT = 0x01A2;
inline constexpr LRESULT LB_OKAY = 0;
inline constexpr LRESULT LB_ERR = -1;
inline constexpr LRESULT LB_ERRSPACE = -2;
// The list box's out-of-space code is (WORD)-2 = 0xFFFE, while the combo box's is 0xFFFF, so the
// two codes cannot be checked with one constant.
inline constexpr WORD LBN_ERRSPACE = static_cast<WORD>(-2);
inline constexpr WORD LBN_SELCHANGE = 1;
inline constexpr WORD LBN_DBLCLK = 2;
inline constexpr WORD LBN_SELCANCEL = 3;
inline constexpr WORD LBN_SETFOCUS = 4;
inline constexpr WORD LBN_KILLFOCUS = 5;

// WM_GETDLGCODE answers.
inline constexpr LRESULT DLGC_WANTARROWS = 0x0001;
inline constexpr LRESULT DLGC_WANTTAB = 0x0002;
inline constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
// DLGC_WANTMESSAGE and DLGC_WANTALLKEYS are the same bit, 0x0004.
inline constexpr LRESULT DLGC_WANTMESSAGE = 0x0004;
inline constexpr LRESULT DLGC_HASSETSEL = 0x0008;
inline constexpr LRESULT DLGC_DEFPUSHBUTTON = 0x0010;
inline constexpr LRESULT DLGC_UNDEFPUSHBUTTON = 0x0020;
inline constexpr LRESULT DLGC_RADIOBUTTON = 0x0040;
inline constexpr LRESULT DLGC_WANTCHARS = 0x0080;
inline constexpr LRESULT DLGC_STATIC = 0x0100;
inline constexpr LRESULT DLGC_BUTTON = 0x2000;

// Dialog messages.
inline constexpr UINT DM_GETDEFID = WM_USER + 0;
inline constexpr UINT DM_SETDEFID = WM_USER + 1;
// A marker value, used under the Win32 convention in the high word of a DM_GETDEFID result with
// the default button's id in the low word; without the marker, the low word holds no id.
inline constexpr WORD DC_HASDEFID = 0x534B;

// Command identifiers of the standard buttons.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;
// An id for controls that are never looked up. Several controls may share it, so GetDlgItem(hDlg,
// IDC_STATIC) cannot tell them apart.
inline constexpr int IDC_STATIC = -1;

// --- Virtual keys ---
inline constexpr WPARAM VK_BACK = 0x08;
inline constexpr WPARAM VK_TAB = 0x09;
inline constexpr WPARAM VK_RETURN = 0x0D;
inline constexpr WPARAM VK_SHIFT = 0x10;
inline constexpr WPARAM VK_CONTROL = 0x11;
// VK_MENU is the Alt key.
inline constexpr WPARAM VK_MENU = 0x12;
inline constexpr WPARAM VK_ESCAPE = 0x1B;
inline constexpr WPARAM VK_SPACE = 0x20;
// VK_PRIOR and VK_NEXT are Page Up and Page Down.
inline constexpr WPARAM VK_PRIOR = 0x21;
inline constexpr WPARAM VK_NEXT = 0x22;
inline constexpr WPARAM VK_END = 0x23;
inline constexpr WPARAM VK_HOME = 0x24;
inline constexpr WPARAM VK_LEFT = 0x25;
inline constexpr WPARAM VK_UP = 0x26;
inline constexpr WPARAM VK_RIGHT = 0x27;
inline constexpr WPARAM VK_DOWN = 0x28;
inline constexpr WPARAM VK_DELETE = 0x2E;
inline constexpr WPARAM VK_OEM_PERIOD = 0xBE;
inline constexpr WPARAM VK_OEM_COMMA = 0xBC;
inline constexpr WPARAM VK_OEM_MINUS = 0xBD;
// A key whose character comes from the input method rather than the key itself.
inline constexpr WPARAM VK_PROCESSKEY = 0xE5;

// --- Records ---
struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    // The time and cursor position are recorded when the message is queued, so they may lag behind
    // the live values by the time the message is handled.
    DWORD time;
    POINT pt;
};
using LPMSG = MSG*;
using PMSG = MSG*;

struct WNDCLASSW {
    UINT style;
    // The procedure is a host function pointer stored as it is. The 32-bit GetWindowLongW cannot
    // return it on a 64-bit host, which is why GWLP_WNDPROC needs the LongPtr calls.
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    // The number of per-window bytes after the system's own data. A class whose windows act as
    // dialogs must reserve at least DLGWINDOWEXTRA here.
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    // A string or a number from MAKEINTRESOURCEW, told apart by IS_INTRESOURCE.
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName;
};
using PWNDCLASSW = WNDCLASSW*;
using LPWNDCLASSW = WNDCLASSW*;

inline constexpr UINT CS_VREDRAW = 0x0001;
inline constexpr UINT CS_HREDRAW = 0x0002;
inline constexpr UINT CS_DBLCLKS = 0x0008;
inline constexpr UINT CS_NOCLOSE = 0x0200;
inline constexpr UINT CS_PARENTDC = 0x0080;
inline constexpr UINT CS_GLOBALCLASS = 0x4000;

struct CREATESTRUCTW {
    // This carries the lpParam of CreateWindowExW.
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    // The geometry fields run cy, cx, y, x, the reverse of the X, Y, nWidth, nHeight order of
    // CreateWindowExW, so copying them by position swaps width with height.
    int cy;
    int cx;
    int y;
    int x;
    // Unlike dwStyle in CreateWindowExW, style is a signed LONG, so WS_POPUP (0x80000000) makes it
    // negative; compare bits, not signs.
    LONG style;
    LPCWSTR lpszName;
    LPCWSTR lpszClass;
    DWORD dwExStyle;
};
using LPCREATESTRUCTW = CREATESTRUCTW*;

struct NMHDR {
    HWND hwndFrom;
    // The sending control's id, widened to pointer size, while GetDlgCtrlID returns an int.
    UINT_PTR idFrom;
    UINT code;
};
using LPNMHDR = NMHDR*;

// Binary dialog templates, as the resource compiler lays them out: a DLGTEMPLATE, then the menu,
// class and title (each 0x0000, 0xFFFF + a WORD, or a NUL-terminated string), then with
// DS_SETFONT the point size and the face name; then each item DWORD-aligned: a DLGITEMTEMPLATE,
// its class, its title, and a WORD count of creation bytes that follow.
#pragma pack(push, 2)
struct DLGTEMPLATE {
    DWORD style;
    DWORD dwExtendedStyle;
    // The number of DLGITEMTEMPLATE entries that follow the header.
    WORD cdit;
    // Signed 16-bit values, so one template can describe at most a 32767-unit extent.
    short x;
    short y;
    short cx;
    short cy;
};
// With 2-byte packing each record is 18 bytes: 4 + 4 + 4*2 + 2. Natural alignment would pad it to
// 20 and shift the class and title that follow by 2 bytes, misreading every compiled template.
struct DLGITEMTEMPLATE {
    DWORD style;
    DWORD dwExtendedStyle;
    short x;
    short y;
    short cx;
    short cy;
    // A WORD, so a control id above 65535 cannot be stored in a template.
    WORD id;
};
#pragma pack(pop)
using LPCDLGTEMPLATEW = const DLGTEMPLATE*;
using LPCDLGTEMPLATE = LPCDLGTEMPLATEW;

// --- Window calls ---

// Get/SetWindowLong indexes. The pointer-sized ones (GWLP_*, DWLP_*) need the LongPtr calls.
inline constexpr int GWL_WNDPROC = -4;
// The pointer-sized indexes have the same numbers as the 32-bit GWL_* names; the call chosen, not
// the index, decides whether the full value is returned.
inline constexpr int GWLP_WNDPROC = -4;
inline constexpr int GWLP_HINSTANCE = -6;
inline constexpr int GWLP_HWNDPARENT = -8;
inline constexpr int GWL_STYLE = -16;
inline constexpr int GWL_EXSTYLE = -20;
inline constexpr int GWL_USERDATA = -21;
inline constexpr int GWLP_USERDATA = -21;
// A child window's control id, the one GetDlgItem searches for.
inline constexpr int GWL_ID = -12;
inline constexpr int GWLP_ID = -12;
inline constexpr int DWLP_MSGRESULT = 0;
// The dialog slots are laid out one after the other at pointer size. On a 64-bit host this gives
// DWLP_MSGRESULT 0, DWLP_DLGPROC 8, DWLP_USER 16 and DLGWINDOWEXTRA 24; on a 32-bit host 0, 4, 8
// and 12. Hard-coding the 32-bit offsets breaks on a 64-bit host.
inline constexpr int DWLP_DLGPROC = DWLP_MSGRESULT + int(sizeof(LRESULT));
inline constexpr int DWLP_USER = DWLP_DLGPROC + int(sizeof(DLGPROC));
inline constexpr int DWL_MSGRESULT = DWLP_MSGRESULT;
inline constexpr int DWL_USER = DWLP_USER;
// Window bytes a class must reserve for a dialog (cbWndExtra).
inline constexpr int DLGWINDOWEXTRA = DWLP_USER + int(sizeof(LONG_PTR));

// Values for GetWindow's uCmd: the first, last, next or previous sibling, the owner or the first
// child.
inline constexpr UINT GW_HWNDFIRST = 0;
inline constexpr UINT GW_HWNDLAST = 1;
inline constexpr UINT GW_HWNDNEXT = 2;
inline constexpr UINT GW_HWNDPREV = 3;
inline constexpr UINT GW_OWNER = 4;
inline constexpr UINT GW_CHILD = 5;

inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_SHOWNA = 8;
inline constexpr int SW_RESTORE = 9;

// HWND_TOP has the value 0, so it compares equal to a null HWND and cannot be told apart from "no
// window".
inline const HWND HWND_TOP{0u};
inline const HWND HWND_BOTTOM{1u};
// HWND_TOPMOST is 0xFFFFFFFF and HWND_NOTOPMOST is 0xFFFFFFFE, the 32-bit forms of -1 and -2.
// HWND_TOPMOST is the same bit pattern as INVALID_HANDLE_VALUE, though the two are different
// handle types.
inline const HWND HWND_TOPMOST{0xFFFFFFFFu};
inline const HWND HWND_NOTOPMOST{0xFFFFFFFEu};
// A handle value used only as a target for sending or posting, never a real window.
inline const HWND HWND_BROADCAST{0xFFFFu};

// All flags are independent bits and can be combined. SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER
// (0x0007) leaves the geometry and the z order alone.
inline constexpr UINT SWP_NOSIZE = 0x0001;
inline constexpr UINT SWP_NOMOVE = 0x0002;
inline constexpr UINT SWP_NOZORDER = 0x0004;
inline constexpr UINT SWP_NOREDRAW = 0x0008;
inline constexpr UINT SWP_NOACTIVATE = 0x0010;
inline constexpr UINT SWP_FRAMECHANGED = 0x0020;
inline constexpr UINT SWP_SHOWWINDOW = 0x0040;
inline constexpr UINT SWP_HIDEWINDOW = 0x0080;
inline constexpr UINT SWP_NOOWNERZORDER = 0x0200;

inline constexpr UINT PM_NOREMOVE = 0x0000;
// PM_NOREMOVE is 0. Leaving PM_REMOVE out of wRemoveMsg is the same as passing PM_NOREMOVE.
inline constexpr UINT PM_REMOVE = 0x0001;
inline constexpr UINT PM_NOYIELD = 0x0002;

// The class atom is a WORD, so it fits the 16 bits that MAKEINTRESOURCEW puts in a name pointer.
PLATFORM_API ATOM RegisterClassW(const WNDCLASSW* lpWndClass);
PLATFORM_API BOOL UnregisterClassW(LPCWSTR lpClassName, HINSTANCE hInstance);
PLATFORM_API BOOL GetClassInfoW(HINSTANCE hInstance, LPCWSTR lpClassName, LPWNDCLASSW lpWndClass);
PLATFORM_API int GetClassNameW(HWND hWnd, LPWSTR lpClassName, int nMaxCount);
// X, Y, nWidth and nHeight are in the calling program's pixels, as set out at the top of this
// header; CW_USEDEFAULT is a marker, not a pixel value.
PLATFORM_API HWND CreateWindowExW(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName,
                                  DWORD dwStyle, int X, int Y, int nWidth, int nHeight,
                                  HWND hWndParent, HMENU hMenu, HINSTANCE hInstance,
                                  LPVOID lpParam);
// Forwards with extended style 0; use CreateWindowExW for any WS_EX_* flag.
inline HWND CreateWindowW(LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle, int X, int Y,
                          int nWidth, int nHeight, HWND hWndParent, HMENU hMenu,
                          HINSTANCE hInstance, LPVOID lpParam) {
    return CreateWindowExW(0, lpClassName, lpWindowName, dwStyle, X, Y, nWidth, nHeight, hWndParent,
                           hMenu, hInstance, lpParam);
}
PLATFORM_API BOOL DestroyWindow(HWND hWnd);
PLATFORM_API BOOL ShowWindow(HWND hWnd, int nCmdShow);
PLATFORM_API BOOL UpdateWindow(HWND hWnd);
PLATFORM_API BOOL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint);
PLATFORM_API BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy,
                               UINT uFlags);
PLATFORM_API BOOL GetWindowRect(HWND hWnd, LPRECT lpRect);
PLATFORM_API BOOL GetClientRect(HWND hWnd, LPRECT lpRect);
PLATFORM_API BOOL ClientToScreen(HWND hWnd, LPPOINT lpPoint);
PLATFORM_API BOOL ScreenToClient(HWND hWnd, LPPOINT lpPoint);
PLATFORM_API int MapWindowPoints(HWND hWndFrom, HWND hWndTo, LPPOINT lpPoints, UINT cPoints);
PLATFORM_API HWND GetWindow(HWND hWnd, UINT uCmd);
PLATFORM_API HWND GetParent(HWND hWnd);
PLATFORM_API HWND GetDesktopWindow();
PLATFORM_API BOOL IsWindow(HWND hWnd);
PLATFORM_API BOOL IsChild(HWND hWndParent, HWND hWnd);
PLATFORM_API BOOL IsWindowVisible(HWND hWnd);
PLATFORM_API BOOL IsWindowEnabled(HWND hWnd);
PLATFORM_API BOOL EnableWindow(HWND hWnd, BOOL bEnable);
PLATFORM_API HWND GetForegroundWindow();
PLATFORM_API BOOL SetForegroundWindow(HWND hWnd);
PLATFORM_API HWND GetActiveWindow();
PLATFORM_API HWND SetActiveWindow(HWND hWnd);
PLATFORM_API HWND SetFocus(HWND hWnd);
PLATFORM_API HWND GetFocus();
PLATFORM_API HWND SetCapture(HWND hWnd);
PLATFORM_API BOOL ReleaseCapture();
PLATFORM_API HWND GetCapture();
PLATFORM_API HWND FindWindowW(LPCWSTR lpClassName, LPCWSTR lpWindowName);
PLATFORM_API BOOL EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam);
PLATFORM_API DWORD GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId);
PLATFORM_API BOOL SetWindowTextW(HWND hWnd, LPCWSTR lpString);
PLATFORM_API int GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount);
PLATFORM_API int GetWindowTextLengthW(HWND hWnd);
// Returns a 32-bit LONG. For the GWLP_* and DWLP_* indexes that hold host pointers, a 64-bit host
// needs GetWindowLongPtrW.
PLATFORM_API LONG GetWindowLongW(HWND hWnd, int nIndex);
PLATFORM_API LONG SetWindowLongW(HWND hWnd, int nIndex, LONG dwNewLong);
// Returns the full pointer-sized value for all indexes, the pointer-sized ones included.
PLATFORM_API LONG_PTR GetWindowLongPtrW(HWND hWnd, int nIndex);
PLATFORM_API LONG_PTR SetWindowLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong);
PLATFORM_API BOOL InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase);

// --- Messages and queues ---
PLATFORM_API LRESULT SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
PLATFORM_API BOOL PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
PLATFORM_API BOOL PostThreadMessageW(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam);
// The message range is inclusive at both ends, as with WM_KEYFIRST..WM_KEYLAST.
PLATFORM_API BOOL GetMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax);
PLATFORM_API BOOL PeekMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax,
                               UINT wRemoveMsg);
PLATFORM_API BOOL TranslateMessage(const MSG* lpMsg);
PLATFORM_API LRESULT DispatchMessageW(const MSG* lpMsg);
PLATFORM_API LRESULT DefWindowProcW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
PLATFORM_API LRESULT CallWindowProcW(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam,
                                     LPARAM lParam);
PLATFORM_API void PostQuitMessage(int nExitCode);

// --- Timers ---
// A window timer is known by (hWnd, nIDEvent) and belongs to the window's thread; SetTimer on a
// window of another thread fails. Without a window, the thread gets a timer with a new id, which
// SetTimer returns. Setting an existing timer again restarts it with the new period.
inline constexpr UINT USER_TIMER_MINIMUM = 10;
// With a null hWnd, nIDEvent does not choose the id. Keep the returned value and pass it to
// KillTimer, because the timer is known only by that id.
PLATFORM_API UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc);
// The timer is identified by the same (hWnd, id) pair that SetTimer used; a timer id alone does
// not name a window timer.
PLATFORM_API BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent);

// --- Dialogs ---
PLATFORM_API INT_PTR DialogBoxIndirectParamW(HINSTANCE hInstance, LPCDLGTEMPLATEW hDialogTemplate,
                                             HWND hWndParent, DLGPROC lpDialogFunc,
                                             LPARAM dwInitParam);
// lpTemplateName is either a string or a number from MAKEINTRESOURCEW; the template is a
// DLGTEMPLATE laid out as described above.
PLATFORM_API INT_PTR DialogBoxParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent,
                                     DLGPROC lpDialogFunc, LPARAM dwInitParam);
// Forwards with dwInitParam 0.
inline INT_PTR DialogBoxW(HINSTANCE hInstance, LPCWSTR lpTemplate, HWND hWndParent,
                          DLGPROC lpDialogFunc) {
    return DialogBoxParamW(hInstance, lpTemplate, hWndParent, lpDialogFunc, 0);
}
PLATFORM_API HWND CreateDialogIndirectParamW(HINSTANCE hInstance, LPCDLGTEMPLATEW lpTemplate,
                                             HWND hWndParent, DLGPROC lpDialogFunc,
                                             LPARAM dwInitParam);
PLATFORM_API HWND CreateDialogParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent,
                                     DLGPROC lpDialogFunc, LPARAM dwInitParam);
// nResult is pointer-sized, so the value a DialogBox call returns can carry a host pointer as well
// as a button id.
PLATFORM_API BOOL EndDialog(HWND hDlg, INT_PTR nResult);
PLATFORM_API LRESULT DefDlgProcW(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam);
PLATFORM_API HWND GetDlgItem(HWND hDlg, int nIDDlgItem);
PLATFORM_API int GetDlgCtrlID(HWND hWnd);
PLATFORM_API BOOL SetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPCWSTR lpString);
PLATFORM_API UINT GetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPWSTR lpString, int cchMax);
// bSigned decides whether uValue is shown as a signed or an unsigned number.
PLATFORM_API BOOL SetDlgItemInt(HWND hDlg, int nIDDlgItem, UINT uValue, BOOL bSigned);
PLATFORM_API UINT GetDlgItemInt(HWND hDlg, int nIDDlgItem, BOOL* lpTranslated, BOOL bSigned);
PLATFORM_API LRESULT SendDlgItemMessageW(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam,
                                         LPARAM lParam);
PLATFORM_API BOOL CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck);
PLATFORM_API UINT IsDlgButtonChecked(HWND hDlg, int nIDButton);
// The ids from nIDFirstButton through nIDLastButton form the group, and nIDCheckButton should fall
// inside that range.
PLATFORM_API BOOL CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton,
                                   int nIDCheckButton);
PLATFORM_API BOOL IsDialogMessageW(HWND hDlg, LPMSG lpMsg);
PLATFORM_API HWND GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious);
PLATFORM_API HWND GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL bPrevious);
// The result packs two WORDs into a LONG; take them apart with LOWORD and HIWORD.
PLATFORM_API LONG GetDialogBaseUnits();
PLATFORM_API BOOL MapDialogRect(HWND hDlg, LPRECT lpRect);

// --- Message boxes ---
inline constexpr UINT MB_OK = 0x00000000;
// Button sets are values in the low bits. MB_OK is 0, so (uType & MB_OK) is always false; compare
// the field instead.
inline constexpr UINT MB_OKCANCEL = 0x00000001;
inline constexpr UINT MB_YESNO = 0x00000004;
// Icons are a field too: MB_ICONEXCLAMATION (0x30) is MB_ICONHAND | MB_ICONQUESTION in bits, so
// testing for MB_ICONHAND with & also matches a warning; mask with 0xF0 and compare.
inline constexpr UINT MB_ICONHAND = 0x00000010;
inline constexpr UINT MB_ICONERROR = MB_ICONHAND;
inline constexpr UINT MB_ICONSTOP = MB_ICONHAND;
inline constexpr UINT MB_ICONQUESTION = 0x00000020;
inline constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
inline constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
inline constexpr UINT MB_ICONASTERISK = 0x00000040;
inline constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
// MB_APPLMODAL is 0, so its presence cannot be tested with &.
inline constexpr UINT MB_APPLMODAL = 0x00000000;
inline constexpr UINT MB_SETFOREGROUND = 0x00010000;
inline constexpr UINT MB_TOPMOST = 0x00040000;

// A modal dialog of the message box class (which the automation recognises) with the text,
// the caption and the buttons; returns the chosen button's IDOK, IDCANCEL ...
PLATFORM_API int MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType);

// --- Icons and bitmaps ---
PLATFORM_API HICON LoadIconW(HINSTANCE hInstance, LPCWSTR lpIconName);
PLATFORM_API HBITMAP LoadBitmapW(HINSTANCE hInstance, LPCWSTR lpBitmapName);
// The values used as WM_SETICON's size selector.
inline constexpr UINT ICON_SMALL = 0;
inline constexpr UINT ICON_BIG = 1;

// These are inline variables rather than constants, because MAKEINTRESOURCEW is not constexpr.
// Each is an integer resource: 32512 >> 16 is 0, so IS_INTRESOURCE is true for it.
inline LPCWSTR IDI_APPLICATION = MAKEINTRESOURCEW(32512);
inline LPCWSTR IDI_HAND = MAKEINTRESOURCEW(32513);
inline LPCWSTR IDI_QUESTION = MAKEINTRESOURCEW(32514);
inline LPCWSTR IDI_EXCLAMATION = MAKEINTRESOURCEW(32515);
inline LPCWSTR IDI_ASTERISK = MAKEINTRESOURCEW(32516);

// --- Strings ---
// printf-style formatting of wide text into lpOutput, which holds 1024 characters: at most 1023
// are written, then a terminator. Conversions: %d %i %u %x %X with an int's 32 bits, %c (a
// WCHAR), %s (a wide string, "(null)" for none), %f %e %E %g %G (a double), with the flags
// "-+ #0", a width and a precision (either may be '*'); the size letters 'l' and 'h' are
// accepted and change nothing; %% is a percent sign and an unknown conversion is copied as
// written. Returns the number of characters written, without the terminator.
PLATFORM_API int wvsprintfW(LPWSTR lpOutput, LPCWSTR lpFmt, va_list arglist);
