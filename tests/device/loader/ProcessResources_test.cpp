// What a process owns ends with it: registry keys, open files and searches it leaves open, and
// the code addresses of the modules it unloads.

#include <gtest/gtest.h>

#include "device/files/FileSystem.h"
#include "device/memory/Memory.h"
#include "device/registry/Registry.h"
#include "platform/win32.h"
#include "tests/device/loader/ModuleFiles.h"
#include "tests/support/DeviceTest.h"

namespace {

class ProcessResources : public testing_support::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        ASSERT_EQ(
            dev().files().writeFile(u"\\Windows\\alpha.dll", loader_test::moduleBytes("alpha.dll")),
            0u);
        loader_test::takeModuleLog();
    }
    void TearDown() override {
        loader_test::takeModuleLog();
        DeviceTest::TearDown();
    }

    struct Tables {
        std::size_t keys, files, code;
        friend bool operator==(const Tables&, const Tables&) = default;
    };
    Tables tables() {
        return {dev().registry().openHandles(), dev().files().openHandles(),
                dev().memory().codeAddresses()};
    }
};

// A process that takes one of everything and gives nothing back.
void leaveEverythingOpen() {
    HKEY created{};
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"\\Leaky", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &created, nullptr),
              ERROR_SUCCESS);
    HKEY key{};
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"\\Leaky", 0, KEY_READ, &key), ERROR_SUCCESS);
    HANDLE file = CreateFileW(u"\\leaky.txt", GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    WIN32_FIND_DATAW found{};
    ASSERT_NE(FindFirstFileW(u"\\Windows\\*", &found), INVALID_HANDLE_VALUE);
    HMODULE alpha = LoadLibraryW(u"alpha.dll");
    ASSERT_TRUE(alpha);
    FARPROC increment = GetProcAddressW(alpha, u"Increment");
    ASSERT_NE(increment, 0u);
    EXPECT_EQ(CallProc<int()>(increment), 1);
}

TEST_F(ProcessResources, ThousandsOfStartsLeavingEverythingOpenLeaveEveryTableAsItWas) {
    // The first start registers the device's own code addresses that every start uses.
    runInProcess(leaveEverythingOpen);
    const Tables before = tables();
    for (int i = 0; i < 1500 && !HasFailure(); ++i)
        runInProcess(leaveEverythingOpen);
    EXPECT_EQ(tables(), before);
    // The file a process left open is free again for anyone.
    runInProcess([] {
        HANDLE file = CreateFileW(u"\\leaky.txt", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_NE(file, INVALID_HANDLE_VALUE);
        CloseHandle(file);
    });
}

TEST_F(ProcessResources, ACallThroughTheCodeAddressOfAnUnloadedModuleIsAnAccessViolation) {
    FARPROC stale = 0;
    // Unloaded by FreeLibrary inside the process, and by the end of the process that loaded it.
    auto result = runProcess([&] {
        HMODULE alpha = LoadLibraryW(u"alpha.dll");
        stale = GetProcAddressW(alpha, u"Increment");
        if (!stale || CallProc<int()>(stale) != 1)
            return 1;
        FreeLibrary(alpha);
        CallProc<int()>(stale);
        return 2;
    });
    EXPECT_EQ(result.exitCode, std::int32_t(0xC0000005));
    ASSERT_NE(stale, 0u);
    EXPECT_EQ(loader_test::takeModuleLog(), "alpha attach\nalpha detach\nalpha unload");

    runInProcess([] { ASSERT_TRUE(LoadLibraryW(u"alpha.dll")); });
    result = runProcess([&] {
        CallProc<int()>(stale);
        return 2;
    });
    EXPECT_EQ(result.exitCode, std::int32_t(0xC0000005));
}

} // namespace
