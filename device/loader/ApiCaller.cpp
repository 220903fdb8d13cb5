#include "device/loader/ApiCaller.h"

#include "device/core/Device.h"
#include "platform/types.h"

// Not every build has the kernel's processes yet; without them every caller is the host.
extern "C" __attribute__((weak)) DWORD GetCurrentProcessId();

namespace device {

ApiCaller apiCaller() {
    ApiCaller caller;
    if (auto* device = Device::current())
        caller.loader = &device->loader();
    if (&GetCurrentProcessId)
        caller.pid = GetCurrentProcessId();
    return caller;
}

} // namespace device
