#pragma once

// What every platform entry point (device/<component>/<Something>Api.cpp) goes through: the one
// accessor for the booted device's parts, and the one guard around a call.
//
// The guard, in this order:
// - a stop point (a thread that is to be stopped unwinds here with ThreadStop);
// - before boot and after power-off the call fails with kNotBooted;
// - std::bad_alloc (and std::length_error, a size past what can be allocated) fails the call
//   with ERROR_OUTOFMEMORY, any other exception with ERROR_INVALID_FUNCTION: nothing crosses
//   platform/ into a program but the kernel's ThreadStop (and the host's forced unwinding of a
//   cancelled thread), which pass through untouched.
//
// What a program's own callback throws (a window, dialog or timer procedure, a driver's routine
// the device calls) is not the device's failure: callOut wraps it in a CallbackFault, which the
// guard lets through like ThreadStop, so that it ends the program's thread (and with its
// primary thread its process) as an uncaught exception in the program's own code does.
//
// A call that fails in the guard returns its own failure value and sets the last error
// (apiCall), or returns the error itself, as the registry calls do (apiError).
//
// Calls that only read the calling thread's own state (GetLastError, GetCurrentThreadId, ...)
// and the address conversions of device memory, which run inside hot loops and unwinding
// destructors alike, read the accessor without the guard.

#include <exception>
#include <string>

#include "device/kernel/ThreadStop.h"
#include "platform/errors.h"

namespace device {

class Device;
class Display;
class FileSystem;
class GxRuntime;
class Kernel;
class Loader;
class Memory;
class Painter;
class PowerManager;
class Registry;
class WindowSystem;
struct TestFaults;

// The booted device's parts that the entry points reach. Device::boot hands them over once
// they are built; power-off takes them back after every device thread has stopped and before
// any part goes.
struct DeviceParts {
    Device* device = nullptr;           // for the test helpers of TestFaults.h and test fixtures
    const TestFaults* faults = nullptr; // the device's test options
    bool resetFails = false;            // KernelIoControl(IOCTL_HAL_REBOOT) is refused
    Kernel* kernel = nullptr;
    Registry* registry = nullptr;
    FileSystem* files = nullptr;
    Memory* memory = nullptr;
    Loader* loader = nullptr; // replaced by a soft reset while no device thread runs
    Display* display = nullptr;
    PowerManager* power = nullptr;
    WindowSystem* windows = nullptr;
    Painter* painter = nullptr;
    GxRuntime* gapi = nullptr; // the game runtime's exports
};

// The one error of every call made while no device is booted: no handle of any kind (key,
// file, kernel object, window, module) names anything then.
inline constexpr DWORD kNotBooted = ERROR_INVALID_HANDLE;

// The booted device's parts, or null.
const DeviceParts* bootedParts();
// Set by Device::boot (a copy is kept), cleared (null) at power-off.
void setBootedParts(const DeviceParts* parts);
// A soft reset builds a new loader.
void setBootedLoader(Loader* loader);

// An exception thrown by a program's callback, on its way out through the platform calls
// around the callback; what() is the original's.
class CallbackFault : public std::exception {
public:
    explicit CallbackFault(std::exception_ptr original);
    const char* what() const noexcept override { return m_what.c_str(); }
    const std::exception_ptr& original() const { return m_original; }

private:
    std::exception_ptr m_original;
    std::string m_what;
};

// Inside a catch block: the error the exception being handled fails a call with. Rethrows
// ThreadStop, CallbackFault and the host's forced unwinding.
DWORD errorOfCaughtException();

// Inside a catch block: rethrows the exception being handled, wrapped in a CallbackFault unless
// it is ThreadStop, the host's forced unwinding or a CallbackFault already.
[[noreturn]] void rethrowAsCallbackFault();

// Calls a program's callback: what it throws leaves as a CallbackFault (see above).
template <class Callback> decltype(auto) callOut(Callback&& callback) {
    try {
        return callback();
    } catch (...) {
        rethrowAsCallbackFault();
    }
}

// Runs body(parts) behind the guard; failed (with the last error set) when the guard fails.
template <class R, class Body> R apiCall(R failed, Body&& body) {
    stopPoint();
    const DeviceParts* parts = bootedParts();
    if (!parts) {
        SetLastError(kNotBooted);
        return failed;
    }
    try {
        return body(*parts);
    } catch (...) {
        SetLastError(errorOfCaughtException());
        return failed;
    }
}

// The same for a call without a result.
template <class Body> void apiCall(Body&& body) {
    apiCall(0, [&](const DeviceParts& parts) {
        body(parts);
        return 0;
    });
}

// Runs body(parts), which returns a Win32 error, behind the guard; the guard's own failure is
// returned as the error. The last error is left alone.
template <class Body> DWORD apiError(Body&& body) {
    stopPoint();
    const DeviceParts* parts = bootedParts();
    if (!parts)
        return kNotBooted;
    try {
        return body(*parts);
    } catch (...) {
        return errorOfCaughtException();
    }
}

// For the few calls that work without a booted device too (a system icon, the host's own
// memory, a sleep): body(parts) with parts null while none is booted. Stop point and
// exceptions as above.
template <class R, class Body> R apiCallAnyTime(R failed, Body&& body) {
    stopPoint();
    try {
        return body(bootedParts());
    } catch (...) {
        SetLastError(errorOfCaughtException());
        return failed;
    }
}

template <class Body> void apiCallAnyTime(Body&& body) {
    apiCallAnyTime(0, [&](const DeviceParts* parts) {
        body(parts);
        return 0;
    });
}

} // namespace device
