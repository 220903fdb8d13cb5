// LoadLibraryW and friends: the calling process's modules.

#include <algorithm>
#include <new>

#include "device/core/Text.h"
#include "device/loader/ApiCaller.h"
#include "device/loader/Loader.h"
#include "platform/loader.h"

using device::apiCaller;

HMODULE LoadLibraryW(LPCWSTR lpLibFileName) {
    auto caller = apiCaller();
    if (!caller.loader || !lpLibFileName || !*lpLibFileName) {
        SetLastError(caller.loader ? ERROR_INVALID_PARAMETER : ERROR_INVALID_FUNCTION);
        return nullptr;
    }
    try {
        HMODULE module;
        auto error = caller.loader->loadLibrary(caller.pid, device::view(lpLibFileName), module);
        if (error) {
            SetLastError(error);
            return nullptr;
        }
        return module;
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

BOOL FreeLibrary(HMODULE hLibModule) {
    auto caller = apiCaller();
    if (!caller.loader) {
        SetLastError(ERROR_INVALID_FUNCTION);
        return FALSE;
    }
    if (auto error = caller.loader->freeLibrary(caller.pid, hLibModule)) {
        SetLastError(error);
        return FALSE;
    }
    return TRUE;
}

HMODULE GetModuleHandleW(LPCWSTR lpModuleName) {
    auto caller = apiCaller();
    if (!caller.loader) {
        SetLastError(ERROR_INVALID_FUNCTION);
        return nullptr;
    }
    try {
        auto module = caller.loader->moduleHandle(caller.pid, device::view(lpModuleName));
        if (!module)
            SetLastError(ERROR_MOD_NOT_FOUND);
        return module;
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

FARPROC GetProcAddressW(HMODULE hModule, LPCWSTR lpProcName) {
    auto caller = apiCaller();
    if (!caller.loader) {
        SetLastError(ERROR_INVALID_FUNCTION);
        return 0;
    }
    // Exports are found by name only; an ordinal finds nothing.
    if (IS_INTRESOURCE(lpProcName)) {
        SetLastError(caller.loader->ownsModule(caller.pid, hModule) ? ERROR_PROC_NOT_FOUND
                                                                    : ERROR_INVALID_HANDLE);
        return 0;
    }
    try {
        FARPROC address = 0;
        auto error = caller.loader->procAddress(caller.pid, hModule,
                                                device::toUtf8(device::view(lpProcName)), address);
        if (error) {
            SetLastError(error);
            return 0;
        }
        return address;
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
}

DWORD GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize) {
    auto caller = apiCaller();
    if (!caller.loader) {
        SetLastError(ERROR_INVALID_FUNCTION);
        return 0;
    }
    try {
        auto path = caller.loader->moduleFileName(caller.pid, hModule);
        if (!path) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return 0;
        }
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
            return nSize;
        }
        return copied;
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
}
