// LoadLibraryW and friends: the calling process's modules.

#include <algorithm>

#include "device/core/Text.h"
#include "device/kernel/ApiEntry.h"
#include "device/kernel/Kernel.h"
#include "device/loader/Loader.h"
#include "platform/loader.h"

using device::DeviceParts;
using device::Kernel;

// A null or empty name fails with ERROR_INVALID_PARAMETER before the loader is asked; otherwise
// any loader error becomes the last error and the result is null.
HMODULE LoadLibraryW(LPCWSTR lpLibFileName) {
    return device::apiCall(HMODULE{}, [&](const DeviceParts& parts) -> HMODULE {
        if (!lpLibFileName || !*lpLibFileName) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        HMODULE module;
        auto error = parts.loader->loadLibrary(Kernel::currentProcessId(),
                                               device::view(lpLibFileName), module);
        if (error) {
            SetLastError(error);
            return nullptr;
        }
        return module;
    });
}

BOOL FreeLibrary(HMODULE hLibModule) {
    return device::apiCall(FALSE, [&](const DeviceParts& parts) -> BOOL {
        // The handle is looked up only among the calling process's modules, and the loader's error
        // code is passed on unchanged.
        if (auto error = parts.loader->freeLibrary(Kernel::currentProcessId(), hLibModule)) {
            SetLastError(error);
            return FALSE;
        }
        return TRUE;
    });
}

HMODULE GetModuleHandleW(LPCWSTR lpModuleName) {
    return device::apiCall(HMODULE{}, [&](const DeviceParts& parts) {
        auto module =
            parts.loader->moduleHandle(Kernel::currentProcessId(), device::view(lpModuleName));
        // Null from the loader means the calling process has no module of that name.
        if (!module)
            SetLastError(ERROR_MOD_NOT_FOUND);
        return module;
    });
}

FARPROC GetProcAddressW(HMODULE hModule, LPCWSTR lpProcName) {
    return device::apiCall(FARPROC(0), [&](const DeviceParts& parts) -> FARPROC {
        std::uint32_t pid = Kernel::currentProcessId();
        // Exports are found by name only; an ordinal finds nothing.
        if (IS_INTRESOURCE(lpProcName)) {
            // The handle is still checked, so an ordinal on a module the process does not own
            // reports a bad handle rather than a missing export.
            SetLastError(parts.loader->ownsModule(pid, hModule) ? ERROR_PROC_NOT_FOUND
                                                                : ERROR_INVALID_HANDLE);
            return 0;
        }
        FARPROC address = 0;
        // The wide name is converted to UTF-8 because procAddress takes a narrow string.
        auto error = parts.loader->procAddress(pid, hModule,
                                               device::toUtf8(device::view(lpProcName)), address);
        if (error) {
            SetLastError(error);
            return 0;
        }
        return address;
    });
}

DWORD GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize) {
    return device::apiCall(DWORD(0), [&](const DeviceParts& parts) -> DWORD {
        // A null hModule names the calling process's program.
        auto path = parts.loader->moduleFileName(Kernel::currentProcessId(), hModule);
        if (!path) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return 0;
        }
        // Checked after the lookup, so an unknown module reports ERROR_MOD_NOT_FOUND even when no
        // buffer is given.
        if (!lpFilename || nSize == 0) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return 0;
        }
        // A path that does not fit is cut short but still terminated; the result then equals
        // nSize, which no complete path can.
        DWORD copied = DWORD(std::min<std::size_t>(path->size(), nSize - 1));
        std::copy_n(path->data(), copied, lpFilename);
        lpFilename[copied] = 0;
        if (copied < path->size()) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            // For a 10-character path and nSize 8, seven characters and a terminator are written
            // and 8 is returned.
            return nSize;
        }
        return copied;
    });
}
