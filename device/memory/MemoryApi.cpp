// Platform entry points of the device's address space.

#include <cstdio>
#include <cstdlib>

#include "device/kernel/ApiEntry.h"
#include "device/kernel/Kernel.h"
#include "device/memory/Memory.h"
#include "platform/memory.h"

using device::DeviceParts;
using device::Memory;

namespace {

Memory* memoryOf(const DeviceParts* parts) {
    return parts ? parts->memory : nullptr;
}

// The host's own first page is never readable; the device's address 0 is covered by the table.
constexpr std::uintptr_t kHostNullPage = 0x10000;

// Works without a booted device too: then every pointer is the caller's own memory.
BOOL isBad(const void* p, UINT_PTR size, bool write) {
    return device::apiCallAnyTime(FALSE, [&](const DeviceParts* parts) -> BOOL {
        if (size == 0)
            return FALSE;
        auto host = reinterpret_cast<std::uintptr_t>(p);
        if (host < kHostNullPage)
            return TRUE;
        Memory* memory = memoryOf(parts);
        if (!memory || !memory->contains(p))
            return FALSE; // the caller's own memory
        DEVADDR address = memory->addressOf(p);
        return write ? !memory->isWritable(address, size) : !memory->isReadable(address, size);
    });
}

} // namespace

// The two conversions run in every access of device memory, unwinding destructors included:
// no guard.
BYTE* PocketMemoryBase() {
    Memory* memory = memoryOf(device::bootedParts());
    return memory ? memory->base() : nullptr;
}

DEVADDR PocketDeviceAddressOf(const void* p) {
    Memory* memory = memoryOf(device::bootedParts());
    return memory ? memory->addressOf(p) : 0;
}

BOOL IsBadReadPtr(const void* lp, UINT_PTR ucb) {
    return isBad(lp, ucb, false);
}

BOOL IsBadWritePtr(LPVOID lp, UINT_PTR ucb) {
    return isBad(lp, ucb, true);
}

FARPROC PocketCodeAddressOf(PocketHostProc fn) {
    return device::apiCall(
        FARPROC(0), [&](const DeviceParts& parts) { return parts.memory->registerCode(fn); });
}

// A call through an address that holds no code ends the calling process, as an access
// violation does; on a host thread (or with no device at all) it ends the host process.
PocketHostProc PocketCodeAt(FARPROC address) {
    return device::apiCallAnyTime(PocketHostProc{}, [&](const DeviceParts* parts) {
        Memory* memory = memoryOf(parts);
        if (PocketHostProc fn = memory ? memory->codeAt(address) : nullptr)
            return fn;
        char what[80];
        std::snprintf(what, sizeof what, "call into device address 0x%08X, which holds no code",
                      address);
        if (!parts) {
            std::fprintf(stderr, "pocket: %s\n", what);
            std::abort();
        }
        parts->kernel->fault(what);
    });
}
