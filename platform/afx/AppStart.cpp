// The framework's program entry. It constructs nothing: the program's application object was
// constructed when the module was loaded.
//
// Only one instance of a program runs at a time. A named mutex, named after the program file's
// path with every backslash turned into a slash, tells a second start that another one may run;
// the second start then looks for a top-level window of a process running the same program
// file, brings it to the front and ends with -1. The mutex can outlive its window (a program
// still starting, or one that ended badly in another's hands), so a start that finds no window
// in three searches a second apart goes on as the only instance.

#include <algorithm>
#include <string>

#include "platform/afx/CString.h"
#include "platform/afx/CWinApp.h"
#include "platform/kernel.h"
#include "platform/loader.h"
#include "platform/window.h"

namespace {

constexpr int kSearches = 3;
constexpr DWORD kSearchInterval = 1000;

struct Search {
    DWORD ownProcess;
    CString path; // lower case
    HWND found;
};

CString lowerPath(const CString& path) {
    CString lower(path);
    return lower.MakeLower();
}

CString modulePath(HMODULE module) {
    WCHAR buffer[MAX_PATH + 1] = {};
    DWORD length = ::GetModuleFileNameW(module, buffer, MAX_PATH + 1);
    return CString(buffer, int(std::min<DWORD>(length, MAX_PATH)));
}

BOOL findOtherInstance(HWND window, LPARAM lParam) {
    auto& search = *reinterpret_cast<Search*>(lParam);
    DWORD pid = 0;
    ::GetWindowThreadProcessId(window, &pid);
    if (pid == 0 || pid == search.ownProcess)
        return TRUE;
    HANDLE process = ::OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, pid);
    if (!process)
        return TRUE;
    WCHAR buffer[MAX_PATH + 1] = {};
    DWORD length = ::GetModuleFileNameExW(process, HMODULE{}, buffer, MAX_PATH + 1);
    ::CloseHandle(process);
    if (length == 0 || lowerPath(CString(buffer)) != search.path)
        return TRUE;
    search.found = window;
    return FALSE;
}

// True when another instance was found and brought to the front.
bool otherInstanceInFront(HINSTANCE instance) {
    CString path = modulePath(instance);
    CString mutexName(path);
    mutexName.Replace(u'\\', u'/');
    // Held until the process ends; the kernel closes it then.
    HANDLE mutex = ::CreateMutexW(nullptr, FALSE, mutexName);
    if (!mutex || ::GetLastError() != ERROR_ALREADY_EXISTS)
        return false;
    HANDLE thread = ::GetCurrentThread();
    int priority = ::GetThreadPriority(thread);
    ::SetThreadPriority(thread, THREAD_PRIORITY_IDLE);
    Search search{::GetCurrentProcessId(), lowerPath(path), HWND{}};
    for (int i = 0; i < kSearches && !search.found; ++i) {
        if (i > 0)
            ::Sleep(kSearchInterval);
        ::EnumWindows(findOtherInstance, reinterpret_cast<LPARAM>(&search));
    }
    if (priority != THREAD_PRIORITY_ERROR_RETURN)
        ::SetThreadPriority(thread, priority);
    if (!search.found)
        return false;
    ::SetForegroundWindow(search.found);
    return true;
}

CString programName(HINSTANCE instance) {
    CString path = modulePath(instance);
    CString name = path.Mid(path.ReverseFind(u'\\') + 1);
    int dot = name.ReverseFind(u'.');
    return dot > 0 ? name.Left(dot) : name;
}

} // namespace

PROGRAM_EXPORT int WinMain(HINSTANCE hInstance, HINSTANCE, LPWSTR lpCmdLine, int nCmdShow) {
    CWinApp* app = AfxGetApp();
    if (!app)
        return -1;
    app->m_hInstance = hInstance;
    app->m_lpCmdLine = lpCmdLine ? lpCmdLine : u"";
    app->m_nCmdShow = nCmdShow;
    if (app->m_strAppName.IsEmpty())
        app->m_strAppName = programName(hInstance);
    if (otherInstanceInFront(hInstance))
        return -1;
    if (!app->InitInstance())
        return app->ExitInstance();
    return app->Run();
}
