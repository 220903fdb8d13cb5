// A program that answers, or, given the path it expects to run from, checks that it is its
// process's program module.

#include <string_view>

#include "platform/loader.h"

PROGRAM_EXPORT int WinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int) {
    if (!commandLine || !*commandLine)
        return 42;
    if (GetModuleHandleW(nullptr) != instance)
        return 1;
    WCHAR path[MAX_PATH];
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (std::u16string_view(path, length) != std::u16string_view(commandLine))
        return 2;
    return 0;
}
