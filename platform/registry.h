#pragma once

// The registry: a tree of keys with typed values, behind the Win32 Reg* calls. Key and value
// names are case-insensitive and case-preserving; every call returns an error code
// (ERROR_SUCCESS on success) and does not touch the last-error value.
//
// - The four roots are separate trees and always open. Opened keys get handles below
//   0x80000000, never 0; a closed handle answers ERROR_INVALID_HANDLE.
// - A sub key path may begin with one backslash and end with one; null, "" and "\" name the
//   key itself. An empty name inside a path ("a\\b"), a key or value name longer than 255
//   characters, or a key deeper than 512 levels below its root: ERROR_INVALID_PARAMETER.
// - Subkeys enumerate in name order ignoring case, values in creation order; rewriting a value
//   keeps its place and its first spelling. A null or empty value name is the default value.
// - RegDeleteKeyW removes the whole subtree (with an empty sub key, the handle's own key);
//   handles into it then answer ERROR_KEY_DELETED. A root cannot be deleted:
//   ERROR_ACCESS_DENIED.
// - Every change is durable once the call returns. A change that cannot be stored returns
//   ERROR_CANTWRITE and changes nothing.
// - Reserved pointer arguments must be null. Write times are not kept: FILETIME outputs are 0.

#include "platform/errors.h"
#include "platform/types.h"

inline const HKEY HKEY_CLASSES_ROOT{0x80000000u};
inline const HKEY HKEY_CURRENT_USER{0x80000001u};
inline const HKEY HKEY_LOCAL_MACHINE{0x80000002u};
inline const HKEY HKEY_USERS{0x80000003u};

// Value types.
inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;
inline constexpr DWORD REG_DWORD_LITTLE_ENDIAN = 4;
inline constexpr DWORD REG_DWORD_BIG_ENDIAN = 5;
inline constexpr DWORD REG_LINK = 6;
inline constexpr DWORD REG_MULTI_SZ = 7;
inline constexpr DWORD REG_RESOURCE_LIST = 8;
inline constexpr DWORD REG_FULL_RESOURCE_DESCRIPTOR = 9;
inline constexpr DWORD REG_RESOURCE_REQUIREMENTS_LIST = 10;
inline constexpr DWORD REG_QWORD = 11;
inline constexpr DWORD REG_QWORD_LITTLE_ENDIAN = 11;

// Access rights. The device grants every key to every caller; the masks are accepted and kept
// only so that programs read as they would on the device.
inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr REGSAM KEY_NOTIFY = 0x0010;
inline constexpr REGSAM KEY_CREATE_LINK = 0x0020;
inline constexpr REGSAM KEY_READ = 0x00020019;
inline constexpr REGSAM KEY_WRITE = 0x00020006;
inline constexpr REGSAM KEY_EXECUTE = KEY_READ;
inline constexpr REGSAM KEY_ALL_ACCESS = 0x000F003F;

// RegCreateKeyExW options and dispositions.
inline constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

PLATFORM_API LONG RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD ulOptions, REGSAM samDesired,
                                PHKEY phkResult);
PLATFORM_API LONG RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD Reserved, LPWSTR lpClass,
                                  DWORD dwOptions, REGSAM samDesired,
                                  LPSECURITY_ATTRIBUTES lpSecurityAttributes, PHKEY phkResult,
                                  LPDWORD lpdwDisposition);
PLATFORM_API LONG RegCloseKey(HKEY hKey);
PLATFORM_API LONG RegFlushKey(HKEY hKey);
PLATFORM_API LONG RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey);
PLATFORM_API LONG RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName);
PLATFORM_API LONG RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD lpReserved,
                                   LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData);
PLATFORM_API LONG RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD Reserved, DWORD dwType,
                                 const BYTE* lpData, DWORD cbData);
// lpcName and lpcClass count characters, without the terminator on the way out.
PLATFORM_API LONG RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcName,
                                LPDWORD lpReserved, LPWSTR lpClass, LPDWORD lpcClass,
                                PFILETIME lpftLastWriteTime);
// lpcValueName counts characters, lpcbData bytes.
PLATFORM_API LONG RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, LPDWORD lpcValueName,
                                LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                                LPDWORD lpcbData);
PLATFORM_API LONG RegQueryInfoKeyW(HKEY hKey, LPWSTR lpClass, LPDWORD lpcClass, LPDWORD lpReserved,
                                   LPDWORD lpcSubKeys, LPDWORD lpcMaxSubKeyLen,
                                   LPDWORD lpcMaxClassLen, LPDWORD lpcValues,
                                   LPDWORD lpcMaxValueNameLen, LPDWORD lpcMaxValueLen,
                                   LPDWORD lpcbSecurityDescriptor, PFILETIME lpftLastWriteTime);
