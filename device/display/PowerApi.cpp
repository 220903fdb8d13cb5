// Platform entry points of the power manager.

#include "device/display/PowerManager.h"
#include "device/kernel/Kernel.h"
#include "device/kernel/ThreadStop.h"
#include "device/system/Device.h"
#include "platform/display.h"
#include "platform/errors.h"

// Registers hMsgQueue for power notifications on behalf of the calling process. Failure returns a
// null HANDLE with the last error set: ERROR_NOT_SUPPORTED with no device running,
// ERROR_NOT_ENOUGH_MEMORY when the named test fault fires, and otherwise whatever error
// registerQueue reports.
HANDLE RequestPowerNotifications(HANDLE hMsgQueue, DWORD Flags) {
    device::stopPoint();
    device::Device* device = device::Device::current();
    if (!device) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return HANDLE{};
    }
    if (device::testFault(*device, "RequestPowerNotifications")) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return HANDLE{};
    }
    std::uint32_t error = 0;
    std::uint32_t handle = device->power().registerQueue(hMsgQueue.value, Flags,
                                                         device::Kernel::currentProcessId(), error);
    if (!handle)
        SetLastError(error);
    return HANDLE{handle};
}

// Only the process that registered a handle can stop it. An unknown handle, another process's
// handle, or no running device all give ERROR_INVALID_HANDLE.
BOOL StopPowerNotifications(HANDLE h) {
    device::stopPoint();
    device::Device* device = device::Device::current();
    if (!device || !device->power().unregister(h.value, device::Kernel::currentProcessId())) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}
