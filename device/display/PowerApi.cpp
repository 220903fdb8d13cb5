// Platform entry points of the power manager.

#include "device/core/TestFaults.h"
#include "device/display/PowerManager.h"
#include "device/kernel/ApiEntry.h"
#include "device/kernel/Kernel.h"
#include "platform/display.h"
#include "platform/errors.h"

using device::DeviceParts;

HANDLE RequestPowerNotifications(HANDLE hMsgQueue, DWORD Flags) {
    return device::apiCall(HANDLE{}, [&](const DeviceParts& parts) -> HANDLE {
        if (device::testFault(parts.device, "RequestPowerNotifications")) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return HANDLE{};
        }
        std::uint32_t error = 0;
        std::uint32_t handle = parts.power->registerQueue(
            hMsgQueue.value, Flags, device::Kernel::currentProcessId(), error);
        if (!handle)
            SetLastError(error);
        return HANDLE{handle};
    });
}

BOOL StopPowerNotifications(HANDLE h) {
    return device::apiCall(FALSE, [&](const DeviceParts& parts) -> BOOL {
        if (!parts.power->unregister(h.value, device::Kernel::currentProcessId())) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        return TRUE;
    });
}
