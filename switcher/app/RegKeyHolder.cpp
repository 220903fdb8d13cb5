/*
 * Keeps at most one registry handle. Open and Create pass the new handle and the platform's result
 * to Hold, which takes the handle over only on success. Each read, write, enumeration, limit query
 * and value delete works on that handle. While no handle is held they answer ERROR_INVALID_HANDLE
 * without calling the registry; otherwise they return the registry call's code unchanged.
 */
#include "switcher/app/RegKeyHolder.h"

#include <cstring>

RegKeyHolder::~RegKeyHolder() {
    Close();
}

LONG RegKeyHolder::Hold(LONG result, HKEY key) {
    if (result != ERROR_SUCCESS)
        return result;
    // The old handle is released only once the new one exists, so a failed Open or Create never
    // empties the holder.
    Close();
    m_hKey = key;
    return ERROR_SUCCESS;
}

LONG RegKeyHolder::Open(HKEY root, LPCWSTR path, REGSAM access) {
    HKEY key{};
    return Hold(RegOpenKeyExW(root, path, 0, access, &key), key);
}

LONG RegKeyHolder::Create(HKEY root, LPCWSTR path, REGSAM access, LPCWSTR keyClass) {
    HKEY key{};
    // The class is only read; the declaration is not const for historical reasons.
    LONG result = RegCreateKeyExW(root, path, 0, const_cast<LPWSTR>(keyClass), 0, access, nullptr,
                                  &key, nullptr);
    return Hold(result, key);
}

LONG RegKeyHolder::Close() {
    if (!m_hKey)
        return ERROR_SUCCESS;
    HKEY key = m_hKey;
    // The member is cleared before the close call. Even when RegCloseKey fails, the holder is then
    // empty, and the destructor never closes the same handle a second time.
    m_hKey = nullptr;
    return RegCloseKey(key);
}

LONG RegKeyHolder::ReadDword(LPCWSTR name, DWORD& value) const {
    if (!m_hKey)
        return ERROR_INVALID_HANDLE;
    // The buffer is zeroed so a shorter value keeps zero high bytes: a 2-byte value 34 12 reads as
    // 0x1234. A value longer than 4 bytes fails with ERROR_MORE_DATA.
    BYTE bytes[sizeof(DWORD)] = {};
    DWORD size = sizeof(bytes);
    LONG result = RegQueryValueExW(m_hKey, name, nullptr, nullptr, bytes, &size);
    if (result == ERROR_SUCCESS)
        std::memcpy(&value, bytes, sizeof(value));
    return result;
}

LONG RegKeyHolder::WriteDword(LPCWSTR name, DWORD value) {
    return WriteValue(name, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
}

LONG RegKeyHolder::WriteString(LPCWSTR name, LPCWSTR text) {
    DWORD length = 0;
    // The loop counts characters up to the terminator, so text must not be null. For "ab", length
    // is 2 and 6 bytes are written, including the terminator's 2.
    while (text[length])
        ++length;
    return WriteValue(name, REG_SZ, reinterpret_cast<const BYTE*>(text),
                      (length + 1) * sizeof(WCHAR));
}

LONG RegKeyHolder::ReadString(LPCWSTR name, LPWSTR buffer, DWORD& size) const {
    if (!m_hKey)
        return ERROR_INVALID_HANDLE;
    return RegQueryValueExW(m_hKey, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size);
}

LONG RegKeyHolder::EnumKey(DWORD index, LPWSTR name, DWORD& nameLength, LPWSTR keyClass,
                           DWORD& classLength) const {
    if (!m_hKey)
        return ERROR_INVALID_HANDLE;
    return RegEnumKeyExW(m_hKey, index, name, &nameLength, nullptr, keyClass, &classLength,
                         nullptr);
}

LONG RegKeyHolder::EnumValue(DWORD index, LPWSTR name, DWORD& nameLength, DWORD& type, BYTE* data,
                             DWORD& dataSize) const {
    if (!m_hKey)
        return ERROR_INVALID_HANDLE;
    return RegEnumValueW(m_hKey, index, name, &nameLength, nullptr, &type, data, &dataSize);
}

LONG RegKeyHolder::QueryLimits(RegKeyLimits& limits) const {
    if (!m_hKey)
        return ERROR_INVALID_HANDLE;
    // Only the four maxima are asked for; the nulls skip the class, the counts, the security size
    // and the write time.
    return RegQueryInfoKeyW(m_hKey, nullptr, nullptr, nullptr, nullptr, &limits.maxSubKeyName,
                            &limits.maxClass, nullptr, &limits.maxValueName, &limits.maxValueData,
                            nullptr, nullptr);
}

LONG RegKeyHolder::WriteValue(LPCWSTR name, DWORD type, const BYTE* data, DWORD size) {
    if (!m_hKey)
        return ERROR_INVALID_HANDLE;
    return RegSetValueExW(m_hKey, name, 0, type, data, size);
}

LONG RegKeyHolder::ReadValue(LPCWSTR name, DWORD& type, BYTE* data, DWORD& size) const {
    if (!m_hKey)
        return ERROR_INVALID_HANDLE;
    return RegQueryValueExW(m_hKey, name, nullptr, &type, data, &size);
}

LONG RegKeyHolder::DeleteValue(LPCWSTR name) {
    if (!m_hKey)
        return ERROR_INVALID_HANDLE;
    return RegDeleteValueW(m_hKey, name);
}

LONG RegKeyHolder::DeleteKey(HKEY root, LPCWSTR path) {
    // DeleteKey is static: it works from root and path alone, needs no held key and leaves any
    // held one alone.
    return RegDeleteKeyW(root, path);
}
