// A program for pocket's run tests; its command line says what to do:
//   exit N    return N from WinMain
//   reset     ask for a soft reset; return 99 should the request come back
//   hang      sleep forever
//   anything else: store the command line in HKCU\Software\RunProbe "CommandLine", return 0

#include <string>

#include "platform/win32.h"

namespace {

std::u16string_view word(LPCWSTR text) {
    std::u16string_view v = text ? text : u"";
    return v.substr(0, v.find(u' '));
}

} // namespace

PROGRAM_EXPORT int WinMain(HINSTANCE, HINSTANCE, LPWSTR commandLine, int) {
    std::u16string_view line = commandLine ? commandLine : u"";
    if (word(commandLine) == u"exit") {
        int n = 0;
        bool negative = false;
        for (char16_t c : line.substr(5)) {
            if (c == u'-')
                negative = true;
            else if (c >= u'0' && c <= u'9')
                n = n * 10 + (c - u'0');
        }
        return negative ? -n : n;
    }
    if (word(commandLine) == u"reset") {
        KernelIoControl(IOCTL_HAL_REBOOT, nullptr, 0, nullptr, 0, nullptr);
        return 99;
    }
    if (word(commandLine) == u"hang") {
        Sleep(INFINITE);
        return 1;
    }
    HKEY key;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\RunProbe", 0, nullptr, 0, KEY_ALL_ACCESS,
                        nullptr, &key, nullptr) != ERROR_SUCCESS)
        return 2;
    std::u16string text(line);
    RegSetValueExW(key, u"CommandLine", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   DWORD((text.size() + 1) * 2));
    RegCloseKey(key);
    return 0;
}
