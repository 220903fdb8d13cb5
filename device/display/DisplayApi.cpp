// Platform entry points of the display: screen device contexts, driver escapes, orientation,
// screen metrics.

#include <cstring>
#include <mutex>
#include <optional>

#include "device/display/Display.h"
#include "device/kernel/Kernel.h"
#include "device/kernel/Process.h"
#include "device/kernel/ThreadStop.h"
#include "device/system/Device.h"
#include "platform/display.h"
#include "platform/errors.h"
#include "platform/memory.h"

using device::Display;

namespace {

// Null when no device is current; each entry point then fails.
Display* currentDisplay() {
    device::Device* device = device::Device::current();
    return device ? &device->display() : nullptr;
}

// A host thread (pocket, the tests) sees panel pixels.
bool callerIsHiResAware() {
    // A pid of 0, no kernel, or a process that is already gone all count as hi-res aware. The
    // process table is read under the kernel lock.
    std::uint32_t pid = device::Kernel::currentProcessId();
    device::Kernel* kernel = device::Kernel::current();
    if (!pid || !kernel)
        return true;
    std::lock_guard lock(kernel->lock());
    auto process = kernel->processLocked(pid);
    return !process || process->hiResAware;
}

// Returns 0 when the driver does not answer, -1 when the output cannot take the record, and 1 once
// the record is written. A forced record is copied as it stands.
int rawFrameBuffer(const Display& display, const std::optional<RawFrameBufferInfo>& forced,
                   int cbOutput, LPSTR out) {
    if (!display.answersRawFrameBuffer())
        return 0;
    // Device memory that cannot take the record is refused like a short buffer.
    if (!out || cbOutput < int(sizeof(RawFrameBufferInfo)) ||
        IsBadWritePtr(out, sizeof(RawFrameBufferInfo))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    if (forced) {
        std::memcpy(out, &*forced, sizeof *forced);
        return 1;
    }
    // Example: with 2 bytes per pixel and a pitch of 960, wBPP is 16, cxStride 2 and cyStride 960.
    // The format is FORMAT_565 whatever the pixel step.
    const auto& g = display.geometry();
    RawFrameBufferInfo info{};
    info.wFormat = FORMAT_565;
    info.wBPP = WORD(g.pixelStep * 8);
    info.pFramePointer = display.frameAddress();
    info.cxStride = int(g.pixelStep);
    info.cyStride = int(g.pitch);
    info.cxPixels = int(g.width);
    info.cyPixels = int(g.height);
    std::memcpy(out, &info, sizeof info);
    return 1;
}

} // namespace

HDC GetDC(HWND hWnd) {
    device::stopPoint();
    Display* display = currentDisplay();
    if (!display) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return HDC{};
    }
    if (hWnd) {
        // Window contexts are the window system's.
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return HDC{};
    }
    // The context belongs to the calling process (0 on a host thread). A full table yields a zero
    // handle with ERROR_NOT_ENOUGH_MEMORY.
    std::uint32_t dc = display->dcs().open(device::Kernel::currentProcessId());
    if (!dc)
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return HDC{dc};
}

int ReleaseDC(HWND, HDC hDC) {
    device::stopPoint();
    Display* display = currentDisplay();
    // Succeeds only for a live context of the caller's own process; a failure sets no error code.
    return display && display->dcs().release(hDC.value, device::Kernel::currentProcessId()) ? 1 : 0;
}

int ExtEscape(HDC hdc, int nEscape, int cbInput, LPCSTR lpszInData, int cbOutput,
              LPSTR lpszOutData) {
    device::stopPoint();
    Display* display = currentDisplay();
    // Any live screen context is accepted here, whichever process owns it.
    if (!display || !display->dcs().isOpen(hdc.value)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return -1;
    }
    switch (nEscape) {
    case QUERYESCSUPPORT: {
        DWORD asked = 0;
        // The input is the escape number asked about, a DWORD. Only this escape itself, and
        // GETRAWFRAMEBUFFER when the driver answers it, report as supported.
        if (!lpszInData || cbInput < int(sizeof asked) || IsBadReadPtr(lpszInData, sizeof asked)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return -1;
        }
        std::memcpy(&asked, lpszInData, sizeof asked);
        if (asked == DWORD(QUERYESCSUPPORT))
            return 1;
        return asked == DWORD(GETRAWFRAMEBUFFER) && display->answersRawFrameBuffer() ? 1 : 0;
    }
    case GETRAWFRAMEBUFFER:
        // Device::current() is not null here, since currentDisplay found a device.
        return rawFrameBuffer(*display,
                              device::Device::current()->config().options.faults.escapeRecord,
                              cbOutput, lpszOutData);
    default:
        return 0;
    }
}

LONG ChangeDisplaySettingsEx(LPCWSTR lpszDeviceName, LPDEVMODEW lpDevMode, HWND, DWORD dwflags,
                             LPVOID) {
    device::stopPoint();
    Display* display = currentDisplay();
    if (!display)
        return DISP_CHANGE_FAILED;
    // The DEVMODE must be writable even for a change, since a test writes its answer back into it.
    if (lpszDeviceName || !lpDevMode || IsBadWritePtr(lpDevMode, sizeof(DEVMODEW)) ||
        lpDevMode->dmSize < sizeof(DEVMODEW))
        return DISP_CHANGE_BADPARAM;
    if (dwflags & ~(CDS_TEST | CDS_RESET | CDS_UPDATEREGISTRY))
        return DISP_CHANGE_BADFLAGS;
    const DWORD fields = lpDevMode->dmFields;
    const bool query = (dwflags & CDS_TEST) != 0;
    // Separate fault names let queries and changes fail independently.
    if (device::testFault(device::Device::current(), query ? "ChangeDisplaySettingsEx.query"
                                                           : "ChangeDisplaySettingsEx.change"))
        return DISP_CHANGE_FAILED;
    if (dwflags & CDS_TEST) {
        // When both fields are set, the query-orientation field wins; the answer lists the three
        // rotations besides 0.
        if (fields & DM_DISPLAYQUERYORIENTATION) {
            lpDevMode->dmDisplayOrientation = DMDO_90 | DMDO_180 | DMDO_270;
            return DISP_CHANGE_SUCCESSFUL;
        }
        if (fields & DM_DISPLAYORIENTATION) {
            lpDevMode->dmDisplayOrientation = display->orientation();
            return DISP_CHANGE_SUCCESSFUL;
        }
        return DISP_CHANGE_BADMODE;
    }
    // Nothing but the orientation can change on this display.
    if (!(fields & DM_DISPLAYORIENTATION) ||
        !Display::isOrientation(lpDevMode->dmDisplayOrientation))
        return DISP_CHANGE_BADMODE;
    const DWORD dmdo = lpDevMode->dmDisplayOrientation;
    // The registry is written first, so a refused save returns NOTUPDATED and leaves the running
    // orientation unchanged.
    if ((dwflags & CDS_UPDATEREGISTRY) && !display->saveOrientation(dmdo))
        return DISP_CHANGE_NOTUPDATED;
    display->setOrientation(dmdo);
    return DISP_CHANGE_SUCCESSFUL;
}

int GetSystemMetrics(int nIndex) {
    device::stopPoint();
    Display* display = currentDisplay();
    if (!display)
        return 0;
    int width = 0, height = 0;
    // Sizes are in the caller's coordinates: at 192 DPI and 0 degrees, a program that is not
    // hi-res aware sees 240 x 320. Other indexes return 0.
    display->screenSize(callerIsHiResAware(), width, height);
    switch (nIndex) {
    case SM_CXSCREEN:
        return width;
    case SM_CYSCREEN:
        return height;
    default:
        return 0;
    }
}
