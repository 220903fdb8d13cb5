// Icons and bitmaps. Nothing draws them yet: a handle stands for a resource that exists.

#include <atomic>

#include "device/kernel/ThreadStop.h"
#include "platform/errors.h"
#include "platform/window.h"

// Served by the loader; absent until it is part of the runtime.
#pragma weak FindResourceW

namespace {

// Handles of loaded images; the system's own icons use their ids.
std::atomic<std::uint32_t> g_nextImage{0x00200000};

template <class Handle> Handle loadImage(HINSTANCE instance, LPCWSTR name, LPCWSTR type) {
    device::stopPoint();
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return {};
    }
    if (!instance) {
        // The system's images: IDI_APPLICATION and friends.
        if (IS_INTRESOURCE(name))
            return Handle{static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(name))};
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return {};
    }
    if (!FindResourceW || !FindResourceW(instance, name, type)) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return {};
    }
    return Handle{g_nextImage.fetch_add(4)};
}

} // namespace

PLATFORM_API HICON LoadIconW(HINSTANCE hInstance, LPCWSTR lpIconName) {
    return loadImage<HICON>(hInstance, lpIconName, RT_GROUP_ICON);
}

PLATFORM_API HBITMAP LoadBitmapW(HINSTANCE hInstance, LPCWSTR lpBitmapName) {
    return loadImage<HBITMAP>(hInstance, lpBitmapName, RT_BITMAP);
}
