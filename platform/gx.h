#pragma once

// The game runtime (gx.dll): full-screen drawing straight into a 240 x 320 RGB565 buffer.
//
// A game calls these as it would on the device: GXOpenDisplay(hwnd, GX_FULLSCREEN), then
// GXBeginDraw/GXEndDraw around every frame. Each call goes to the runtime instance of the
// calling process: the first call loads gx.dll with LoadLibraryW and keeps that reference until
// the process ends (so a later LoadLibraryW(u"gx.dll") in the process gets the same instance),
// and every call reaches its export by code address (GetProcAddressW, CallProc) under the
// export's decorated name. Nothing to link beyond the platform.
//
// The runtime presents frames through its display driver \Windows\gxdma.dll; a driver that
// presents exports GXDriverPresent (below).

#include <mutex>

#include "platform/kernel.h"
#include "platform/loader.h"
#include "platform/memory.h"
#include "platform/types.h"

// GXOpenDisplay flags.
inline constexpr DWORD GX_FULLSCREEN = 0x01;
// GXGetDefaultKeys options.
inline constexpr int GX_NORMALKEYS = 0x02;
inline constexpr int GX_LANDSCAPEKEYS = 0x03;

// GXDisplayProperties::ffFormat bits.
inline constexpr DWORD kfLandscape = 0x0008;
inline constexpr DWORD kfPalette = 0x0010;
inline constexpr DWORD kfDirect = 0x0020;
inline constexpr DWORD kfDirect555 = 0x0040;
inline constexpr DWORD kfDirect565 = 0x0080;
inline constexpr DWORD kfDirect888 = 0x0100;
inline constexpr DWORD kfDirect444 = 0x0200;
inline constexpr DWORD kfDirectInverted = 0x0400;

struct GXDisplayProperties {
    DWORD cxWidth;  // pixels in a line
    DWORD cyHeight; // lines
    LONG cbxPitch;  // bytes from one pixel to the next in a line
    LONG cbyPitch;  // bytes from one line to the next
    LONG cBPP;      // bits per pixel
    DWORD ffFormat; // kf* bits
};

// The keys a game should use, with where they are on the device (0, 0 when unknown).
struct GXKeyList {
    short vkUp;
    POINT ptUp;
    short vkDown;
    POINT ptDown;
    short vkLeft;
    POINT ptLeft;
    short vkRight;
    POINT ptRight;
    short vkA;
    POINT ptA;
    short vkB;
    POINT ptB;
    short vkC;
    POINT ptC;
    short vkStart;
    POINT ptStart;
};

// The exports' decorated names, as the platform's runtime exports them.
inline constexpr const WCHAR* kGXOpenDisplayExport = u"?GXOpenDisplay@@YAHPAUHWND__@@K@Z";
inline constexpr const WCHAR* kGXCloseDisplayExport = u"?GXCloseDisplay@@YAHXZ";
inline constexpr const WCHAR* kGXBeginDrawExport = u"?GXBeginDraw@@YAPAXXZ";
inline constexpr const WCHAR* kGXEndDrawExport = u"?GXEndDraw@@YAHXZ";
inline constexpr const WCHAR* kGXGetDisplayPropertiesExport =
    u"?GXGetDisplayProperties@@YA?AUGXDisplayProperties@@XZ";
inline constexpr const WCHAR* kGXOpenInputExport = u"?GXOpenInput@@YAHXZ";
inline constexpr const WCHAR* kGXCloseInputExport = u"?GXCloseInput@@YAHXZ";
inline constexpr const WCHAR* kGXGetDefaultKeysExport = u"?GXGetDefaultKeys@@YA?AUGXKeyList@@H@Z";
inline constexpr const WCHAR* kGXSuspendExport = u"?GXSuspend@@YAHXZ";
inline constexpr const WCHAR* kGXResumeExport = u"?GXResume@@YAHXZ";

// The display driver's present routine: shows a frame of width x height RGB565 pixels at
// device address frame, pitch bytes from one line to the next. TRUE when it was shown.
using GXDRIVERPRESENT = BOOL (*)(DEVADDR frame, DWORD width, DWORD height, DWORD pitch);
inline constexpr const WCHAR* kGXDriverPresentExport = u"GXDriverPresent";

namespace gx_detail {

// The calling process's gx.dll, loaded on first use and kept. The cache is checked against the
// process and the loaded instance, so that a host program running several device processes
// one after another never hands one process another's module.
inline HMODULE runtime() {
    static std::mutex lock;
    static DWORD pid = 0;
    static HMODULE module{};
    std::lock_guard guard(lock);
    DWORD self = GetCurrentProcessId();
    if (pid != self || !module || GetModuleHandleW(u"gx.dll") != module) {
        pid = self;
        module = LoadLibraryW(u"gx.dll");
    }
    return module;
}

template <class Signature, class Result, class... Args>
Result call(const WCHAR* name, Result failed, Args... args) {
    HMODULE module = runtime();
    FARPROC address = module ? GetProcAddressW(module, name) : 0;
    if (!address)
        return failed;
    return CallProc<Signature>(address, args...);
}

} // namespace gx_detail

inline int GXOpenDisplay(HWND hWnd, DWORD dwFlags) {
    return gx_detail::call<int(HWND, DWORD)>(kGXOpenDisplayExport, 0, hWnd, dwFlags);
}
inline int GXCloseDisplay() {
    return gx_detail::call<int()>(kGXCloseDisplayExport, 0);
}
// The frame to draw into (240 x 320 pixels, GXGetDisplayProperties' pitch), or null.
inline void* GXBeginDraw() {
    return gx_detail::call<void*()>(kGXBeginDrawExport, static_cast<void*>(nullptr));
}
inline int GXEndDraw() {
    return gx_detail::call<int()>(kGXEndDrawExport, 0);
}
inline GXDisplayProperties GXGetDisplayProperties() {
    return gx_detail::call<GXDisplayProperties()>(kGXGetDisplayPropertiesExport,
                                                  GXDisplayProperties{});
}
inline int GXOpenInput() {
    return gx_detail::call<int()>(kGXOpenInputExport, 0);
}
inline int GXCloseInput() {
    return gx_detail::call<int()>(kGXCloseInputExport, 0);
}
inline GXKeyList GXGetDefaultKeys(int iOptions) {
    return gx_detail::call<GXKeyList(int)>(kGXGetDefaultKeysExport, GXKeyList{}, iOptions);
}
inline int GXSuspend() {
    return gx_detail::call<int()>(kGXSuspendExport, 0);
}
inline int GXResume() {
    return gx_detail::call<int()>(kGXResumeExport, 0);
}
