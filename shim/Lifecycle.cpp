// Start-up and shut-down inside the game's process, and the patches of gx.dll's memory: the
// display record's frame pointer and the SHFullScreen slot.

#include <cstring>

#include "platform/kernel.h"
#include "platform/loader.h"
#include "platform/memory.h"
#include "platform/window.h"
#include "shim/ShimState.h"

ShimState g_shim;
std::recursive_mutex g_lcdLock;

namespace {

constexpr DWORD kScanWords = 1024;
constexpr DWORD kRecordBytes = 20;
constexpr DWORD kKernelOrUnaligned = 0x80000003;
constexpr std::uint64_t kAddressSpace = std::uint64_t(1) << 32;

// The first register's page and the last register's word: the whole window the switch writes.
constexpr DWORD kRegisterWindowBytes = kLcdPitchRegister + 4 - kLcdSizeRegister;

bool LCDReadable(std::uint64_t address, std::uint64_t bytes) {
    return address + bytes <= kAddressSpace &&
           !IsBadReadPtr(DevicePtr<BYTE>(DEVADDR(address)), UINT_PTR(bytes));
}
bool LCDWritable(std::uint64_t address, std::uint64_t bytes) {
    return LCDReadable(address, bytes) &&
           !IsBadWritePtr(DevicePtr<BYTE>(DEVADDR(address)), UINT_PTR(bytes));
}
DWORD LCDReadWord(DEVADDR address) {
    DWORD v;
    std::memcpy(&v, DevicePtr<BYTE>(address), sizeof v);
    return v;
}
void LCDWriteWord(DEVADDR address, DWORD value) {
    std::memcpy(DevicePtr<BYTE>(address), &value, sizeof value);
}

void LCDPrepareDevMode() {
    std::memset(&g_shim.devMode, 0, sizeof g_shim.devMode);
    g_shim.devMode.dmSize = sizeof(DEVMODEW);
    g_shim.devMode.dmFields = DM_DISPLAYORIENTATION;
}

void LCDReadScreenSize() {
    LCDStore(g_shim.screenWidth, LONG(GetSystemMetrics(SM_CXSCREEN)));
    LCDStore(g_shim.screenHeight, LONG(GetSystemMetrics(SM_CYSCREEN)));
}

} // namespace

void LCDTrace(LPCWSTR, ...) {}

DEVADDR LCDFindDisplayRecord(FARPROC openDisplay) {
    for (DWORD i = 0; i < kScanWords; ++i) {
        const std::uint64_t word = std::uint64_t(openDisplay) + 4 * i;
        if (!LCDReadable(word, 4))
            continue;
        const DWORD candidate = LCDReadWord(DEVADDR(word));
        if (candidate & kKernelOrUnaligned)
            continue;
        if (!LCDWritable(candidate, kRecordBytes))
            continue;
        if (LCDReadWord(candidate + 8) != 480 || LCDReadWord(candidate + 16) != 320 ||
            LCDReadWord(candidate + 12) != 240)
            continue;
        return candidate;
    }
    return 0;
}

void LCDHookSlot(DEVADDR record) {
    const FARPROC real = LCDLoad(g_shim.pfnSHFullScreen);
    const std::uint64_t start = record & ~DEVADDR(0x3FF);
    for (DWORD i = 0; i < kScanWords; ++i) {
        const std::uint64_t word = start + 4 * i;
        if (!LCDReadable(word, 4))
            continue;
        if (LCDReadWord(DEVADDR(word)) != real)
            continue;
        if (LCDWritable(word, 4)) {
            LCDWriteWord(DEVADDR(word), CodeAddressOf(&LCDFullScreenHook));
            LCDStore(g_shim.hookedSlot, DEVADDR(word));
        }
        return;
    }
}

BOOL LCDReadFrameBuffer() {
    HDC dc = GetDC(HWND{});
    std::memset(&g_shim.frameInfo, 0, sizeof g_shim.frameInfo);
    ExtEscape(dc, GETRAWFRAMEBUFFER, 0, nullptr, sizeof g_shim.frameInfo,
              reinterpret_cast<LPSTR>(&g_shim.frameInfo));
    ReleaseDC(HWND{}, dc);

    const RawFrameBufferInfo& info = g_shim.frameInfo;
    if (info.pFramePointer == 0 || info.cxPixels != 480 || info.cyPixels != 640 ||
        info.cxStride != 2)
        return FALSE;
    // A shorter pitch would make the lines overlap: no such frame buffer exists.
    if (info.cyStride < 960)
        return FALSE;
    // Every line, and the controller's registers, must be device memory the shim may write:
    // the switch and the line routines store into them without asking again.
    const std::uint64_t frameBytes = std::uint64_t(639) * DWORD(info.cyStride) + 960;
    const DEVADDR regBase = info.pFramePointer & 0xFE000000;
    if (!LCDWritable(info.pFramePointer, frameBytes) ||
        !LCDWritable(std::uint64_t(regBase) + kLcdSizeRegister, kRegisterWindowBytes))
        return FALSE;
    g_shim.backBuffer = info.pFramePointer + 240 * DWORD(info.cyStride);
    g_shim.regBase = regBase;
    return TRUE;
}

BOOL LCDHookGAPI(DEVADDR backBuffer) {
    HMODULE aygshell = LoadLibraryW(u"aygshell.dll");
    g_shim.aygshellModule = aygshell;
    if (aygshell) {
        LCDStore(g_shim.pfnSHFullScreen, GetProcAddressW(aygshell, u"SHFullScreen"));
        LCDStore(g_shim.pfnSHFindMenuBar, GetProcAddressW(aygshell, u"SHFindMenuBar"));
    }
    HMODULE gx = LoadLibraryW(u"gx.dll");
    if (!gx)
        return FALSE;
    const FARPROC openDisplay = GetProcAddressW(gx, u"?GXOpenDisplay@@YAHPAUHWND__@@K@Z");
    const DEVADDR record = openDisplay ? LCDFindDisplayRecord(openDisplay) : 0;
    if (!record) {
        FreeLibrary(gx);
        return FALSE;
    }
    LCDWriteWord(record + 4, backBuffer);
    if (LCDLoad(g_shim.pfnSHFullScreen))
        LCDHookSlot(record);
    // The game keeps gx.dll loaded; this was only the shim's own reference.
    FreeLibrary(gx);
    return TRUE;
}

void LCDForcePortrait() {
    LCDPrepareDevMode();
    if (ChangeDisplaySettingsEx(nullptr, &g_shim.devMode, HWND{}, CDS_TEST, nullptr) !=
            DISP_CHANGE_SUCCESSFUL ||
        g_shim.devMode.dmDisplayOrientation == DMDO_0)
        return;
    g_shim.savedOrientation = g_shim.devMode.dmDisplayOrientation;
    LCDPrepareDevMode();
    g_shim.devMode.dmDisplayOrientation = DMDO_0;
    if (ChangeDisplaySettingsEx(nullptr, &g_shim.devMode, HWND{}, CDS_RESET, nullptr) !=
        DISP_CHANGE_SUCCESSFUL) {
        g_shim.savedOrientation = 0;
        return;
    }
    // Turned by 90 or 270 degrees the size read at start-up had width and height swapped.
    LCDReadScreenSize();
}

BOOL LCDStartWatcher() {
    HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!stop)
        return FALSE;
    LCDStore(g_shim.stopEvent, stop);
    MSGQUEUEOPTIONS options{};
    options.dwSize = sizeof options;
    options.dwFlags = 0;
    options.dwMaxMessages = 8;
    options.cbMaxMessage = 32;
    options.bReadAccess = TRUE;
    HANDLE queue = CreateMsgQueue(nullptr, &options);
    LCDStore(g_shim.powerQueue, queue);
    if (queue)
        g_shim.powerNotify = RequestPowerNotifications(queue, PBT_TRANSITION);
    g_shim.watchThread = CreateThread(nullptr, 0, LCDWatchThread, nullptr, 0, nullptr);
    return TRUE;
}

BOOL LCDInit() {
    LCDTrace(u"LCDInit");
    LCDReadScreenSize();
    g_shim.processId = GetCurrentProcessId();
    LCDStore(g_shim.taskbarWnd, FindWindowW(u"HHTaskbar", nullptr));
    if (!LCDReadFrameBuffer())
        return FALSE;
    if (!LCDHookGAPI(g_shim.backBuffer))
        return FALSE;
    // The game window may already be in front: then the LCD is in QVGA before the orientation
    // changes.
    LCDCheckForeground();
    LCDForcePortrait();
    return LCDStartWatcher();
}

void LCDDone() {
    LCDTrace(u"LCDDone");
    {
        LCDLockGuard lock(g_lcdLock);
        LCDStore(g_shim.stopping, DWORD(1));
    }
    if (g_shim.watchThread) {
        SetEvent(g_shim.stopEvent);
        // The watcher notices the event at its next wait. Should it be inside a slow window
        // call, wait for it all the same: its handles and its code must not go before it does.
        if (WaitForSingleObject(g_shim.watchThread, 50) == WAIT_TIMEOUT)
            WaitForSingleObject(g_shim.watchThread, INFINITE);
        CloseHandle(g_shim.watchThread);
        g_shim.watchThread = HANDLE{};
    }
    if (g_shim.powerNotify) {
        StopPowerNotifications(g_shim.powerNotify);
        g_shim.powerNotify = HANDLE{};
    }
    if (HANDLE queue = LCDLoad(g_shim.powerQueue)) {
        CloseMsgQueue(queue);
        LCDStore(g_shim.powerQueue, HANDLE{});
    }
    if (HANDLE stop = LCDLoad(g_shim.stopEvent)) {
        CloseHandle(stop);
        LCDStore(g_shim.stopEvent, HANDLE{});
    }
    const HWND game = LCDLoad(g_shim.gameWnd);
    const bool gameVisible = game && IsWindow(game) && IsWindowVisible(game);
    {
        LCDLockGuard lock(g_lcdLock);
        if (LCDLoad(g_shim.qvgaActive))
            LCDSetVGA();
        // The game's last picture, at full size.
        if (gameVisible)
            LCDExpandFrame();
    }
    if (g_shim.savedOrientation) {
        LCDPrepareDevMode();
        g_shim.devMode.dmDisplayOrientation = g_shim.savedOrientation;
        ChangeDisplaySettingsEx(nullptr, &g_shim.devMode, HWND{}, CDS_RESET, nullptr);
    }
    if (DEVADDR slot = LCDLoad(g_shim.hookedSlot)) {
        // Only a slot that still holds the hook is given back: a gx.dll that went meanwhile, or
        // another patch, is left alone.
        if (LCDWritable(slot, 4) && LCDReadWord(slot) == CodeAddressOf(&LCDFullScreenHook))
            LCDWriteWord(slot, LCDLoad(g_shim.pfnSHFullScreen));
        LCDStore(g_shim.hookedSlot, DEVADDR(0));
    }
    // A game thread that took the hook from the slot before it was given back may still be in
    // it; it forwards to aygshell.dll, so that stays loaded until the last one has left.
    while (std::atomic_ref<DWORD>(g_shim.hookCalls).load() != 0)
        Sleep(1);
    if (g_shim.aygshellModule) {
        FreeLibrary(g_shim.aygshellModule);
        g_shim.aygshellModule = HMODULE{};
        LCDStore(g_shim.pfnSHFindMenuBar, FARPROC(0));
    }
    LCDStore(g_shim.fullScreenWnd, HWND{});
    LCDStore(g_shim.gameWnd, HWND{});
    LCDStore(g_shim.notFullScreen, DWORD(0));
    LCDStore(g_shim.covered, DWORD(0));
}
