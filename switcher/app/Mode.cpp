/*
 * Maps each mode to its profile suffix, branch-backup folder word and file extension, and tells
 * the running mode from the live menu-bar height, where an unreadable value stays 0.
 */
#include "switcher/app/Mode.h"

#include "switcher/app/RegKeyHolder.h"

LPCWSTR ModeSuffix(Mode mode) {
    return mode == Mode::SE ? u"SE" : u"YQ";
}

LPCWSTR ModeWord(Mode mode) {
    return mode == Mode::SE ? u"DAdev" : u"yqVGA";
}

LPCWSTR BackupExtension(Mode mode) {
    return mode == Mode::SE ? u".~SE" : u".~YQ";
}

bool IsSeMode() {
    constexpr DWORD kSeMenuBarHeight = 52;
    DWORD height = 0;
    RegKeyHolder sip;
    if (sip.Open(HKEY_CURRENT_USER, u"\\ControlPanel\\Sip") == ERROR_SUCCESS)
        sip.ReadDword(u"MenuBarHeight", height);
    sip.Close();
    return height == kSeMenuBarHeight;
}
