// Platform entry points: the hardware abstraction layer.

#include "device/kernel/ApiEntry.h"
#include "device/kernel/Kernel.h"
#include "platform/kernel.h"

BOOL KernelIoControl(DWORD dwIoControlCode, LPVOID, DWORD, LPVOID, DWORD, LPDWORD) {
    return device::apiCall(FALSE, [&](const device::DeviceParts& parts) -> BOOL {
        if (dwIoControlCode != IOCTL_HAL_REBOOT || parts.resetFails) {
            SetLastError(ERROR_NOT_SUPPORTED);
            return FALSE;
        }
        parts.kernel->softReset();
        // Only a host thread (or one unwinding already) gets here: the device is up again.
        return TRUE;
    });
}
