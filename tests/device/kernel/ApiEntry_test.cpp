// The entry guard of every platform call: one error before boot, memory and stray exceptions
// turned into errors, the thread-stop unwinding let through.

#include <functional>
#include <new>
#include <stdexcept>
#include <vector>

#include "device/kernel/ApiEntry.h"
#include "platform/win32.h"
#include "tests/support/DeviceTest.h"

namespace {

using device::DeviceParts;
using testing_support::BareDeviceTest;

// Every component's calls, made with no device booted: each returns its failure value.
TEST(ApiEntryWithoutDevice, EveryCallFailsWithTheOneError) {
    // Every case depends on no device being booted in this test.
    ASSERT_EQ(device::bootedParts(), nullptr);
    MSG msg{};
    RECT rect{};
    CRITICAL_SECTION section{};
    WIN32_FIND_DATAW found{};
    // Queue options passed to CreateMsgQueue; the call must fail before reading them matters.
    MSGQUEUEOPTIONS queue{sizeof(MSGQUEUEOPTIONS), 0, 4, 16, TRUE};
    struct Case {
        const char* name;
        std::function<bool()> failed; // true when the call returned its failure value
    };
    const std::vector<Case> cases = {
        {"CreateEventW", [] { return !CreateEventW(nullptr, FALSE, FALSE, nullptr); }},
        {"WaitForSingleObject", [] { return WaitForSingleObject(HANDLE{4}, 0) == WAIT_FAILED; }},
        {"CloseHandle", [] { return !CloseHandle(HANDLE{4}); }},
        {"CreateThread",
         [] {
             // A thread body that would return 0 if the call went through.
             return !CreateThread(nullptr, 0, [](LPVOID) -> DWORD { return 0; }, nullptr, 0, {});
         }},
        {"CreateMsgQueue", [&] { return !CreateMsgQueue(u"q", &queue); }},
        {"OpenProcess", [] { return !OpenProcess(0, FALSE, 4); }},
        {"GetTickCount", [] { return GetTickCount() == 0; }},
        {"TryEnterCriticalSection", [&] { return !TryEnterCriticalSection(&section); }},
        {"KernelIoControl",
         [] { return !KernelIoControl(IOCTL_HAL_REBOOT, nullptr, 0, nullptr, 0, nullptr); }},
        {"CreateFileW",
         [] {
             // CreateFileW fails with INVALID_HANDLE_VALUE rather than a null handle.
             return CreateFileW(u"\\a", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, HANDLE{}) ==
                    INVALID_HANDLE_VALUE;
         }},
        {"GetFileAttributesW",
         [] { return GetFileAttributesW(u"\\Windows") == INVALID_FILE_ATTRIBUTES; }},
        {"FindFirstFileW", [&] { return FindFirstFileW(u"\\*", &found) == INVALID_HANDLE_VALUE; }},
        {"LoadLibraryW", [] { return !LoadLibraryW(u"gx.dll"); }},
        {"FindResourceW", [] { return !FindResourceW(HMODULE{}, MAKEINTRESOURCEW(1), RT_DIALOG); }},
        {"PocketCodeAddressOf", [] { return PocketCodeAddressOf(nullptr) == 0; }},
        {"GetDC", [] { return !GetDC(HWND{}); }},
        {"GetSystemMetrics", [] { return GetSystemMetrics(SM_CXSCREEN) == 0; }},
        {"RequestPowerNotifications", [] { return !RequestPowerNotifications(HANDLE{4}, 0); }},
        {"CreateWindowExW",
         [] {
             return !CreateWindowExW(0, u"Static", u"", 0, 0, 0, 1, 1, HWND{}, HMENU{}, HINSTANCE{},
                                     nullptr);
         }},
        {"GetMessageW", [&] { return GetMessageW(&msg, HWND{}, 0, 0) == -1; }},
        {"GetClientRect", [&] { return !GetClientRect(HWND{4}, &rect); }},
        {"MessageBoxW", [] { return MessageBoxW(HWND{}, u"text", u"caption", MB_OK) == 0; }},
        {"SHFullScreen", [] { return !SHFullScreen(HWND{4}, SHFS_HIDETASKBAR); }},
        {"SHFileOperationW",
         [] {
             // pFrom is a list ended by a second null; SHFileOperationW returns an error code, not
             // a BOOL.
             SHFILEOPSTRUCTW op{};
             op.wFunc = FO_DELETE;
             op.pFrom = u"\\a\0";
             return SHFileOperationW(&op) == ERROR_INVALID_HANDLE;
         }},
        {"CommandBar_Height", [] { return CommandBar_Height(HWND{4}) == 0; }},
    };
    // The last error is cleared first so a value left over can't pass, then each call must set
    // exactly kNotBooted.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetLastError(0);
        EXPECT_TRUE(c.failed());
        EXPECT_EQ(GetLastError(), DWORD(device::kNotBooted));
    }
    // The registry's calls return their error instead.
    HKEY key;
    // Registry calls hand back the error as their LONG result.
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software", 0, 0, &key), LONG(device::kNotBooted));
}

// What needs no device works before boot too.
TEST(ApiEntryWithoutDevice, CallsThatNeedNoDeviceWork) {
    ASSERT_EQ(device::bootedParts(), nullptr);
    CRITICAL_SECTION section;
    InitializeCriticalSection(&section);
    // A freshly initialized section has a lock count of 0.
    EXPECT_EQ(section.LockCount, 0);
    Sleep(0);
    // The pointer probes, LoadIconW and SHGetSpecialFolderPath all answer without a booted device.
    EXPECT_TRUE(IsBadReadPtr(nullptr, 1));
    int local = 0;
    EXPECT_FALSE(IsBadWritePtr(&local, sizeof local));
    EXPECT_TRUE(LoadIconW(HINSTANCE{}, IDI_APPLICATION));
    WCHAR path[MAX_PATH];
    EXPECT_TRUE(SHGetSpecialFolderPath(HWND{}, path, CSIDL_WINDOWS, FALSE));
    EXPECT_EQ(std::u16string(path), u"\\Windows");
}

class ApiEntryTest : public BareDeviceTest {};

// All three entry forms are checked. apiCall returns its failure value and sets the last error.
// apiError returns the error and leaves the last error alone. apiCallAnyTime gets a pointer to the
// parts and sets the last error like apiCall.
TEST_F(ApiEntryTest, ExceptionsBecomeErrors) {
    struct Case {
        const char* name;
        std::function<void()> body;
        DWORD error;
    };
    const std::vector<Case> cases = {
        {"bad_alloc", [] { throw std::bad_alloc(); }, ERROR_OUTOFMEMORY},
        {"length_error", [] { std::vector<int>().reserve(SIZE_MAX); }, ERROR_OUTOFMEMORY},
        {"runtime_error", [] { throw std::runtime_error("stray"); }, ERROR_INVALID_FUNCTION},
        {"not a std::exception", [] { throw 7; }, ERROR_INVALID_FUNCTION},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetLastError(0);
        EXPECT_EQ(device::apiCall(-2,
                                  [&](const DeviceParts&) {
                                      c.body();
                                      return 1;
                                  }),
                  -2);
        EXPECT_EQ(GetLastError(), c.error);
        SetLastError(0);
        EXPECT_EQ(device::apiError([&](const DeviceParts&) -> DWORD {
                      c.body();
                      return 0;
                  }),
                  c.error);
        // The last error was cleared just before, so any change here came from apiError.
        EXPECT_EQ(GetLastError(), 0u) << "apiError leaves the last error alone";
        EXPECT_EQ(device::apiCallAnyTime(-2,
                                         [&](const DeviceParts* parts) {
                                             EXPECT_NE(parts, nullptr);
                                             c.body();
                                             return 1;
                                         }),
                  -2);
        EXPECT_EQ(GetLastError(), c.error);
    }
}

// Each field of DeviceParts must point at the booted device's own component.
TEST_F(ApiEntryTest, BodySeesTheBootedParts) {
    EXPECT_EQ(device::apiCall(0,
                              [&](const DeviceParts& parts) {
                                  EXPECT_EQ(parts.device, &dev());
                                  EXPECT_EQ(parts.kernel, &dev().kernel());
                                  EXPECT_EQ(parts.registry, &dev().registry());
                                  EXPECT_EQ(parts.files, &dev().files());
                                  EXPECT_EQ(parts.memory, &dev().memory());
                                  EXPECT_EQ(parts.loader, &dev().loader());
                                  EXPECT_EQ(parts.display, &dev().display());
                                  EXPECT_EQ(parts.power, &dev().power());
                                  EXPECT_EQ(parts.windows, &dev().windows());
                                  EXPECT_EQ(parts.faults, &dev().config().options.faults);
                                  return 1;
                              }),
              1);
    // A soft reset builds a new loader; the parts follow it.
    ASSERT_TRUE(KernelIoControl(IOCTL_HAL_REBOOT, nullptr, 0, nullptr, 0, nullptr));
    // After the reboot the parts must point at the new loader, not the old one.
    EXPECT_EQ(device::bootedParts()->loader, &dev().loader());
}

// The kernel's unwinding of a thread passes through the guard: a thread that ends inside a
// guarded call ends with its own exit code, and a stopped one unwinds at the stop point.
TEST_F(ApiEntryTest, ThreadStopPassesThrough) {
    runInProcess([] {
        auto exits = [](LPVOID) -> DWORD {
            // ExitThread inside the guard must unwind through it; returning 99 would mean the
            // guard caught the stop.
            device::apiCall(0, [](const DeviceParts&) -> int { ExitThread(7); });
            return 99; // the guard swallowed the stop
        };
        HANDLE thread = CreateThread(nullptr, 0, exits, nullptr, 0, nullptr);
        ASSERT_TRUE(thread);
        ASSERT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
        DWORD code = 0;
        EXPECT_TRUE(GetExitCodeThread(thread, &code));
        // The thread's exit code is the 7 given to ExitThread.
        EXPECT_EQ(code, 7u);
        CloseHandle(thread);
    });
    auto result = runProcess([] {
        // The process is stopped from inside a guarded call; nothing after it runs.
        device::apiCall(0, [](const DeviceParts&) {
            // TerminateProcess ends the process inside the guard; the return after it and the 99
            // below never run.
            TerminateProcess(GetCurrentProcess(), 5);
            return 0;
        });
        return 99;
    });
    // The process ends with the code given to TerminateProcess.
    EXPECT_EQ(result.exitCode, 5);
}

// What a program's own procedure throws is not the device's failure: it comes out of the
// platform call that called the procedure (to end the program as an uncaught exception of its
// own would), instead of turning into that call's error.
LRESULT CALLBACK faultingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Throws only for WM_USER, so the window's creation messages pass through DefWindowProcW.
    if (msg == WM_USER)
        throw std::runtime_error("procedure fault");
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

void CALLBACK faultingTimer(HWND, UINT, UINT_PTR, DWORD) {
    throw std::runtime_error("procedure fault");
}

// Each case must let the procedure's exception leave the triggering call as a
// device::CallbackFault carrying the original message.
TEST_F(ApiEntryTest, AProcedureFaultLeavesThroughTheCallThatCalledIt) {
    struct Case {
        const char* name;
        std::function<void(HWND)> trigger;
    };
    const std::vector<Case> cases = {
        {"SendMessageW", [](HWND w) { SendMessageW(w, WM_USER, 0, 0); }},
        {"DispatchMessageW",
         [](HWND w) {
             PostMessageW(w, WM_USER, 0, 0);
             MSG msg{};
             // The loop ends only by the fault leaving DispatchMessageW, since no quit message is
             // posted.
             while (GetMessageW(&msg, HWND{}, 0, 0) > 0)
                 DispatchMessageW(&msg);
         }},
        {"CallWindowProcW", [](HWND w) { CallWindowProcW(faultingProc, w, WM_USER, 0, 0); }},
        {"a timer procedure",
         [](HWND w) {
             // A 1 ms timer whose procedure throws on its first dispatch.
             SetTimer(w, 1, 1, faultingTimer);
             MSG msg{};
             while (GetMessageW(&msg, HWND{}, 0, 0) > 0)
                 DispatchMessageW(&msg);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string what;
        // Exit codes: 1 means the window wasn't created, 2 means the fault was swallowed, and 42
        // means it was caught as a CallbackFault.
        auto result = runProcess([&] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = faultingProc;
            wc.lpszClassName = u"Faulting";
            RegisterClassW(&wc);
            HWND w = CreateWindowExW(0, u"Faulting", u"", WS_POPUP, 0, 0, 10, 10, HWND{}, HMENU{},
                                     HINSTANCE{}, nullptr);
            if (!w)
                return 1;
            try {
                c.trigger(w);
            } catch (const device::CallbackFault& fault) {
                // what is captured by reference, so the message is still there after the process
                // ends.
                what = fault.what();
                return 42;
            }
            return 2; // the call swallowed the fault
        });
        EXPECT_EQ(result.exitCode, 42);
        EXPECT_EQ(what, "procedure fault");
    }
}

} // namespace
