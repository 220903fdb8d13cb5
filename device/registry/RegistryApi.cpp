// The Win32 registry entry points: check the caller's pointers, then hand over to the booted
// device's registry. Without a booted device every key handle is invalid.

#include <new>
#include <stdexcept>

#include "device/core/Text.h"
#include "device/kernel/Kernel.h"
#include "device/kernel/ThreadStop.h"
#include "device/registry/Registry.h"
#include "device/system/Device.h"
#include "platform/registry.h"

namespace {

// Runs call against the booted device's registry. Only std::bad_alloc and std::length_error are
// caught; both come from strings or vectors that cannot grow and become ERROR_OUTOFMEMORY. Any
// other exception passes on to the caller.
template <class F> LONG withRegistry(F&& call) {
    device::stopPoint();
    device::Device* dev = device::Device::current();
    // With no booted device there is no handle table and no roots, so even a predefined root key
    // is reported as an invalid handle.
    if (!dev)
        return ERROR_INVALID_HANDLE;
    try {
        return call(dev->registry());
    } catch (const std::bad_alloc&) {
        return ERROR_OUTOFMEMORY;
    } catch (const std::length_error&) {
        return ERROR_OUTOFMEMORY;
    }
}

// A null pointer is allowed, because every caller's last-write-time argument is optional.
void clearFileTime(PFILETIME time) {
    // The device keeps no write times for keys.
    if (time)
        *time = FILETIME{0, 0};
}

} // namespace

// The options and the access mask are ignored. The result is cleared before anything else, so the
// caller holds a null handle after any failure, even when no device is booted.
LONG RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, REGSAM, PHKEY phkResult) {
    if (!phkResult)
        return ERROR_INVALID_PARAMETER;
    *phkResult = HKEY();
    return withRegistry([&](device::Registry& registry) {
        // The handle is owned by the calling process, so processEnded gives it back if the process
        // never closes it.
        return registry.openKey(hKey, device::view(lpSubKey), *phkResult,
                                device::Kernel::currentProcessId());
    });
}

// The reserved word, the options, the access mask and the security attributes are ignored; only
// the class text reaches the registry.
LONG RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, LPWSTR lpClass, DWORD, REGSAM,
                     LPSECURITY_ATTRIBUTES, PHKEY phkResult, LPDWORD lpdwDisposition) {
    if (!phkResult)
        return ERROR_INVALID_PARAMETER;
    *phkResult = HKEY();
    return withRegistry([&](device::Registry& registry) {
        // A local is used so that lpdwDisposition stays optional and is written only when the key
        // was actually opened or created.
        DWORD disposition = 0;
        LONG result =
            registry.createKey(hKey, device::view(lpSubKey), device::view(lpClass), *phkResult,
                               disposition, device::Kernel::currentProcessId());
        if (result == ERROR_SUCCESS && lpdwDisposition)
            *lpdwDisposition = disposition;
        return result;
    });
}

LONG RegCloseKey(HKEY hKey) {
    return withRegistry([&](device::Registry& registry) { return registry.closeKey(hKey); });
}

LONG RegFlushKey(HKEY hKey) {
    return withRegistry([&](device::Registry& registry) { return registry.flushKey(hKey); });
}

LONG RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey) {
    return withRegistry([&](device::Registry& registry) {
        return registry.deleteKey(hKey, device::view(lpSubKey));
    });
}

LONG RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName) {
    return withRegistry([&](device::Registry& registry) {
        return registry.deleteValue(hKey, device::view(lpValueName));
    });
}

LONG RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType,
                      LPBYTE lpData, LPDWORD lpcbData) {
    // queryValue reads *size whenever data is given, so data without a size pointer is refused
    // here. Both may be null together, which checks only that the value exists and what type it
    // has.
    if (lpReserved || (lpData && !lpcbData))
        return ERROR_INVALID_PARAMETER;
    return withRegistry([&](device::Registry& registry) {
        return registry.queryValue(hKey, device::view(lpValueName), lpType, lpData, lpcbData);
    });
}

LONG RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData,
                    DWORD cbData) {
    // Null data with a zero size is allowed and stores an empty value.
    if (!lpData && cbData)
        return ERROR_INVALID_PARAMETER;
    return withRegistry([&](device::Registry& registry) {
        return registry.setValue(hKey, device::view(lpValueName), dwType, lpData, cbData);
    });
}

LONG RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcName, LPDWORD lpReserved,
                   LPWSTR lpClass, LPDWORD lpcClass, PFILETIME lpftLastWriteTime) {
    // enumKey always writes the name and reads its length, so both are required. A class buffer is
    // accepted only together with its length.
    if (!lpName || !lpcName || lpReserved || (lpClass && !lpcClass))
        return ERROR_INVALID_PARAMETER;
    return withRegistry([&](device::Registry& registry) {
        // *lpcName is read as the buffer length in characters and overwritten with the name's
        // length, or with the length needed when the buffer is short.
        LONG result = registry.enumKey(hKey, dwIndex, lpName, *lpcName, lpClass, lpcClass);
        if (result == ERROR_SUCCESS)
            clearFileTime(lpftLastWriteTime);
        return result;
    });
}

LONG RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, LPDWORD lpcValueName,
                   LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
    if (!lpValueName || !lpcValueName || lpReserved || (lpData && !lpcbData))
        return ERROR_INVALID_PARAMETER;
    return withRegistry([&](device::Registry& registry) {
        return registry.enumValue(hKey, dwIndex, lpValueName, *lpcValueName, lpType, lpData,
                                  lpcbData);
    });
}

LONG RegQueryInfoKeyW(HKEY hKey, LPWSTR lpClass, LPDWORD lpcClass, LPDWORD lpReserved,
                      LPDWORD lpcSubKeys, LPDWORD lpcMaxSubKeyLen, LPDWORD lpcMaxClassLen,
                      LPDWORD lpcValues, LPDWORD lpcMaxValueNameLen, LPDWORD lpcMaxValueLen,
                      LPDWORD lpcbSecurityDescriptor, PFILETIME lpftLastWriteTime) {
    if (lpReserved || (lpClass && !lpcClass))
        return ERROR_INVALID_PARAMETER;
    return withRegistry([&](device::Registry& registry) {
        device::RegKeyInfo info;
        LONG result = registry.queryInfo(hKey, lpClass, lpcClass, info);
        // ERROR_MORE_DATA means only that the class buffer was short; the counts were computed
        // before that check and are still reported. For example, class "abc" with *lpcClass 3
        // returns ERROR_MORE_DATA, sets *lpcClass to 3 and fills every count.
        if (result != ERROR_SUCCESS && result != ERROR_MORE_DATA)
            return result;
        auto put = [](LPDWORD out, DWORD value) {
            if (out)
                *out = value;
        };
        put(lpcSubKeys, info.subKeys);
        put(lpcMaxSubKeyLen, info.maxSubKeyLength);
        put(lpcMaxClassLen, info.maxClassLength);
        put(lpcValues, info.values);
        put(lpcMaxValueNameLen, info.maxValueNameLength);
        put(lpcMaxValueLen, info.maxValueLength);
        // Keys carry no security descriptors, so their size is always 0.
        put(lpcbSecurityDescriptor, 0);
        clearFileTime(lpftLastWriteTime);
        return result;
    });
}
