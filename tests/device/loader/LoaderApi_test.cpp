// The Win32 face of the loader, called from inside a device process.

#include <gtest/gtest.h>

#include "device/core/Text.h"
#include "device/files/FileSystem.h"
#include "device/kernel/Kernel.h"
#include "device/loader/Loader.h"
#include "platform/loader.h"
#include "platform/memory.h"
#include "tests/device/loader/ModuleFiles.h"
#include "tests/support/DeviceTest.h"

using loader_test::takeModuleLog;

namespace {

// Before each test this fixture installs alpha.dll and resources.dll in \Windows. failinit.dll is
// not installed here, so loading it fails without entering the module log.
class LoaderApiTest : public testing_support::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        ASSERT_EQ(
            dev().files().writeFile(u"\\Windows\\alpha.dll", loader_test::moduleBytes("alpha.dll")),
            0u);
        ASSERT_EQ(dev().files().writeFile(u"\\Windows\\resources.dll",
                                          loader_test::moduleBytes("resources.dll")),
                  0u);
        // This drains whatever the module log already holds, so each test's expected log starts
        // from nothing.
        takeModuleLog();
    }
};

// Two loads under different spellings, one by case and one by full path, give one handle with a
// count of two. Only the second FreeLibrary detaches and unloads, which is why the log shows a
// single attach, detach and unload. After that the handle is dead for both GetModuleHandleW and
// FreeLibrary.
TEST_F(LoaderApiTest, LoadFindNameAndFree) {
    runInProcess([] {
        HMODULE alpha = LoadLibraryW(u"alpha.dll");
        ASSERT_TRUE(alpha);
        EXPECT_EQ(GetModuleHandleW(u"ALPHA.DLL"), alpha);
        EXPECT_EQ(LoadLibraryW(u"\\Windows\\Alpha.dll"), alpha);

        WCHAR name[MAX_PATH];
        // The return counts characters without the terminator. Here 18 is "\" (1) + "Windows" (7)
        // + "\" (1) + "alpha.dll" (9).
        EXPECT_EQ(GetModuleFileNameW(alpha, name, MAX_PATH), 18u);
        EXPECT_EQ(std::u16string(name), u"\\Windows\\alpha.dll");

        EXPECT_TRUE(FreeLibrary(alpha));
        EXPECT_TRUE(FreeLibrary(alpha));
        EXPECT_FALSE(GetModuleHandleW(u"alpha.dll"));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND));
        EXPECT_FALSE(FreeLibrary(alpha));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));

        EXPECT_FALSE(LoadLibraryW(u"missing.dll"));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND));
        EXPECT_FALSE(LoadLibraryW(nullptr));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
        EXPECT_FALSE(LoadLibraryW(u"failinit.dll"));
    });
    EXPECT_EQ(takeModuleLog(), "alpha attach\nalpha detach\nalpha unload");
}

// The program runs as a whole process started by the kernel rather than inside runInProcess. After
// it exits the program file can be deleted. Once deleted, starting it again fails with
// ERROR_MOD_NOT_FOUND.
TEST_F(LoaderApiTest, AProgramRunsAsItsProcesssModule) {
    ASSERT_EQ(
        dev().files().writeFile(u"\\Windows\\hires.exe", loader_test::moduleBytes("hires.exe")),
        0u);
    std::uint32_t pid = 0;
    ASSERT_EQ(dev().kernel().startProcess(u"\\Windows\\hires.exe", u"\\Windows\\hires.exe", pid),
              0u);
    std::int32_t exitCode = -1;
    ASSERT_EQ(dev().kernel().waitProcess(pid, std::chrono::seconds(30), exitCode),
              device::ProcessWait::Exited);
    EXPECT_EQ(exitCode, 0);
    // The ended process let go of its program file.
    EXPECT_EQ(dev().files().deleteFile(u"\\Windows\\hires.exe"), 0u);

    EXPECT_EQ(dev().kernel().startProcess(u"\\Windows\\hires.exe", u"", pid),
              std::uint32_t(ERROR_MOD_NOT_FOUND));
}

// This is the host function behind kit.dll's Answer export. Its 7 is what a call through the
// returned address must yield.
int kitAnswer() {
    return 7;
}

// Increment returning 1 and then 2 shows that calls through the returned code address share the
// module's state. The failure cases cover three situations: a symbol that the module only uses
// from the C library is not its export, an ordinal finds nothing, and an unknown handle fails
// differently from an unknown name.
TEST_F(LoaderApiTest, ProcAddressesAreCodeAddresses) {
    device::BuiltinModule kit;
    kit.name = u"kit.dll";
    kit.exports = {{"Answer", reinterpret_cast<PocketHostProc>(&kitAnswer)}};
    dev().loader().registerBuiltin(std::move(kit));
    runInProcess([] {
        HMODULE alpha = LoadLibraryW(u"alpha.dll");
        ASSERT_TRUE(alpha);
        FARPROC increment = GetProcAddressW(alpha, u"Increment");
        ASSERT_NE(increment, 0u);
        EXPECT_EQ(CallProc<int()>(increment), 1);
        EXPECT_EQ(CallProc<int()>(increment), 2);

        struct Case {
            HMODULE module;
            LPCWSTR name;
            DWORD error;
        };
        const Case cases[] = {
            {alpha, u"Missing", ERROR_PROC_NOT_FOUND},
            {alpha, u"malloc", ERROR_PROC_NOT_FOUND}, // the C library's, not the module's
            {alpha, MAKEINTRESOURCE(1), ERROR_PROC_NOT_FOUND},
            {HMODULE(0x7777), u"Increment", ERROR_INVALID_HANDLE},
        };
        for (const auto& c : cases) {
            // The error is cleared first, so an error left by an earlier call cannot satisfy the
            // check.
            SetLastError(0);
            EXPECT_EQ(GetProcAddressW(c.module, c.name), 0u);
            EXPECT_EQ(GetLastError(), c.error);
        }

        HMODULE builtin = LoadLibraryW(u"kit.dll");
        ASSERT_TRUE(builtin);
        FARPROC answer = GetProcAddressW(builtin, u"Answer");
        // For a built-in export, GetProcAddressW returns the code address registered for the host
        // function, and a call through it reaches kitAnswer.
        EXPECT_EQ(answer, CodeAddressOf(&kitAnswer));
        EXPECT_EQ(CallProc<int()>(answer), 7);
        EXPECT_EQ(GetProcAddressW(builtin, u"answer"), 0u); // export names keep their case
        FreeLibrary(builtin);
        FreeLibrary(alpha);
    });
}

// The buffer is filled with '#' first, so the compared text shows exactly what was written. With
// size 19 all 18 characters and the terminator fit, and the call returns 18. With size 18 it
// copies 17 characters, terminates the buffer, returns the size and sets
// ERROR_INSUFFICIENT_BUFFER. With size 1 only the terminator is written.
TEST_F(LoaderApiTest, ModuleFileNameIsCutShortButTerminated) {
    runInProcess([] {
        HMODULE alpha = LoadLibraryW(u"alpha.dll");
        ASSERT_TRUE(alpha);
        struct Case {
            DWORD size;
            DWORD result;
            std::u16string text;
            DWORD error;
        };
        const Case cases[] = {
            {19, 18, u"\\Windows\\alpha.dll", 0},
            {18, 18, u"\\Windows\\alpha.dl", ERROR_INSUFFICIENT_BUFFER},
            {2, 2, u"\\", ERROR_INSUFFICIENT_BUFFER},
            {1, 1, u"", ERROR_INSUFFICIENT_BUFFER},
        };
        for (const auto& c : cases) {
            WCHAR buffer[32];
            std::fill(std::begin(buffer), std::end(buffer), u'#');
            SetLastError(0);
            EXPECT_EQ(GetModuleFileNameW(alpha, buffer, c.size), c.result) << c.size;
            EXPECT_EQ(std::u16string(buffer), c.text);
            EXPECT_EQ(GetLastError(), c.error);
        }
        // A zero-sized call returns 0. For an unknown module the error is ERROR_MOD_NOT_FOUND, not
        // ERROR_INVALID_HANDLE as GetProcAddressW reports.
        EXPECT_EQ(GetModuleFileNameW(alpha, nullptr, 0), 0u);
        EXPECT_EQ(GetModuleFileNameW(HMODULE(0x7777), nullptr, 0), 0u);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND));
        FreeLibrary(alpha);
    });
}

// A numeric id given by MAKEINTRESOURCE and the same id written as "#7" find the same data. A type
// string that is not a plain "#" number, such as "#0x", finds no type. A missing name in an
// existing type gives ERROR_RESOURCE_NAME_NOT_FOUND. A type the module lacks gives
// ERROR_RESOURCE_TYPE_NOT_FOUND.
TEST_F(LoaderApiTest, ResourcesThroughHandles) {
    runInProcess([] {
        HMODULE module = LoadLibraryW(u"resources.dll");
        ASSERT_TRUE(module);
        struct Case {
            LPCWSTR name;
            LPCWSTR type;
            std::string data; // empty: not found, with error
            DWORD error;
        };
        const Case cases[] = {
            {MAKEINTRESOURCE(7), RT_RCDATA, std::string("\1\0\2\0\3\0", 6), 0},
            {u"#7", RT_RCDATA, std::string("\1\0\2\0\3\0", 6), 0},
            {u"named", RT_RCDATA, "abc", 0},
            {MAKEINTRESOURCE(100), u"Custom", std::string("\5\0", 2), 0},
            {u"both", u"#0x", "", ERROR_RESOURCE_TYPE_NOT_FOUND},
            {MAKEINTRESOURCE(8), RT_RCDATA, "", ERROR_RESOURCE_NAME_NOT_FOUND},
            {MAKEINTRESOURCE(1), RT_DIALOG, "", ERROR_RESOURCE_TYPE_NOT_FOUND},
        };
        for (const auto& c : cases) {
            HRSRC found = FindResourceW(module, c.name, c.type);
            // An empty expected string marks the cases that must fail with the listed error.
            if (c.data.empty()) {
                EXPECT_FALSE(found);
                EXPECT_EQ(GetLastError(), c.error);
                continue;
            }
            ASSERT_TRUE(found) << c.data;
            HGLOBAL loaded = LoadResource(module, found);
            ASSERT_TRUE(loaded);
            auto* data = static_cast<const char*>(LockResource(loaded));
            ASSERT_TRUE(data);
            // The data carries no terminator and may hold zero bytes, so SizeofResource gives the
            // length.
            EXPECT_EQ(std::string(data, SizeofResource(module, found)), c.data);
        }
        // Without a program, a null module has no resources.
        EXPECT_FALSE(FindResourceW(nullptr, MAKEINTRESOURCE(7), RT_RCDATA));
        // An unknown module handle, unlike a null one, also sets ERROR_INVALID_HANDLE.
        EXPECT_FALSE(FindResourceW(HMODULE(0x7777), MAKEINTRESOURCE(7), RT_RCDATA));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));

        // A resource handle found while the module was loaded stops working after FreeLibrary.
        // LoadResource and LockResource both fail, and the size reads as 0.
        HRSRC found = FindResourceW(module, MAKEINTRESOURCE(7), RT_RCDATA);
        FreeLibrary(module);
        EXPECT_FALSE(LoadResource(module, found));
        EXPECT_FALSE(LockResource(HGLOBAL(found.value)));
        EXPECT_EQ(SizeofResource(module, found), 0u);
    });
}

// The result counts the characters copied, without the terminator. At most size-1 characters are
// copied, followed by a terminator. For id 1, "One", size 4 gives 3 and size 3 gives "On" and 2.
// Size 1 leaves only the terminator and returns 0. An empty string, an id missing from its block
// and a missing block all return 0.
TEST_F(LoaderApiTest, LoadStringCopiesWhatFits) {
    runInProcess([] {
        HMODULE module = LoadLibraryW(u"resources.dll");
        ASSERT_TRUE(module);
        struct Case {
            UINT id;
            int size;
            int result;
            std::u16string text;
        };
        const Case cases[] = {
            {1, 10, 3, u"One"},        {1, 4, 3, u"One"}, {1, 3, 2, u"On"},
            {2, 5, 4, u"A lo"},        {2, 1, 0, u""},    {3, 10, 0, u""}, // an empty string
            {4, 10, 0, u""},                             // no such string in the block
            {17, 20, 9, u"Seventeen"}, {33, 10, 0, u""}, // no such block
        };
        for (const auto& c : cases) {
            WCHAR buffer[32];
            std::fill(std::begin(buffer), std::end(buffer), u'#');
            EXPECT_EQ(LoadStringW(module, c.id, buffer, c.size), c.result) << c.id;
            EXPECT_EQ(std::u16string(buffer), c.text) << c.id;
        }
        // With no room, the string itself comes back, through the buffer.
        const WCHAR* direct = nullptr;
        // With size 0, the buffer argument receives a pointer to the string inside the module. The
        // view takes its length, 9, from the return value rather than from a terminator.
        EXPECT_EQ(LoadStringW(module, 17, reinterpret_cast<LPWSTR>(&direct), 0), 9);
        ASSERT_TRUE(direct);
        EXPECT_EQ(std::u16string_view(direct, 9), u"Seventeen");
        // A null buffer with a nonzero size is rejected with ERROR_INVALID_PARAMETER.
        EXPECT_EQ(LoadStringW(module, 1, nullptr, 10), 0);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
        FreeLibrary(module);
    });
}

} // namespace
