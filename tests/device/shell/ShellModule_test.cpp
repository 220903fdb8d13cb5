// aygshell.dll as a program reaches it: loaded at run time, its calls found by name.

#include <gtest/gtest.h>

#include "device/files/FileSystem.h"
#include "device/system/Device.h"
#include "platform/win32.h"
#include "tests/support/DeviceTest.h"

namespace {

using ShellModuleTest = testing_support::DeviceTest;

// writeFile returns 0 on success; the file gives the rename something to move.
TEST_F(ShellModuleTest, FileOperationFoundByNameDoesItsWork) {
    ASSERT_EQ(dev().files().writeFile(u"\\Windows\\note.txt", {'h', 'i'}), 0u);
    runInProcess([] {
        HMODULE shell = LoadLibraryW(u"aygshell.dll");
        ASSERT_TRUE(shell);
        // The W name and the bare name must both resolve to the same entry point, so a program
        // asking for either spelling gets the same call.
        FARPROC op = GetProcAddressW(shell, u"SHFileOperationW");
        ASSERT_NE(op, 0u);
        EXPECT_EQ(GetProcAddressW(shell, u"SHFileOperation"), op);

        SHFILEOPSTRUCTW rename{};
        rename.wFunc = FO_RENAME;
        // pFrom and pTo are lists ended by an empty string: the explicit \0 and the literal's own
        // terminator together close each list.
        rename.pFrom = u"\\Windows\\note.txt\0";
        rename.pTo = u"\\Windows\\note.txt.~SE\0";
        rename.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_FILESONLY;
        // 0 is success; afterwards the old name must be gone and the new one present.
        EXPECT_EQ(CallProc<int(LPSHFILEOPSTRUCTW)>(op, &rename), 0);
        EXPECT_EQ(GetFileAttributesW(u"\\Windows\\note.txt"), INVALID_FILE_ATTRIBUTES);
        EXPECT_NE(GetFileAttributesW(u"\\Windows\\note.txt.~SE"), INVALID_FILE_ATTRIBUTES);
        EXPECT_TRUE(FreeLibrary(shell));
    });
}

} // namespace
