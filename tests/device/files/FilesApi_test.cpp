/*
 * Tests the device's Win32-style file calls and shell file operations against a device booted on a
 * small test ROM, checking return values, GetLastError codes and the resulting file content.
 * FilesApiTest boots a device in a temporary folder before each test and powers it off after; its
 * put and text helpers go straight to the device FileSystem, so the checks do not rely on the API
 * under test. swapFile repeats a switcher's delete, rename and copy sequence through
 * SHFileOperationW, and two tests trace what it does to a file and its .~SE and .~YQ backups.
 * BuildRomTest uses the build's own ROM and checks that RAM files outlive a reboot.
 */
#include <gtest/gtest.h>

#include "device/core/Text.h"
#include "device/files/FileSystem.h"
#include "device/system/Device.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/shell.h"
#include "tests/device/files/RomFixture.h"

using namespace files_test;

namespace {

// A device booted on the small ROM of RomFixture.h.
class FilesApiTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The ROM is written before boot because config.rom points at it.
        makeRom(m_dir.path() / "rom");
        device::DeviceConfig config;
        config.folder = m_dir.path() / "device";
        config.rom = m_dir.path() / "rom";
        // boot returns a reference; the stored pointer is used until TearDown calls powerOff.
        m_device = &device::Device::boot(config);
    }
    void TearDown() override { device::Device::powerOff(); }
    device::FileSystem& files() { return m_device->files(); }

    // writeFile returns 0 on success.
    void put(std::u16string_view path, const std::string& text) {
        ASSERT_EQ(files().writeFile(path, {text.begin(), text.end()}), 0u);
    }
    // The content, or "-" when the file does not exist.
    std::string text(std::u16string_view path) {
        std::vector<std::uint8_t> bytes;
        if (files().readFile(path, bytes))
            return "-";
        return {bytes.begin(), bytes.end()};
    }

    testing_support::TempDir m_dir;
    device::Device* m_device = nullptr;
};

// One shell file operation as the switcher's swap fills it.
int shellOperation(UINT func, const std::u16string& from, const std::u16string& to = {}) {
    // The shell takes lists ended by an empty name; the two added nulls end the single name and
    // then the list.
    std::u16string fromList = from + u'\0' + u'\0';
    std::u16string toList = to + u'\0' + u'\0';
    SHFILEOPSTRUCTW op{};
    op.wFunc = func;
    op.pFrom = fromList.c_str();
    // No destination list is passed when none is given, as for FO_DELETE.
    op.pTo = to.empty() ? nullptr : toList.c_str();
    op.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_FILESONLY;
    return SHFileOperationW(&op);
}

// The switcher's file swap of one file: the four operations, results not looked at.
void swapFile(const std::u16string& file, const std::u16string& left,
              const std::u16string& entered) {
    // Deletes the old backup of the mode being left, renames the live file to that backup, then
    // copies in the backup of the mode entered. If that copy fails, the backup just made is copied
    // back, so the file is not left missing. For example, on the first switch to YQ no .~YQ
    // exists, so S0 returns from .~SE.
    shellOperation(FO_DELETE, file + left);
    shellOperation(FO_RENAME, file, file + left);
    if (shellOperation(FO_COPY, file + entered, file) != 0)
        shellOperation(FO_COPY, file + left, file);
}

TEST_F(FilesApiTest, AppletSwitchesTheDriverByCopyAndDelete) {
    const char16_t* driver = u"\\Windows\\gxdma.dll";
    // Before any copy, the driver is the ROM file.
    EXPECT_TRUE(GetFileAttributesW(driver) & FILE_ATTRIBUTE_INROM); // "Original driver"
    ASSERT_TRUE(CopyFileW(u"\\Windows\\quadel.dll", driver, FALSE));
    // The copy shadows the ROM file with a RAM file whose only attribute is ARCHIVE.
    EXPECT_EQ(GetFileAttributesW(driver), FILE_ATTRIBUTE_ARCHIVE); // "QVGA mode"
    EXPECT_EQ(text(driver), "shim");
    // Copying over an existing RAM copy with bFailIfExists FALSE succeeds.
    ASSERT_TRUE(CopyFileW(u"\\Windows\\quadel.dll", driver, FALSE)); // replaced again
    // Deleting removes only the RAM copy, and the ROM driver shows through again, read-only.
    ASSERT_TRUE(DeleteFileW(driver));
    EXPECT_EQ(GetFileAttributesW(driver), FILE_ATTRIBUTE_INROM | FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(text(driver), "rom driver");

    // Deleting the ROM driver fails; copying a missing shim fails; nothing changes.
    SetLastError(0);
    // With no RAM copy left, the delete hits the ROM file itself.
    EXPECT_FALSE(DeleteFileW(driver));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(CopyFileW(u"\\Windows\\nothere.dll", driver, FALSE));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(text(driver), "rom driver");
    // A driver in use cannot be replaced.
    files().addInUse(driver);
    EXPECT_FALSE(CopyFileW(u"\\Windows\\quadel.dll", driver, FALSE));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SHARING_VIOLATION));
    files().releaseInUse(driver);
}

TEST_F(FilesApiTest, CallsSetTheLastErrorByTable) {
    put(u"\\a.txt", "A");
    // 301 characters, longer than any usable path.
    const std::u16string tooLong = u"\\" + std::u16string(300, u'x');
    const struct {
        const char* what;
        // Each call is made to return true on success, so one EXPECT_FALSE covers all rows; calls
        // that return attributes or handles compare against their failure value.
        std::function<BOOL()> call;
        DWORD error;
    } cases[] = {
        {"attributes missing",
         [] { return GetFileAttributesW(u"\\nope") != INVALID_FILE_ATTRIBUTES; },
         ERROR_FILE_NOT_FOUND},
        {"attributes no folder",
         [] { return GetFileAttributesW(u"\\nope\\x") != INVALID_FILE_ATTRIBUTES; },
         ERROR_PATH_NOT_FOUND},
        {"attributes too long",
         [&] { return GetFileAttributesW(tooLong.c_str()) != INVALID_FILE_ATTRIBUTES; },
         ERROR_FILENAME_EXCED_RANGE},
        {"attributes null", [] { return GetFileAttributesW(nullptr) != INVALID_FILE_ATTRIBUTES; },
         ERROR_INVALID_PARAMETER},
        {"copy fail if exists", [] { return CopyFileW(u"\\a.txt", u"\\a.txt", TRUE); },
         ERROR_FILE_EXISTS},
        {"copy bad name", [] { return CopyFileW(u"\\a.txt", u"\\a?.txt", FALSE); },
         ERROR_INVALID_NAME},
        {"move exists", [] { return MoveFileW(u"\\a.txt", u"\\Windows\\gxdma.dll"); },
         ERROR_ALREADY_EXISTS},
        {"mkdir exists", [] { return CreateDirectoryW(u"\\Windows", nullptr); },
         ERROR_ALREADY_EXISTS},
        {"rmdir not empty", [] { return RemoveDirectoryW(u"\\Windows\\Fonts"); },
         ERROR_ACCESS_DENIED},
        {"delete ROM", [] { return DeleteFileW(u"\\Windows\\quadel.dll"); }, ERROR_ACCESS_DENIED},
        {"attrib ROM",
         [] { return SetFileAttributesW(u"\\Windows\\quadel.dll", FILE_ATTRIBUTE_NORMAL); },
         ERROR_ACCESS_DENIED},
        {"find nothing",
         [] {
             WIN32_FIND_DATAW d;
             return FindFirstFileW(u"\\*.zip", &d) != INVALID_HANDLE_VALUE;
         },
         ERROR_FILE_NOT_FOUND},
        {"find no folder",
         [] {
             WIN32_FIND_DATAW d;
             return FindFirstFileW(u"\\nope\\*", &d) != INVALID_HANDLE_VALUE;
         },
         ERROR_PATH_NOT_FOUND},
        {"find next bad handle",
         [] {
             WIN32_FIND_DATAW d;
             // The top four bits match those of the handles the device hands out, as checked at
             // 175, but the value does not name an open handle.
             return FindNextFileW(HANDLE(0x40FFFFFFu), &d);
         },
         ERROR_INVALID_HANDLE},
        {"find close bad handle", [] { return FindClose(HANDLE(1u)); }, ERROR_INVALID_HANDLE},
        {"open missing",
         [] {
             return CreateFileW(u"\\nope", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr) !=
                    INVALID_HANDLE_VALUE;
         },
         ERROR_FILE_NOT_FOUND},
        {"read bad handle",
         [] {
             char b;
             DWORD n;
             return ReadFile(HANDLE(0x4000FFFFu), &b, 1, &n, nullptr);
         },
         ERROR_INVALID_HANDLE},
        {"size bad handle", [] { return GetFileSize(HANDLE(7u), nullptr) != INVALID_FILE_SIZE; },
         ERROR_INVALID_HANDLE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing the code first stops a code left by an earlier row from passing the check.
        SetLastError(0);
        EXPECT_FALSE(c.call());
        EXPECT_EQ(GetLastError(), c.error);
    }
    // Success clears it.
    SetLastError(99);
    // A successful call sets the last error to 0, overwriting 99.
    EXPECT_NE(GetFileAttributesW(u"\\a.txt"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), 0u);
}

TEST_F(FilesApiTest, FindWalksAFolderWithItsOwnHandles) {
    // A RAM file added to a ROM folder must show up in the same listing as the ROM entries.
    put(u"\\Windows\\prefs.dat", "0123456789");
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(u"\\Windows\\*", &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    // Find and file handles carry 0x4 in their top four bits.
    EXPECT_EQ(find.value & 0xF0000000u, 0x40000000u);
    std::vector<std::string> names{device::toUtf8(data.cFileName)};
    std::vector<DWORD> attributes{data.dwFileAttributes};
    while (FindNextFileW(find, &data)) {
        names.push_back(device::toUtf8(data.cFileName));
        attributes.push_back(data.dwFileAttributes);
        if (names.back() == "prefs.dat") {
            EXPECT_EQ(data.nFileSizeLow, 10u);
        }
    }
    // The end of the listing is reported by FindNextFileW returning false with
    // ERROR_NO_MORE_FILES.
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_MORE_FILES));
    // The names are expected in case-insensitive name order, with the RAM file among the ROM
    // entries.
    EXPECT_EQ(names, (std::vector<std::string>{"Fonts", "gxdma.dll", "prefs.dat", "quadel.dll"}));
    // attributes[0] is Fonts, a ROM folder; attributes[2] is prefs.dat, a RAM file.
    EXPECT_EQ(attributes[0], FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_INROM);
    EXPECT_EQ(attributes[2], FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_TRUE(FindClose(find));
    // A closed handle is freed, so closing it again fails.
    EXPECT_FALSE(FindClose(find));
}

TEST_F(FilesApiTest, OpenFileHandlesReadWriteAndSeek) {
    HANDLE file = CreateFileW(u"\\data.bin", GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(file.value & 0xF0000000u, 0x40000000u);
    EXPECT_EQ(GetLastError(), 0u);
    DWORD done = 0;
    ASSERT_TRUE(WriteFile(file, "abcdef", 6, &done, nullptr));
    EXPECT_EQ(done, 6u);
    // After writing 6 bytes the pointer is at 6; moving -4 from there gives 2.
    EXPECT_EQ(SetFilePointer(file, -4, nullptr, FILE_CURRENT), 2u);
    char buffer[8] = {};
    // Asking for 8 bytes from position 2 returns only the 4 left, "cdef".
    ASSERT_TRUE(ReadFile(file, buffer, sizeof buffer, &done, nullptr));
    EXPECT_EQ(std::string(buffer, done), "cdef");
    // A negative absolute position is rejected.
    EXPECT_EQ(SetFilePointer(file, -1, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    // high 1 with low 0 means the offset 2^32; the call returns the low half 0 and leaves high at
    // 1.
    LONG high = 1; // 4 GiB + 0: only with the high half
    EXPECT_EQ(SetFilePointer(file, 0, &high, FILE_BEGIN), 0u);
    EXPECT_EQ(high, 1);
    DWORD sizeHigh = 9;
    // For a 6-byte file the high half of the size is set to 0, overwriting 9.
    EXPECT_EQ(GetFileSize(file, &sizeHigh), 6u);
    EXPECT_EQ(sizeHigh, 0u);
    // The handle is closed through the FileSystem using its raw value.
    EXPECT_TRUE(files().closeHandle(file.value));

    // Opening it again with OPEN_ALWAYS succeeds and says it was there.
    file =
        CreateFileW(u"\\DATA.BIN", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // OPEN_ALWAYS on an existing file succeeds but still sets ERROR_ALREADY_EXISTS.
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
    // An open handle blocks deletion even though it was opened with FILE_SHARE_READ.
    EXPECT_FALSE(DeleteFileW(u"\\data.bin"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SHARING_VIOLATION));
    EXPECT_TRUE(files().closeHandle(file.value));
    EXPECT_TRUE(DeleteFileW(u"\\data.bin"));
}

// The life of one listed file F across switches, starting in SE mode with content S0.
TEST_F(FilesApiTest, SwitcherSwapFollowsTheFileLifeTable) {
    const std::u16string f = u"\\Windows\\prefs.dat";
    put(f, "S0");
    const struct {
        const char* step;
        // Rows run in order and each builds on the state left by the one before.
        const char* write; // a program's change of F before the step, or null for a switch
        bool toYq;
        const char *file, *se, *yq;
    } rows[] = {
        {"first switch to YQ", nullptr, true, "S0", "S0", "-"},
        {"changed in YQ", "Y1", false, "Y1", "S0", "-"},
        {"switch to SE", nullptr, false, "S0", "S0", "Y1"},
        {"changed in SE", "S1", false, "S1", "S0", "Y1"},
        {"switch to YQ", nullptr, true, "Y1", "S1", "Y1"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.step);
        if (row.write)
            put(f, row.write);
        else if (row.toYq)
            swapFile(f, u".~SE", u".~YQ");
        else
            swapFile(f, u".~YQ", u".~SE");
        EXPECT_EQ(text(f), row.file);
        EXPECT_EQ(text(f + u".~SE"), row.se);
        EXPECT_EQ(text(f + u".~YQ"), row.yq);
    }
    // temporaries is expected to report none under the device's files folder once all swaps are
    // done.
    EXPECT_EQ(temporaries(m_dir.path() / "device" / "files"), 0);
}

TEST_F(FilesApiTest, SwitcherSwapOfMissingAndBusyFiles) {
    const std::u16string f = u"\\Windows\\prefs.dat";
    // Missing, with a backup of the mode entered: the backup is put in place.
    put(f + u".~SE", "old SE");
    put(f + u".~YQ", "YQ");
    // The delete removes "old SE", the rename of the missing file fails, and the copy from .~YQ
    // succeeds.
    swapFile(f, u".~SE", u".~YQ");
    EXPECT_EQ(text(f), "YQ");
    EXPECT_EQ(text(f + u".~SE"), "-");
    EXPECT_EQ(text(f + u".~YQ"), "YQ");

    // Missing, without backups: every step fails and the file stays missing.
    const std::u16string g = u"\\Windows\\other.dat";
    EXPECT_NE(shellOperation(FO_DELETE, g + u".~SE"), 0);
    EXPECT_NE(shellOperation(FO_RENAME, g, g + u".~SE"), 0);
    EXPECT_NE(shellOperation(FO_COPY, g + u".~YQ", g), 0);
    // The last error is the one set by the final failed copy.
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(text(g), "-");

    // In use: the backup of the mode left is gone, the file stays as it was.
    put(f + u".~SE", "SE backup");
    files().addInUse(f);
    // The delete of .~SE succeeds because it is a different path. The rename and the copy onto the
    // busy file fail, and so does the fallback copy, because .~SE is now gone.
    swapFile(f, u".~SE", u".~YQ");
    files().releaseInUse(f);
    EXPECT_EQ(text(f), "YQ");
    EXPECT_EQ(text(f + u".~SE"), "-");
    EXPECT_EQ(text(f + u".~YQ"), "YQ");
    // Renaming a ROM file is refused with access denied.
    EXPECT_NE(shellOperation(FO_RENAME, u"\\Windows\\quadel.dll", u"\\Windows\\q.dll"), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
}

// A path that cannot be used fails the operation before any file is touched.
TEST_F(FilesApiTest, ShellOperationsRefuseUnusablePathsFirst) {
    put(u"\\a.txt", "A");
    put(u"\\b.txt", "B");
    // A folder whose path leaves no room for a name of a file inside it.
    const std::u16string deep = u"\\" + std::u16string(254, u'd');
    ASSERT_TRUE(CreateDirectoryW(deep.c_str(), nullptr));
    struct Case {
        const char* name;
        UINT func;
        const char16_t* from; // lists
        std::u16string to;
        FILEOP_FLAGS flags;
        int error;
    };
    // Each row fails on a path checked before any file is written, so no partial copy may appear.
    const Case cases[] = {
        {"second destination unusable", FO_COPY, u"\\a.txt\0\\b.txt\0",
         std::u16string(u"\\x.txt\0\\y:z\0", 12), FOF_MULTIDESTFILES, ERROR_INVALID_NAME},
        {"into a folder, past the longest path", FO_COPY, u"\\a.txt\0\\b.txt\0", deep + u'\0', 0,
         ERROR_FILENAME_EXCED_RANGE},
        {"renaming a pattern", FO_RENAME, u"\\a*.txt\0", std::u16string(u"\\c.txt\0", 7), 0,
         ERROR_INVALID_NAME},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The added null ends the list.
        std::u16string to = c.to + u'\0';
        SHFILEOPSTRUCTW op{};
        op.wFunc = c.func;
        op.pFrom = c.from;
        op.pTo = to.c_str();
        op.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | c.flags;
        EXPECT_EQ(SHFileOperationW(&op), c.error);
        EXPECT_EQ(GetLastError(), DWORD(c.error));
        // The checks below show that nothing was copied, renamed or put inside the deep folder.
        EXPECT_EQ(text(u"\\x.txt"), "-");
        EXPECT_EQ(text(u"\\c.txt"), "-");
        std::vector<device::FileSystem::Entry> inside;
        EXPECT_EQ(files().list(deep, inside), 0u);
        EXPECT_TRUE(inside.empty());
        EXPECT_EQ(text(u"\\a.txt"), "A");
    }
}

TEST_F(FilesApiTest, ShellOperationsOnListsPatternsAndFolders) {
    put(u"\\a.txt", "A");
    put(u"\\b.txt", "B");
    ASSERT_TRUE(CreateDirectoryW(u"\\Dest", nullptr));
    ASSERT_TRUE(CreateDirectoryW(u"\\Dest\\keep", nullptr));

    // Two sources into one folder.
    const char16_t fromList[] = u"\\a.txt\0\\b.txt\0";
    SHFILEOPSTRUCTW op{};
    op.wFunc = FO_COPY;
    op.pFrom = fromList;
    // The destination is an existing folder, so each source lands inside it under its own name.
    op.pTo = u"\\Dest\0";
    op.fFlags = FOF_SILENT | FOF_NOCONFIRMATION;
    ASSERT_EQ(SHFileOperationW(&op), 0);
    EXPECT_EQ(text(u"\\Dest\\a.txt"), "A");
    EXPECT_EQ(text(u"\\Dest\\b.txt"), "B");

    // Without FOF_NOCONFIRMATION no one can say "replace": the file is kept.
    put(u"\\a.txt", "A2");
    // Without FOF_NOCONFIRMATION an existing target cannot be replaced, so the copy is aborted and
    // fAnyOperationsAborted is set.
    op.fFlags = FOF_SILENT;
    op.pFrom = u"\\a.txt\0";
    EXPECT_NE(SHFileOperationW(&op), 0);
    EXPECT_TRUE(op.fAnyOperationsAborted);
    EXPECT_EQ(text(u"\\Dest\\a.txt"), "A");

    // A pattern with FOF_FILESONLY deletes the files and leaves the folder.
    op.wFunc = FO_DELETE;
    // With FOF_FILESONLY the pattern matches files only, so the folder keep survives.
    op.pFrom = u"\\Dest\\*\0";
    op.pTo = nullptr;
    op.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_FILESONLY;
    ASSERT_EQ(SHFileOperationW(&op), 0);
    EXPECT_FALSE(op.fAnyOperationsAborted);
    // The attribute value is written to a throwaway; only the returned error code is compared.
    EXPECT_EQ(files().attributes(u"\\Dest\\a.txt", *std::make_unique<std::uint32_t>()),
              std::uint32_t(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(GetFileAttributesW(u"\\Dest\\keep"), FILE_ATTRIBUTE_DIRECTORY);

    // A folder moves; then it is deleted with what it holds.
    put(u"\\Dest\\keep\\k.txt", "K");
    op.wFunc = FO_MOVE;
    // Moving a folder carries its subfolders and files with it.
    op.pFrom = u"\\Dest\0";
    op.pTo = u"\\Moved\0";
    ASSERT_EQ(SHFileOperationW(&op), 0);
    EXPECT_EQ(text(u"\\Moved\\keep\\k.txt"), "K");
    op.wFunc = FO_DELETE;
    op.pFrom = u"\\Moved\0";
    ASSERT_EQ(SHFileOperationW(&op), 0);
    EXPECT_EQ(GetFileAttributesW(u"\\Moved"), INVALID_FILE_ATTRIBUTES);

    // Bad requests fail with a code, and change nothing.
    op.wFunc = 9;
    op.pFrom = u"\\a.txt\0";
    EXPECT_EQ(SHFileOperationW(&op), ERROR_INVALID_PARAMETER);
    op.wFunc = FO_COPY;
    // A copy without a destination is rejected.
    op.pTo = nullptr;
    EXPECT_EQ(SHFileOperationW(&op), ERROR_INVALID_PARAMETER);
    // A list holding no names is rejected.
    op.pFrom = u"\0";
    EXPECT_EQ(SHFileOperationW(&op), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(SHFileOperationW(nullptr), ERROR_INVALID_PARAMETER);
    // None of the rejected requests touched the file.
    EXPECT_EQ(text(u"\\a.txt"), "A2");
}

// The build's own ROM: \Windows exists in ROM, and the registry defaults are no device file.
class BuildRomTest : public testing_support::DeviceTest {};

// Uses the build's own ROM rather than the test ROM of RomFixture.h.
TEST_F(BuildRomTest, WindowsIsInRomAndRamFilesSurviveAReboot) {
    EXPECT_EQ(GetFileAttributesW(u"\\Windows"), FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_INROM);
    // The registry defaults are not reachable as a device file.
    EXPECT_EQ(GetFileAttributesW(u"\\default.reg"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesW(u"\\"), FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_INROM);
    ASSERT_EQ(dev().files().writeFile(u"\\Windows\\kept.txt", {'k'}), 0u);
    reboot();
    std::vector<std::uint8_t> bytes;
    // The path is written in different case than when it was saved, so the lookup after the reboot
    // must ignore case.
    EXPECT_EQ(dev().files().readFile(u"\\windows\\KEPT.TXT", bytes), 0u);
    EXPECT_EQ(bytes, std::vector<std::uint8_t>{'k'});
}

} // namespace
