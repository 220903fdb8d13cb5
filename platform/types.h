#pragma once

// Base types of the device's Win32-style API. The device is a 32-bit machine: every handle is
// a 32-bit value, so records keep the byte layouts programs rely on. WPARAM, LPARAM and
// LRESULT stay pointer-sized because they carry host pointers between program and system.

#include <cstddef>
#include <cstdint>

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = std::uint32_t;
using ULONG = std::uint32_t;
using LONG = std::int32_t;
using INT = std::int32_t;
using SHORT = std::int16_t;
using USHORT = std::uint16_t;
using BOOL = std::int32_t;
using BOOLEAN = std::uint8_t;
using LONGLONG = std::int64_t;
using ULONGLONG = std::uint64_t;
using CHAR = char;
using WCHAR = char16_t;
using TCHAR = WCHAR;
using VOID = void;

using PVOID = void*;
using LPVOID = void*;
using LPCVOID = const void*;
using PBYTE = BYTE*;
using LPBYTE = BYTE*;
using LPCBYTE = const BYTE*;
using PDWORD = DWORD*;
using LPDWORD = DWORD*;
using LPLONG = LONG*;
using LPWSTR = WCHAR*;
using LPCWSTR = const WCHAR*;
using PWSTR = WCHAR*;
using PCWSTR = const WCHAR*;
using LPTSTR = LPWSTR;
using LPCTSTR = LPCWSTR;
using LPSTR = char*;
using LPCSTR = const char*;

using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using INT_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using LONG_PTR = std::intptr_t;
using ULONG_PTR = std::uintptr_t;
using DWORD_PTR = std::uintptr_t;
using SIZE_T = std::size_t;

// A device address: an offset into the device's flat 32-bit address space.
using DEVADDR = std::uint32_t;
// Code addresses are device addresses too (see platform/memory.h).
using FARPROC = DEVADDR;

using LCID = DWORD;
using LANGID = WORD;
using ATOM = WORD;
using COLORREF = DWORD;
using REGSAM = DWORD;
using HRESULT = LONG;

inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;
inline constexpr DWORD INFINITE = 0xFFFFFFFF;
inline constexpr DWORD MAX_PATH = 260;

// A 32-bit handle of one kind. Each kind is its own type so that a registry key cannot be
// handed where a window is expected; all of them are four bytes and trivially copyable.
template <class Kind> struct Handle32 {
    std::uint32_t value = 0;

    constexpr Handle32() = default;
    constexpr Handle32(std::nullptr_t) {}
    explicit constexpr Handle32(std::uint32_t v) : value(v) {}

    explicit constexpr operator bool() const { return value != 0; }
    constexpr bool operator!() const { return value == 0; }
    friend constexpr bool operator==(Handle32, Handle32) = default;
    friend constexpr bool operator==(Handle32 h, std::nullptr_t) { return h.value == 0; }
};

using HANDLE = Handle32<struct HandleKind_>;   // kernel objects
using HKEY = Handle32<struct HkeyKind_>;       // registry keys
using HMODULE = Handle32<struct HmoduleKind_>; // loaded modules
using HINSTANCE = HMODULE;
using HWND = Handle32<struct HwndKind_>;
using HMENU = Handle32<struct HmenuKind_>;
using HICON = Handle32<struct HiconKind_>;
using HCURSOR = HICON;
using HBITMAP = Handle32<struct HbitmapKind_>;
using HBRUSH = Handle32<struct HbrushKind_>;
using HFONT = Handle32<struct HfontKind_>;
using HPEN = Handle32<struct HpenKind_>;
using HGDIOBJ = Handle32<struct HgdiobjKind_>;
using HDC = Handle32<struct HdcKind_>;
using HRSRC = Handle32<struct HrsrcKind_>;
using HGLOBAL = Handle32<struct HglobalKind_>;
using HLOCAL = HGLOBAL;

using PHKEY = HKEY*;
using LPHANDLE = HANDLE*;

inline const HANDLE INVALID_HANDLE_VALUE{0xFFFFFFFFu};

struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};
using PFILETIME = FILETIME*;
using LPFILETIME = FILETIME*;

struct SYSTEMTIME {
    WORD wYear, wMonth, wDayOfWeek, wDay, wHour, wMinute, wSecond, wMilliseconds;
};

struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
};
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

struct POINT {
    LONG x, y;
};
struct RECT {
    LONG left, top, right, bottom;
};
struct SIZE {
    LONG cx, cy;
};
using LPRECT = RECT*;
using LPPOINT = POINT*;

#define WINAPI
#define CALLBACK
#define APIENTRY
#define PLATFORM_API extern "C"

constexpr WORD LOWORD(DWORD_PTR v) {
    return static_cast<WORD>(v & 0xFFFF);
}
constexpr WORD HIWORD(DWORD_PTR v) {
    return static_cast<WORD>((v >> 16) & 0xFFFF);
}
constexpr DWORD MAKELONG(WORD lo, WORD hi) {
    return DWORD(lo) | (DWORD(hi) << 16);
}
