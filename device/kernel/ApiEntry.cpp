#include "device/kernel/ApiEntry.h"

#include <cxxabi.h>

#include <atomic>
#include <new>
#include <stdexcept>
#include <utility>

namespace device {

namespace {

// Written at boot, power-off and soft reset only; read by every platform call on any thread.
DeviceParts g_parts;
std::atomic<const DeviceParts*> g_booted{nullptr};

} // namespace

const DeviceParts* bootedParts() {
    return g_booted.load(std::memory_order_acquire);
}

void setBootedParts(const DeviceParts* parts) {
    if (!parts) {
        // The copy stays as it is: a call that read the pointer just before may still read it.
        g_booted.store(nullptr, std::memory_order_release);
        return;
    }
    g_parts = *parts;
    g_booted.store(&g_parts, std::memory_order_release);
}

void setBootedLoader(Loader* loader) {
    g_parts.loader = loader;
}

CallbackFault::CallbackFault(std::exception_ptr original) : m_original(std::move(original)) {
    try {
        std::rethrow_exception(m_original);
    } catch (const std::exception& e) {
        m_what = e.what();
    } catch (...) {
        m_what = "an exception that is not a std::exception";
    }
}

namespace {

// Inside a catch block: rethrows what is not the device's own failure and goes through the guard
// untouched (the kernel's and the host's unwinding, a program callback's fault); returns
// otherwise.
void rethrowWhatPassesThrough() {
    try {
        throw;
    } catch (const ThreadStop&) {
        throw;
    } catch (const CallbackFault&) {
        throw;
    } catch (const abi::__forced_unwind&) {
        throw;
    } catch (...) {
    }
}

} // namespace

DWORD errorOfCaughtException() {
    rethrowWhatPassesThrough();
    try {
        throw;
    } catch (const std::bad_alloc&) {
        return ERROR_OUTOFMEMORY;
    } catch (const std::length_error&) {
        return ERROR_OUTOFMEMORY;
    } catch (...) {
        return ERROR_INVALID_FUNCTION;
    }
}

void rethrowAsCallbackFault() {
    rethrowWhatPassesThrough();
    throw CallbackFault(std::current_exception());
}

} // namespace device
