// Platform entry points of the device's address space.

#include <cstdio>

#include "device/kernel/Kernel.h"
#include "device/kernel/ThreadStop.h"
#include "device/memory/Memory.h"
#include "device/system/Device.h"
#include "platform/memory.h"

using device::Device;
using device::Memory;

namespace {

// Null when no device is current; each entry point below then treats the address space as absent.
Memory* currentMemory() {
    Device* device = Device::current();
    return device ? &device->memory() : nullptr;
}

// The host's own first page is never readable; the device's address 0 is covered by the table.
constexpr std::uintptr_t kHostNullPage = 0x10000;

// Nonzero means bad. An empty range is never bad, a pointer into the host's low page always is,
// and a pointer outside the reservation is reported as good.
BOOL isBad(const void* p, UINT_PTR size, bool write) {
    if (size == 0)
        return FALSE;
    auto host = reinterpret_cast<std::uintptr_t>(p);
    if (host < kHostNullPage)
        return TRUE;
    Memory* memory = currentMemory();
    if (!memory || !memory->contains(p))
        return FALSE; // the caller's own memory
    DEVADDR address = memory->addressOf(p);
    return write ? !memory->isWritable(address, size) : !memory->isReadable(address, size);
}

} // namespace

BYTE* PocketMemoryBase() {
    Memory* memory = currentMemory();
    return memory ? memory->base() : nullptr;
}

DEVADDR PocketDeviceAddressOf(const void* p) {
    Memory* memory = currentMemory();
    return memory ? memory->addressOf(p) : 0;
}

BOOL IsBadReadPtr(const void* lp, UINT_PTR ucb) {
    device::stopPoint();
    return isBad(lp, ucb, false);
}

BOOL IsBadWritePtr(LPVOID lp, UINT_PTR ucb) {
    device::stopPoint();
    return isBad(lp, ucb, true);
}

// 0 when no device is current, just as when the code region is full.
FARPROC PocketCodeAddressOf(PocketHostProc fn) {
    device::stopPoint();
    Memory* memory = currentMemory();
    return memory ? memory->registerCode(fn) : 0;
}

// An address with no bound function goes to the current kernel's fault; with no kernel, the
// message goes to stderr and the process aborts.
PocketHostProc PocketCodeAt(FARPROC address) {
    device::stopPoint();
    Memory* memory = currentMemory();
    if (PocketHostProc fn = memory ? memory->codeAt(address) : nullptr)
        return fn;
    char what[80];
    std::snprintf(what, sizeof what, "call into device address 0x%08X, which holds no code",
                  address);
    device::Kernel* kernel = device::Kernel::current();
    if (!kernel) {
        std::fprintf(stderr, "pocket: %s\n", what);
        std::abort();
    }
    kernel->fault(what);
}
