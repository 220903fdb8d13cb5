// Icons and bitmaps: a handle stands for a resource that exists. The window system keeps the
// image of each icon handed out, for what draws icons (the Control Panel's list).

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "device/kernel/ApiEntry.h"
#include "device/window/WindowSystem.h"
#include "platform/errors.h"
#include "platform/loader.h"
#include "platform/window.h"

// Served by the loader; absent until it is part of the runtime.
#pragma weak FindResourceW

namespace {

// Handles of loaded images; the system's own icons use their ids.
std::atomic<std::uint32_t> g_nextImage{0x00200000};

// Needs no device for the system's images.
template <class Handle> Handle loadImage(HINSTANCE instance, LPCWSTR name, LPCWSTR type) {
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

// The bytes of a resource, empty when it cannot be read.
std::vector<std::uint8_t> resourceBytes(HINSTANCE instance, LPCWSTR name, LPCWSTR type) {
    HRSRC found = FindResourceW(instance, name, type);
    HGLOBAL loaded = found ? LoadResource(instance, found) : HGLOBAL{};
    auto* data = loaded ? static_cast<const std::uint8_t*>(LockResource(loaded)) : nullptr;
    if (!data)
        return {};
    return std::vector<std::uint8_t>(data, data + SizeofResource(instance, found));
}

// The image of an icon group: its 32-pixel image, or its first one. An icon group is a 6-byte
// header (reserved, type, count) and 14 bytes an image (width, height, colours, reserved,
// planes, bits, size, the RT_ICON id in the last two bytes).
std::vector<std::uint8_t> iconImage(HINSTANCE instance, LPCWSTR name) {
    std::vector<std::uint8_t> group = resourceBytes(instance, name, RT_GROUP_ICON);
    if (group.size() < 6)
        return {};
    std::size_t count = group[4] | group[5] << 8;
    count = std::min(count, (group.size() - 6) / 14);
    std::size_t chosen = count;
    for (std::size_t i = 0; i < count; ++i) {
        if (chosen == count || group[6 + i * 14] == 32)
            chosen = i;
    }
    if (chosen == count)
        return {};
    const std::uint8_t* entry = group.data() + 6 + chosen * 14;
    WORD id = static_cast<WORD>(entry[12] | entry[13] << 8);
    return resourceBytes(instance, MAKEINTRESOURCEW(id), RT_ICON);
}

} // namespace

PLATFORM_API HICON LoadIconW(HINSTANCE hInstance, LPCWSTR lpIconName) {
    return device::apiCallAnyTime(HICON{}, [&](const device::DeviceParts* parts) {
        HICON icon = loadImage<HICON>(hInstance, lpIconName, RT_GROUP_ICON);
        if (icon && hInstance) {
            auto image = iconImage(hInstance, lpIconName);
            if (!image.empty() && parts)
                parts->windows->addIcon(icon, std::move(image));
        }
        return icon;
    });
}

PLATFORM_API HBITMAP LoadBitmapW(HINSTANCE hInstance, LPCWSTR lpBitmapName) {
    return device::apiCallAnyTime(HBITMAP{}, [&](const device::DeviceParts*) {
        return loadImage<HBITMAP>(hInstance, lpBitmapName, RT_BITMAP);
    });
}
