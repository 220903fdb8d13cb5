// FindResourceW, LoadStringW and friends: resources of the calling process's modules.
//
// A resource handle (HRSRC) and its loaded form (HGLOBAL) have the same value; both stay
// valid while the module is loaded. The data is the module's own read-only copy.

#include <algorithm>
#include <new>

#include "device/core/Text.h"
#include "device/loader/ApiCaller.h"
#include "device/loader/Loader.h"
#include "platform/loader.h"

namespace {

device::ResourceName resourceName(LPCWSTR p) {
    if (IS_INTRESOURCE(p))
        return device::ResourceName::fromId(WORD(reinterpret_cast<std::uintptr_t>(p)));
    return device::ResourceName::fromString(device::view(p));
}

// The module a resource call means: a null one is the program of the calling process.
HMODULE moduleOf(const device::ApiCaller& caller, HMODULE module) {
    return module ? module : caller.loader->moduleHandle(caller.pid, {});
}

} // namespace

HRSRC FindResourceW(HMODULE hModule, LPCWSTR lpName, LPCWSTR lpType) {
    auto caller = device::apiCaller();
    if (!caller.loader) {
        SetLastError(ERROR_INVALID_FUNCTION);
        return nullptr;
    }
    try {
        HRSRC resource;
        auto error = caller.loader->findResource(moduleOf(caller, hModule), resourceName(lpName),
                                                 resourceName(lpType), resource);
        if (error) {
            SetLastError(error);
            return nullptr;
        }
        return resource;
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

HGLOBAL LoadResource(HMODULE hModule, HRSRC hResInfo) {
    auto caller = device::apiCaller();
    if (!caller.loader || !caller.loader->resourceData(hResInfo.value).first) {
        SetLastError(caller.loader ? ERROR_INVALID_HANDLE : ERROR_INVALID_FUNCTION);
        return nullptr;
    }
    return HGLOBAL(hResInfo.value);
}

LPVOID LockResource(HGLOBAL hResData) {
    auto caller = device::apiCaller();
    if (!caller.loader) {
        SetLastError(ERROR_INVALID_FUNCTION);
        return nullptr;
    }
    auto [image, data] = caller.loader->resourceData(hResData.value);
    if (!image) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // Programs read resources through a writable-looking pointer; they must not write.
    return const_cast<std::uint8_t*>(data.data());
}

DWORD SizeofResource(HMODULE hModule, HRSRC hResInfo) {
    auto caller = device::apiCaller();
    if (!caller.loader) {
        SetLastError(ERROR_INVALID_FUNCTION);
        return 0;
    }
    auto [image, data] = caller.loader->resourceData(hResInfo.value);
    if (!image) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return DWORD(data.size());
}

int LoadStringW(HINSTANCE hInstance, UINT uID, LPWSTR lpBuffer, int cchBufferMax) {
    auto caller = device::apiCaller();
    if (!caller.loader) {
        SetLastError(ERROR_INVALID_FUNCTION);
        return 0;
    }
    if (!lpBuffer || cchBufferMax < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto image = caller.loader->resources(moduleOf(caller, hInstance));
    if (!image) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    auto text = image->string(uID);
    if (!text) {
        if (cchBufferMax > 0)
            lpBuffer[0] = 0;
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    if (cchBufferMax == 0) {
        // The read-only string itself (not terminated), through the buffer as a pointer.
        *reinterpret_cast<LPCWSTR*>(lpBuffer) = text->data();
        return int(text->size());
    }
    int copied = int(std::min<std::size_t>(text->size(), std::size_t(cchBufferMax - 1)));
    std::copy_n(text->data(), copied, lpBuffer);
    lpBuffer[copied] = 0;
    return copied;
}
