#pragma once

// The shim's process-wide state and its routines. The shim lives inside a game's process: the
// loader's thread starts and ends it, game threads enter through the SHFullScreen hook, and the
// watcher thread polls the window system and the power state.
//
// Threads and the state:
// - Every field that more than one thread touches is a 32-bit word read and written with
//   LCDLoad/LCDStore (relaxed atomics): a torn or cached value is never seen, and decisions
//   that must not interleave are made under the lock.
// - One lock (g_lcdLock, only ever taken through LCDLockGuard) serialises the LCD switch: the
//   mode decision, both register sequences, the back buffer's fill and the partial refresh. It
//   is never held across a call that can call back into the shim or wait on another thread.
// - `stopping`, set under the lock by LCDDone, ends every change of the LCD from any thread.

#include <atomic>
#include <mutex>

#include "platform/display.h"
#include "platform/types.h"

struct ShimState {
    RECT fullScreenRect; // the game window's rectangle at the last check that saw it in front
    RawFrameBufferInfo frameInfo; // the display driver's answer to GETRAWFRAMEBUFFER
    DEVADDR backBuffer;      // 240 x 320 pixels, 480 bytes a line, 240 VGA lines into the frame
    DEVADDR regBase;         // the frame pointer with its low 25 bits cleared
    HWND menuBarWnd;         // the game window's menu bar (SHFindMenuBar)
    HWND taskbarWnd;         // the shell's "HHTaskbar"
    DEVMODEW devMode;        // request record of the orientation calls
    HMODULE aygshellModule;  // aygshell.dll, loaded by the shim
    FARPROC pfnSHFullScreen; // the real SHFullScreen; the hook forwards to it
    DEVADDR hookedSlot;      // the word in gx.dll that now holds the hook
    LONG screenWidth;        // screen size in the game's coordinates
    LONG screenHeight;
    HWND fullScreenWnd;  // the first window gx.dll made full screen
    HWND gameWnd;        // the game window, once a check found it in front
    DWORD notFullScreen; // the last full-screen request named another window
    DWORD covered;       // the game window is not in front, or something lies over it
    DWORD qvgaActive;    // the controller scans out the back buffer, doubled
    DWORD processId;     // the game's process
    HANDLE watchThread;
    HANDLE powerQueue; // read end of the power notifications
    HANDLE stopEvent;  // manual reset: the watcher ends
    HANDLE powerNotify;
    DWORD savedOrientation;   // orientation to restore at shut-down; 0: none
    LONG refreshCountdown;    // partial refreshes still due after entering QVGA
    FARPROC pfnSHFindMenuBar; // SHFindMenuBar, or 0
    // Beyond the record the routines share:
    DWORD stopping;  // shut-down has begun: no thread changes the LCD any more
    DWORD hookCalls; // LCDFullScreenHook calls in progress, drained before the shim goes
};

extern ShimState g_shim;
extern std::recursive_mutex g_lcdLock;
using LCDLockGuard = std::lock_guard<std::recursive_mutex>;

template <class T> T LCDLoad(const T& field) {
    static_assert(sizeof(T) == 4 && std::atomic_ref<T>::is_always_lock_free);
    return std::atomic_ref<T>(const_cast<T&>(field)).load(std::memory_order_relaxed);
}
template <class T> void LCDStore(T& field, T value) {
    std::atomic_ref<T>(field).store(value, std::memory_order_relaxed);
}

// Trace texts go nowhere: the shim has no log.
void LCDTrace(LPCWSTR text, ...);

// --- Start-up and shut-down ---

BOOL LCDInit();
void LCDDone();
// Start-up's steps 5 to 7: the driver's frame buffer, checked, and the addresses derived from it.
// FALSE when the frame buffer is not one the shim can use.
BOOL LCDReadFrameBuffer();
BOOL LCDHookGAPI(DEVADDR backBuffer);
// LCDHookGAPI's scans of gx.dll's memory, which probe every word before they read it:
// The first word of the 1024 from GXOpenDisplay's entry that points at a display record
// {?, frame pointer, 480, 240, 320} in writable memory; 0 when none does.
DEVADDR LCDFindDisplayRecord(FARPROC openDisplay);
// The slot through which gx.dll calls SHFullScreen: the first word holding pfnSHFullScreen in
// the 4096 bytes from the record's 1 KiB boundary, made to hold the hook and kept in
// hookedSlot. A slot that cannot be written leaves the shim without the hook.
void LCDHookSlot(DEVADDR record);
// Start-up's orientation step: portrait, the previous orientation kept for shut-down.
void LCDForcePortrait();
// Start-up's steps 11 to 13: stop event, power queue, watcher. FALSE without a stop event.
BOOL LCDStartWatcher();

// --- The LCD switch ---

void LCDSetQVGA();
void LCDSetVGA();
void LCDChooseMode();
// VGA line n (even, 0 to 638) into back-buffer line n / 2, every second pixel.
void LCDShrinkLine(LONG n);
// Back-buffer line n / 2 into VGA lines n and n + 1 (n even, 0 to 638), every pixel twice.
void LCDExpandLine(LONG n);
// The whole back buffer from the VGA image (LCDSetQVGA's first step).
void LCDFillBackBuffer();
// The whole VGA image from the back buffer, doubled (shut-down with the game window visible).
void LCDExpandFrame();

// The controller's registers, as offsets from regBase.
inline constexpr DWORD kLcdSizeRegister = 0x03FE2000;
inline constexpr DWORD kLcdControlRegister = 0x03FE2040;
inline constexpr DWORD kLcdStartRegister = 0x03FE2060;
inline constexpr DWORD kLcdPitchRegister = 0x03FE20C0;

// --- The watcher ---

DWORD LCDWatchThread(LPVOID parameter);
void LCDCheckForeground();
BOOL LCDOverlapProc(HWND window, LPARAM parameter);
BOOL LCDFullScreenHook(HWND window, DWORD state);
// The watcher's partial refresh: full-width children of the game window into the back buffer,
// then one refresh less due. Does nothing unless QVGA is on and a refresh is due.
void LCDPartialRefresh();
