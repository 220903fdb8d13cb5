#pragma once

// The switcher's holder of one open registry key. Every registry call of the switcher goes
// through it, so each key has exactly one owner: the held key is closed before another is
// held and when the holder goes away.

#include "platform/registry.h"

// The longest names and data of one key's subkeys and values, as the registry reports them.
struct RegKeyLimits {
    DWORD maxSubKeyName = 0; // characters, without the terminator
    DWORD maxClass = 0;      // characters, without the terminator
    DWORD maxValueName = 0;  // characters, without the terminator
    DWORD maxValueData = 0;  // bytes
};

class RegKeyHolder {
public:
    RegKeyHolder() = default;
    ~RegKeyHolder();
    RegKeyHolder(const RegKeyHolder&) = delete;
    RegKeyHolder& operator=(const RegKeyHolder&) = delete;

    // Both replace the held key only on success; a failure keeps what was held. Results are
    // the platform's error codes (ERROR_SUCCESS = 0).
    LONG Open(HKEY root, LPCWSTR path, REGSAM access = KEY_ALL_ACCESS);
    LONG Create(HKEY root, LPCWSTR path, REGSAM access = KEY_ALL_ACCESS,
                LPCWSTR keyClass = nullptr);
    // Success when nothing is held.
    LONG Close();

    // Reads up to 4 bytes, whatever the stored type; a shorter value is zero-extended.
    // value is left alone on failure.
    LONG ReadDword(LPCWSTR name, DWORD& value) const;
    LONG WriteDword(LPCWSTR name, DWORD value);
    // REG_SZ with the terminator counted in the size.
    LONG WriteString(LPCWSTR name, LPCWSTR text);
    // Raw bytes; size is the buffer's size in bytes on the way in, the value's on the way out.
    LONG ReadString(LPCWSTR name, LPWSTR buffer, DWORD& size) const;

    // What the tree copy needs. Lengths count characters (terminator included on the way in,
    // excluded on the way out); dataSize counts bytes.
    LONG EnumKey(DWORD index, LPWSTR name, DWORD& nameLength, LPWSTR keyClass,
                 DWORD& classLength) const;
    LONG EnumValue(DWORD index, LPWSTR name, DWORD& nameLength, DWORD& type, BYTE* data,
                   DWORD& dataSize) const;
    LONG QueryLimits(RegKeyLimits& limits) const;
    LONG WriteValue(LPCWSTR name, DWORD type, const BYTE* data, DWORD size);
    // Any value's type and raw bytes; size as for ReadString.
    LONG ReadValue(LPCWSTR name, DWORD& type, BYTE* data, DWORD& size) const;
    LONG DeleteValue(LPCWSTR name);

    // Deletes the key at path under root with everything below it.
    static LONG DeleteKey(HKEY root, LPCWSTR path);

    bool IsOpen() const { return m_hKey != nullptr; }
    HKEY Key() const { return m_hKey; }

private:
    LONG Hold(LONG result, HKEY key);

    HKEY m_hKey{}; // the open key, or none
};
