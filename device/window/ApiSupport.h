#pragma once

// What every platform entry point of the window system does first.

#include "device/kernel/ThreadStop.h"
#include "device/window/WindowSystem.h"
#include "platform/errors.h"

namespace device {

// A stop point, then the window system (null, with the last error set, before boot).
inline WindowSystem* windowsForCall() {
    stopPoint();
    WindowSystem* ws = WindowSystem::current();
    if (!ws)
        SetLastError(ERROR_INVALID_PARAMETER);
    return ws;
}

} // namespace device
