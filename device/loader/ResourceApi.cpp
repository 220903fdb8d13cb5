// FindResourceW, LoadStringW and friends: resources of the calling process's modules.
//
// A resource handle (HRSRC) and its loaded form (HGLOBAL) have the same value; both stay
// valid while the module is loaded. The data is the module's own read-only copy.

#include <algorithm>

#include "device/core/Text.h"
#include "device/kernel/ApiEntry.h"
#include "device/kernel/Kernel.h"
#include "device/loader/Loader.h"
#include "platform/loader.h"

using device::DeviceParts;

namespace {

device::ResourceName resourceName(LPCWSTR p) {
    if (IS_INTRESOURCE(p))
        return device::ResourceName::fromId(WORD(reinterpret_cast<std::uintptr_t>(p)));
    return device::ResourceName::fromString(device::view(p));
}

// The module a resource call means: a null one is the program of the calling process.
HMODULE moduleOf(device::Loader& loader, HMODULE module) {
    return module ? module : loader.moduleHandle(device::Kernel::currentProcessId(), {});
}

} // namespace

HRSRC FindResourceW(HMODULE hModule, LPCWSTR lpName, LPCWSTR lpType) {
    return device::apiCall(HRSRC{}, [&](const DeviceParts& parts) -> HRSRC {
        HRSRC resource;
        auto error = parts.loader->findResource(
            moduleOf(*parts.loader, hModule), resourceName(lpName), resourceName(lpType), resource);
        if (error) {
            SetLastError(error);
            return nullptr;
        }
        return resource;
    });
}

HGLOBAL LoadResource(HMODULE hModule, HRSRC hResInfo) {
    return device::apiCall(HGLOBAL{}, [&](const DeviceParts& parts) -> HGLOBAL {
        if (!parts.loader->resourceData(hResInfo.value).first) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        return HGLOBAL(hResInfo.value);
    });
}

LPVOID LockResource(HGLOBAL hResData) {
    return device::apiCall(LPVOID{}, [&](const DeviceParts& parts) -> LPVOID {
        auto [image, data] = parts.loader->resourceData(hResData.value);
        if (!image) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        // Programs read resources through a writable-looking pointer; they must not write.
        return const_cast<std::uint8_t*>(data.data());
    });
}

DWORD SizeofResource(HMODULE hModule, HRSRC hResInfo) {
    return device::apiCall(DWORD(0), [&](const DeviceParts& parts) -> DWORD {
        auto [image, data] = parts.loader->resourceData(hResInfo.value);
        if (!image) {
            SetLastError(ERROR_INVALID_HANDLE);
            return 0;
        }
        return DWORD(data.size());
    });
}

int LoadStringW(HINSTANCE hInstance, UINT uID, LPWSTR lpBuffer, int cchBufferMax) {
    return device::apiCall(0, [&](const DeviceParts& parts) -> int {
        if (!lpBuffer || cchBufferMax < 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        auto image = parts.loader->resources(moduleOf(*parts.loader, hInstance));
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
    });
}
