/*
 * Fills an ApiCaller with the booted device's loader, if there is one, and the calling process id.
 */
#include "device/loader/ApiCaller.h"

#include "device/system/Device.h"
#include "platform/kernel.h"

namespace device {

ApiCaller apiCaller() {
    ApiCaller caller;
    if (auto* device = Device::current())
        caller.loader = &device->loader();
    caller.pid = GetCurrentProcessId();
    return caller;
}

} // namespace device
