// Platform entry points: the hardware abstraction layer.

#include "device/kernel/Kernel.h"
#include "device/kernel/ThreadStop.h"
#include "device/system/Device.h"
#include "platform/kernel.h"

BOOL KernelIoControl(DWORD dwIoControlCode, LPVOID, DWORD, LPVOID, DWORD, LPDWORD) {
    device::stopPoint();
    device::Device* device = device::Device::current();
    if (!device || dwIoControlCode != IOCTL_HAL_REBOOT || device->config().options.resetFails) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    device->kernel().softReset();
    // Only a host thread (or one unwinding already) gets here: the device is up again.
    return TRUE;
}
