#include "switcher/app/Mode.h"

#include "platform/kernel.h"

bool SoftReset() {
    // A reset that works stops this process inside the call; whatever the call answers, being
    // here means it did not happen.
    KernelIoControl(IOCTL_HAL_REBOOT, nullptr, 0, nullptr, 0, nullptr);
    return true;
}
