#pragma once

// The display: device contexts of the screen, the display driver's escapes, the orientation of
// the screen, the screen's metrics, and the power manager's notifications.

#include "platform/types.h"

// --- Device contexts ---

// GetDC(null) hands out a device context of the whole screen; release it with ReleaseDC.
// Window device contexts belong to the window system. A process's screen contexts are released
// when it ends.
PLATFORM_API HDC GetDC(HWND hWnd);
// 1 when the context was released, 0 when hDC is no context of the caller's.
PLATFORM_API int ReleaseDC(HWND hWnd, HDC hDC);

// --- Display driver escapes ---

inline constexpr int QUERYESCSUPPORT = 8;
inline constexpr int GETRAWFRAMEBUFFER = 0x00020001;

// Pixel formats of a raw frame buffer.
inline constexpr WORD FORMAT_565 = 1;
inline constexpr WORD FORMAT_555 = 2;
inline constexpr WORD FORMAT_OTHER = 3;

// What GETRAWFRAMEBUFFER reports. The device is a 32-bit machine, so the frame pointer is a
// 32-bit device address (reach the pixels through DevicePtr) and the record is 24 bytes, as
// programs written for the device expect.
struct RawFrameBufferInfo {
    WORD wFormat;          // FORMAT_565
    WORD wBPP;             // bits per pixel
    DEVADDR pFramePointer; // device address of pixel (0, 0)
    int cxStride;          // bytes from one pixel to the next in a line
    int cyStride;          // bytes from one line to the next
    int cxPixels;
    int cyPixels;
};
static_assert(sizeof(RawFrameBufferInfo) == 24);

// > 0 when the escape was carried out, 0 when the driver does not answer it (nothing is
// written), < 0 on an error (a bad context, an output buffer too small for the answer).
// QUERYESCSUPPORT takes the escape number as a DWORD of input and answers 1 or 0.
PLATFORM_API int ExtEscape(HDC hdc, int nEscape, int cbInput, LPCSTR lpszInData, int cbOutput,
                           LPSTR lpszOutData);

// --- Display settings ---

struct DEVMODEW {
    WCHAR dmDeviceName[32];
    WORD dmSpecVersion;
    WORD dmDriverVersion;
    WORD dmSize; // sizeof(DEVMODEW), 192
    WORD dmDriverExtra;
    DWORD dmFields; // DM_* bits: which of the fields below the call reads or answers
    SHORT dmOrientation;
    SHORT dmPaperSize;
    SHORT dmPaperLength;
    SHORT dmPaperWidth;
    SHORT dmScale;
    SHORT dmCopies;
    SHORT dmDefaultSource;
    SHORT dmPrintQuality;
    SHORT dmColor;
    SHORT dmDuplex;
    SHORT dmYResolution;
    SHORT dmTTOption;
    SHORT dmCollate;
    WCHAR dmFormName[32];
    WORD dmLogPixels;
    DWORD dmBitsPerPel;
    DWORD dmPelsWidth;
    DWORD dmPelsHeight;
    DWORD dmDisplayFlags;
    DWORD dmDisplayFrequency;
    DWORD dmDisplayOrientation; // DMDO_*
};
using LPDEVMODEW = DEVMODEW*;
static_assert(sizeof(DEVMODEW) == 192);
static_assert(offsetof(DEVMODEW, dmFields) == 72);
static_assert(offsetof(DEVMODEW, dmDisplayOrientation) == 188);

inline constexpr DWORD DM_DISPLAYORIENTATION = 0x00800000;
// With CDS_TEST: answers the orientations the display supports (DMDO_* bits).
inline constexpr DWORD DM_DISPLAYQUERYORIENTATION = 0x01000000;

inline constexpr DWORD DMDO_0 = 0;
inline constexpr DWORD DMDO_90 = 1;
inline constexpr DWORD DMDO_180 = 2;
inline constexpr DWORD DMDO_270 = 4;

inline constexpr DWORD CDS_UPDATEREGISTRY = 0x00000001;
inline constexpr DWORD CDS_TEST = 0x00000002;
inline constexpr DWORD CDS_RESET = 0x40000000;

inline constexpr LONG DISP_CHANGE_SUCCESSFUL = 0;
inline constexpr LONG DISP_CHANGE_RESTART = 1;
inline constexpr LONG DISP_CHANGE_FAILED = -1;
inline constexpr LONG DISP_CHANGE_BADMODE = -2;
inline constexpr LONG DISP_CHANGE_NOTUPDATED = -3;
inline constexpr LONG DISP_CHANGE_BADFLAGS = -4;
inline constexpr LONG DISP_CHANGE_BADPARAM = -5;

// Only the orientation can be changed, and only on the one display (lpszDeviceName null).
// CDS_TEST answers the current orientation in dmDisplayOrientation (and, asked with
// DM_DISPLAYQUERYORIENTATION, the supported ones); otherwise the orientation changes at once
// (CDS_RESET, or no flag). CDS_UPDATEREGISTRY also keeps it for the next boot. The device
// boots in the orientation of HKLM\System\GDI\ROTATION "Angle" (degrees).
PLATFORM_API LONG ChangeDisplaySettingsEx(LPCWSTR lpszDeviceName, LPDEVMODEW lpDevMode, HWND hwnd,
                                          DWORD dwflags, LPVOID lParam);

// --- Metrics ---

inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;

// In the caller's coordinates: while the logical DPI is 192, a process that is not hi-res
// aware sees half the panel's pixels in each direction; turned by 90 or 270 degrees, width and
// height change places. Unknown indices answer 0.
PLATFORM_API int GetSystemMetrics(int nIndex);

// --- Power notifications ---

inline constexpr DWORD PBT_TRANSITION = 0x00000001;
inline constexpr DWORD PBT_RESUME = 0x00000002;
inline constexpr DWORD PBT_POWERSTATUSCHANGE = 0x00000004;
inline constexpr DWORD POWER_NOTIFY_ALL = 0xFFFFFFFF;

inline constexpr DWORD POWER_STATE_ON = 0x00010000;
inline constexpr DWORD POWER_STATE_OFF = 0x00020000;
inline constexpr DWORD POWER_STATE_CRITICAL = 0x00040000;
inline constexpr DWORD POWER_STATE_BOOT = 0x00080000;
inline constexpr DWORD POWER_STATE_IDLE = 0x00100000;
inline constexpr DWORD POWER_STATE_SUSPEND = 0x00200000;
inline constexpr DWORD POWER_STATE_RESET = 0x00800000;

// One notification as it arrives in the queue. This device's power states carry no name: the
// record is always 16 bytes, Length 4 and SystemPowerState two NULs (the empty name, padded).
struct POWER_BROADCAST {
    DWORD Message; // PBT_*
    DWORD Flags;   // PBT_TRANSITION: the POWER_STATE_* of the new state
    DWORD Length;  // bytes of SystemPowerState
    WCHAR SystemPowerState[2];
};
static_assert(sizeof(POWER_BROADCAST) == 16);

// Registers the read end of a message queue for the notifications in Flags (PBT_* bits). The
// power manager writes to it without waiting: a full queue misses a notification. Null with
// ERROR_INVALID_HANDLE when hMsgQueue is not the read end of a queue. A process's registrations
// end with it.
PLATFORM_API HANDLE RequestPowerNotifications(HANDLE hMsgQueue, DWORD Flags);
PLATFORM_API BOOL StopPowerNotifications(HANDLE h);
