// A Control Panel applet that logs the messages it gets, one line each ("cplprobe DBLCLK 0"),
// and opens an item as a modal message box. A second CPL_DBLCLK while it is open logs "again"
// and brings the box forward, as an applet with a dialog of its own does.

#include <string>

#include "platform/win32.h"
#include "tests/modules/eventlog/ModuleLog.h"

namespace {

HICON g_icon; // group 101, loaded at attach

void log(const char* what, long index = -1) {
    std::string line = MODULE_TAG " ";
    line += what;
    if (index >= 0)
        line += " " + std::to_string(index);
    pocketModuleLog(line.c_str());
}

#if !defined(CPL_NO_ENTRY)
bool g_open = false; // an item's message box is up

[[maybe_unused]] void copy(WCHAR* to, const char16_t* text) {
    while ((*to++ = *text++) != 0) {
    }
}

LONG count() {
#if defined(CPL_NO_ITEMS)
    return 0;
#elif defined(CPL_TOO_MANY)
    return 65;
#else
    return 2;
#endif
}

void inquire(LPARAM index, NEWCPLINFOW& info) {
#if defined(CPL_BLANK_ITEM)
    if (index == 1)
        return; // the record stays as the host gave it
#endif
    info.dwSize = sizeof(NEWCPLINFOW);
    info.lData = static_cast<LONG>(100 + index);
    info.hIcon = g_icon;
#if defined(CPL_UNTERMINATED)
    for (WCHAR& c : info.szName)
        c = u'N';
    for (WCHAR& c : info.szInfo)
        c = u'I';
#else
    copy(info.szName, index == 0 ? u"Probe One" : u"Probe Two");
    copy(info.szInfo, u"A test applet");
#endif
}

LONG open(HWND owner, LPARAM index) {
    if (g_open) {
        log("again", static_cast<long>(index));
        if (HWND box = FindWindowW(nullptr, u"Probe applet")) {
            ShowWindow(box, SW_SHOW);
            SetForegroundWindow(box);
        }
        return 0;
    }
    log("DBLCLK", static_cast<long>(index));
    std::u16string text = u"Probe item " + std::u16string(1, char16_t(u'0' + index));
    g_open = true;
    MessageBoxW(owner, text.c_str(), u"Probe applet", MB_OK);
    g_open = false;
    return 0;
}
#endif

} // namespace

PROGRAM_EXPORT BOOL DllMain(HANDLE module, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        log("attach");
        g_icon = LoadIconW(HINSTANCE{module.value}, MAKEINTRESOURCEW(101));
    } else if (reason == DLL_PROCESS_DETACH)
        log("detach");
    return TRUE;
}

#if !defined(CPL_NO_ENTRY)
PROGRAM_EXPORT LONG CPlApplet(HWND hwndCPl, UINT msg, LPARAM lParam1, LPARAM lParam2) {
    switch (msg) {
    case CPL_INIT:
        log("INIT");
#if defined(CPL_REFUSE_INIT)
        return 0;
#else
        return 1;
#endif
    case CPL_GETCOUNT:
        log("GETCOUNT");
        return count();
    case CPL_NEWINQUIRE:
        log("NEWINQUIRE", static_cast<long>(lParam1));
        inquire(lParam1, *reinterpret_cast<NEWCPLINFOW*>(lParam2));
        return 0;
    case CPL_DBLCLK:
        if (lParam2 != 100 + lParam1)
            log("DBLCLK with the wrong lData");
        return open(hwndCPl, lParam1);
    case CPL_STOP:
        log("STOP", static_cast<long>(lParam1));
        return 0;
    case CPL_EXIT:
        log("EXIT");
        return 0;
    default:
        log("other");
        return 0;
    }
}
#endif
