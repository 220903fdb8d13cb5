#pragma once

// Modules (programs, libraries, Control Panel applets) and their resources.

#include "platform/errors.h"
#include "platform/types.h"

// Entry points. Every module is its own instance per device process, with its own globals.
#define PROGRAM_EXPORT extern "C" __attribute__((visibility("default")))

inline constexpr DWORD DLL_PROCESS_DETACH = 0;
inline constexpr DWORD DLL_PROCESS_ATTACH = 1;
inline constexpr DWORD DLL_THREAD_ATTACH = 2;
inline constexpr DWORD DLL_THREAD_DETACH = 3;

// A program's entry: int WinMain(HINSTANCE, HINSTANCE, LPWSTR lpCmdLine, int nShowCmd);
// a library's: BOOL DllMain(HANDLE hModule, DWORD dwReason, LPVOID lpReserved).
using PROGRAM_WINMAIN = int (*)(HINSTANCE, HINSTANCE, LPWSTR, int);
using LIBRARY_DLLMAIN = BOOL (*)(HANDLE, DWORD, LPVOID);

PLATFORM_API HMODULE LoadLibraryW(LPCWSTR lpLibFileName);
PLATFORM_API BOOL FreeLibrary(HMODULE hLibModule);
PLATFORM_API HMODULE GetModuleHandleW(LPCWSTR lpModuleName);
// The export's code address; see CallProc in platform/memory.h.
PLATFORM_API FARPROC GetProcAddressW(HMODULE hModule, LPCWSTR lpProcName);
PLATFORM_API DWORD GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize);

// Resource names and types: a string, or a number smuggled in the pointer.
inline LPCWSTR MAKEINTRESOURCEW(WORD id) {
    return reinterpret_cast<LPCWSTR>(std::uintptr_t(id));
}
inline bool IS_INTRESOURCE(LPCWSTR p) {
    return (reinterpret_cast<std::uintptr_t>(p) >> 16) == 0;
}
#define MAKEINTRESOURCE MAKEINTRESOURCEW

#define RT_CURSOR MAKEINTRESOURCEW(1)
#define RT_BITMAP MAKEINTRESOURCEW(2)
#define RT_ICON MAKEINTRESOURCEW(3)
#define RT_MENU MAKEINTRESOURCEW(4)
#define RT_DIALOG MAKEINTRESOURCEW(5)
#define RT_STRING MAKEINTRESOURCEW(6)
#define RT_ACCELERATOR MAKEINTRESOURCEW(9)
#define RT_RCDATA MAKEINTRESOURCEW(10)
#define RT_GROUP_CURSOR MAKEINTRESOURCEW(12)
#define RT_GROUP_ICON MAKEINTRESOURCEW(14)
#define RT_VERSION MAKEINTRESOURCEW(16)
#define RT_DLGINIT MAKEINTRESOURCEW(240)
#define RT_TOOLBAR MAKEINTRESOURCEW(241)

PLATFORM_API HRSRC FindResourceW(HMODULE hModule, LPCWSTR lpName, LPCWSTR lpType);
PLATFORM_API HGLOBAL LoadResource(HMODULE hModule, HRSRC hResInfo);
PLATFORM_API LPVOID LockResource(HGLOBAL hResData);
PLATFORM_API DWORD SizeofResource(HMODULE hModule, HRSRC hResInfo);
// Copies string uID into the buffer (cchBufferMax characters with the terminator) and returns
// its length; 0 when there is no such string.
PLATFORM_API int LoadStringW(HINSTANCE hInstance, UINT uID, LPWSTR lpBuffer, int cchBufferMax);
