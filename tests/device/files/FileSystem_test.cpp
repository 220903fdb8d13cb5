/*
 * Exercises FileSystem, which shows a RAM folder on the host layered over a ROM folder built by
 * makeRom. A RAM entry hides the ROM entry of the same name, listings merge both layers, and the
 * ROM folder on the host must come through every operation unchanged. Each test gets a fresh
 * temporary folder. The fixture's helpers turn results into text, and snapshot() compares host
 * trees before and after. reopen() builds a new instance over the same folders, so what must
 * survive a restart can be checked, and many tests drive a table of operations with the Windows
 * error each must return.
 */
#include <sys/resource.h>

#include <atomic>
#include <csignal>
#include <functional>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "device/core/Text.h"
#include "device/files/FileSystem.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "tests/device/files/RomFixture.h"

using device::FileSystem;
using namespace files_test;

namespace {

// The attributes the tests expect on a plain ROM file.
constexpr std::uint32_t kRomFile = FILE_ATTRIBUTE_INROM | FILE_ATTRIBUTE_READONLY;

class FileSystemTest : public ::testing::Test {
protected:
    // The ROM folder must exist before the FileSystem is built over it.
    void SetUp() override {
        makeRom(rom());
        m_files = std::make_unique<FileSystem>(ram(), rom());
    }

    fs::path ram() const { return m_dir.path() / "ram"; }
    fs::path rom() const { return m_dir.path() / "rom"; }
    FileSystem& files() { return *m_files; }
    // The old instance is destroyed before the new one opens the same folders, as a restart would.
    void reopen() {
        m_files.reset();
        m_files = std::make_unique<FileSystem>(ram(), rom());
    }

    // Returns writeFile's error code, 0 on success.
    std::uint32_t put(std::u16string_view path, const std::string& text) {
        return m_files->writeFile(path, std::vector<std::uint8_t>(text.begin(), text.end()));
    }
    // The content, or "<error N>".
    std::string text(std::u16string_view path) {
        std::vector<std::uint8_t> bytes;
        // So a missing file reads as "<error 2>" (ERROR_FILE_NOT_FOUND), the form the disposition
        // table expects.
        if (auto error = m_files->readFile(path, bytes))
            return "<error " + std::to_string(error) + ">";
        return {bytes.begin(), bytes.end()};
    }
    std::uint32_t attributes(std::u16string_view path) {
        std::uint32_t value = 0;
        // The error is ignored; for a missing path the tests expect INVALID_FILE_ATTRIBUTES, so
        // attributes() must store that in value.
        m_files->attributes(path, value);
        return value;
    }
    std::string names(std::u16string_view path) {
        std::vector<FileSystem::Entry> entries;
        if (auto error = m_files->list(path, entries))
            return "<error " + std::to_string(error) + ">";
        std::string out;
        // Names are joined by spaces in list's order. The tests expect that order to ignore case,
        // which is why "a.txt" comes before "Windows".
        for (const auto& e : entries)
            out += (out.empty() ? "" : " ") + device::toUtf8(e.name);
        return out;
    }

    // A fresh temporary folder per test, holding ram, rom and any outside files.
    testing_support::TempDir m_dir;
    std::unique_ptr<FileSystem> m_files;
};

TEST_F(FileSystemTest, RamFileHidesRomFileAndDeletingShowsItAgain) {
    auto romBefore = snapshot(rom());
    EXPECT_EQ(attributes(u"\\Windows\\gxdma.dll"), kRomFile);
    EXPECT_EQ(text(u"\\Windows\\gxdma.dll"), "rom driver");

    // Copying to a differently cased ROM name puts a RAM file in front of the ROM one.
    ASSERT_EQ(files().copyFile(u"\\Windows\\quadel.dll", u"\\WINDOWS\\GXDMA.DLL", false), 0u);
    EXPECT_EQ(attributes(u"\\Windows\\gxdma.dll"), FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(text(u"\\windows\\gxdma.dll"), "shim");
    EXPECT_EQ(names(u"\\Windows"), "Fonts gxdma.dll quadel.dll"); // one entry, ROM spelling
    // The RAM copy is stored on the host under the ROM spelling, not the spelling passed to
    // copyFile.
    EXPECT_TRUE(fs::is_regular_file(ram() / "Windows" / "gxdma.dll"));

    ASSERT_EQ(files().deleteFile(u"\\Windows\\gxdma.dll"), 0u);
    EXPECT_EQ(attributes(u"\\Windows\\gxdma.dll"), kRomFile);
    EXPECT_EQ(text(u"\\Windows\\gxdma.dll"), "rom driver");
    // Once the RAM copy is gone the name means the ROM file again, and that can't be deleted.
    EXPECT_EQ(files().deleteFile(u"\\Windows\\gxdma.dll"), std::uint32_t(ERROR_ACCESS_DENIED));

    // writeFile over a ROM name hides it the same way.
    ASSERT_EQ(put(u"\\Windows\\Fonts\\tahoma.ttf", "ram font"), 0u);
    EXPECT_EQ(text(u"\\Windows\\Fonts\\tahoma.ttf"), "ram font");
    EXPECT_EQ(snapshot(rom()), romBefore);
}

TEST_F(FileSystemTest, RomIsNeverChangedByTable) {
    auto romBefore = snapshot(rom());
    std::uint32_t handle = 0;
    bool existed = false;
    const struct {
        const char* what;
        // The createFile rows capture handle and existed by reference because createFile needs
        // somewhere to write them.
        std::function<std::uint32_t(FileSystem&)> op;
        std::uint32_t error;
    } cases[] = {
        {"delete", [](FileSystem& f) { return f.deleteFile(u"\\Windows\\gxdma.dll"); },
         ERROR_ACCESS_DENIED},
        {"remove", [](FileSystem& f) { return f.remove(u"\\Windows\\quadel.dll"); },
         ERROR_ACCESS_DENIED},
        {"rename", [](FileSystem& f) { return f.moveFile(u"\\Windows\\gxdma.dll", u"\\g.dll"); },
         ERROR_ACCESS_DENIED},
        {"attrib", [](FileSystem& f) { return f.setAttributes(u"\\Windows\\gxdma.dll", 0); },
         ERROR_ACCESS_DENIED},
        {"rmdir", [](FileSystem& f) { return f.removeDirectory(u"\\Windows\\Fonts"); },
         ERROR_ACCESS_DENIED},
        {"rmdir merged", [](FileSystem& f) { return f.removeDirectory(u"\\Windows"); },
         ERROR_ACCESS_DENIED},
        {"move dir", [](FileSystem& f) { return f.moveFile(u"\\Windows", u"\\W2"); },
         ERROR_ACCESS_DENIED},
        {"open write",
         [&](FileSystem& f) {
             return f.createFile(u"\\Windows\\gxdma.dll", GENERIC_WRITE, 0, OPEN_EXISTING, handle,
                                 existed);
         },
         ERROR_ACCESS_DENIED},
        {"truncate",
         [&](FileSystem& f) {
             return f.createFile(u"\\Windows\\gxdma.dll", GENERIC_WRITE, 0, TRUNCATE_EXISTING,
                                 handle, existed);
         },
         ERROR_ACCESS_DENIED},
        {"registry defaults", [](FileSystem& f) { return f.deleteFile(u"\\default.reg"); },
         ERROR_FILE_NOT_FOUND},
    };
    // Each row must fail before touching the host, which the ROM snapshot after the loop checks.
    // The registry defaults row expects ERROR_FILE_NOT_FOUND because that file is not shown as a
    // device file.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.op(files()), c.error);
    }
    EXPECT_EQ(snapshot(rom()), romBefore);
    // A RAM folder inside a ROM folder comes and goes.
    EXPECT_EQ(files().createDirectory(u"\\Windows\\Fonts\\x"), 0u);
    EXPECT_EQ(files().removeDirectory(u"\\Windows\\Fonts\\x"), 0u);
    // The folder existed only in RAM, so removing it leaves nothing behind, not even a revealed
    // ROM folder.
    EXPECT_EQ(files().removeDirectory(u"\\Windows\\Fonts\\x"), std::uint32_t(ERROR_FILE_NOT_FOUND));
}

TEST_F(FileSystemTest, FailuresReportTheirErrorAndChangeNothing) {
    ASSERT_EQ(put(u"\\a.txt", "A"), 0u);
    ASSERT_EQ(put(u"\\b.txt", "B"), 0u);
    ASSERT_EQ(files().createDirectory(u"\\dir"), 0u);
    ASSERT_EQ(put(u"\\dir\\in.txt", "I"), 0u);
    ASSERT_EQ(put(u"\\ro.txt", "R"), 0u);
    ASSERT_EQ(files().setAttributes(u"\\ro.txt", FILE_ATTRIBUTE_READONLY), 0u);
    // Every row below must fail and leave this tree exactly as it is.
    auto before = snapshot(ram());
    std::vector<FileSystem::Entry> found;
    std::vector<std::uint8_t> bytes;
    // 261 code units, one more than DevicePath accepts.
    const std::u16string tooLong = u"\\" + std::u16string(260, u'x');
    const struct {
        const char* what;
        std::function<std::uint32_t(FileSystem&)> op;
        std::uint32_t error;
    } cases[] = {
        {"attributes missing",
         [](FileSystem& f) {
             std::uint32_t a;
             return f.attributes(u"\\nope", a);
         },
         ERROR_FILE_NOT_FOUND},
        {"attributes no parent",
         [](FileSystem& f) {
             std::uint32_t a;
             return f.attributes(u"\\nope\\x", a);
         },
         ERROR_PATH_NOT_FOUND},
        {"file as folder",
         [](FileSystem& f) {
             std::uint32_t a;
             // A file used as a folder in the middle of a path counts as a missing path, not as an
             // access error.
             return f.attributes(u"\\a.txt\\x", a);
         },
         ERROR_PATH_NOT_FOUND},
        {"too long",
         [&](FileSystem& f) {
             std::uint32_t a;
             return f.attributes(tooLong, a);
         },
         ERROR_FILENAME_EXCED_RANGE},
        {"bad name", [](FileSystem& f) { return f.deleteFile(u"\\a|b"); }, ERROR_INVALID_NAME},
        {"copy missing", [](FileSystem& f) { return f.copyFile(u"\\nope", u"\\c.txt", false); },
         ERROR_FILE_NOT_FOUND},
        {"copy fail if exists",
         [](FileSystem& f) { return f.copyFile(u"\\a.txt", u"\\B.TXT", true); }, ERROR_FILE_EXISTS},
        {"copy no folder",
         [](FileSystem& f) { return f.copyFile(u"\\a.txt", u"\\nope\\c", false); },
         ERROR_PATH_NOT_FOUND},
        {"copy a folder", [](FileSystem& f) { return f.copyFile(u"\\dir", u"\\c", false); },
         ERROR_ACCESS_DENIED},
        {"copy onto folder", [](FileSystem& f) { return f.copyFile(u"\\a.txt", u"\\dir", false); },
         ERROR_ACCESS_DENIED},
        {"copy onto read-only",
         [](FileSystem& f) { return f.copyFile(u"\\a.txt", u"\\ro.txt", false); },
         ERROR_ACCESS_DENIED},
        {"move onto file", [](FileSystem& f) { return f.moveFile(u"\\a.txt", u"\\b.txt"); },
         ERROR_ALREADY_EXISTS},
        {"move onto ROM file",
         [](FileSystem& f) { return f.moveFile(u"\\a.txt", u"\\Windows\\gxdma.dll"); },
         ERROR_ALREADY_EXISTS},
        {"move missing", [](FileSystem& f) { return f.moveFile(u"\\nope", u"\\c"); },
         ERROR_FILE_NOT_FOUND},
        {"move into itself", [](FileSystem& f) { return f.moveFile(u"\\dir", u"\\DIR\\sub"); },
         ERROR_ACCESS_DENIED},
        {"move no folder", [](FileSystem& f) { return f.moveFile(u"\\a.txt", u"\\nope\\a"); },
         ERROR_PATH_NOT_FOUND},
        {"mkdir exists", [](FileSystem& f) { return f.createDirectory(u"\\Dir"); },
         ERROR_ALREADY_EXISTS},
        {"mkdir over file", [](FileSystem& f) { return f.createDirectory(u"\\a.txt"); },
         ERROR_ALREADY_EXISTS},
        {"mkdir ROM", [](FileSystem& f) { return f.createDirectory(u"\\windows"); },
         ERROR_ALREADY_EXISTS},
        {"mkdir root", [](FileSystem& f) { return f.createDirectory(u"\\"); },
         ERROR_ALREADY_EXISTS},
        {"mkdir no parent", [](FileSystem& f) { return f.createDirectory(u"\\x\\y"); },
         ERROR_PATH_NOT_FOUND},
        {"rmdir not empty", [](FileSystem& f) { return f.removeDirectory(u"\\dir"); },
         ERROR_DIR_NOT_EMPTY},
        {"rmdir missing", [](FileSystem& f) { return f.removeDirectory(u"\\nope"); },
         ERROR_FILE_NOT_FOUND},
        {"rmdir file", [](FileSystem& f) { return f.removeDirectory(u"\\a.txt"); },
         ERROR_ACCESS_DENIED},
        {"rmdir root", [](FileSystem& f) { return f.removeDirectory(u"\\"); }, ERROR_ACCESS_DENIED},
        {"delete folder", [](FileSystem& f) { return f.deleteFile(u"\\dir"); },
         ERROR_ACCESS_DENIED},
        {"delete missing", [](FileSystem& f) { return f.deleteFile(u"\\nope"); },
         ERROR_FILE_NOT_FOUND},
        {"delete no parent", [](FileSystem& f) { return f.deleteFile(u"\\nope\\x"); },
         ERROR_PATH_NOT_FOUND},
        {"delete read-only", [](FileSystem& f) { return f.deleteFile(u"\\ro.txt"); },
         ERROR_ACCESS_DENIED},
        {"write read-only", [](FileSystem& f) { return f.writeFile(u"\\ro.txt", {1}); },
         ERROR_ACCESS_DENIED},
        {"write no folder", [](FileSystem& f) { return f.writeFile(u"\\nope\\x", {1}); },
         ERROR_PATH_NOT_FOUND},
        {"write folder", [](FileSystem& f) { return f.writeFile(u"\\dir", {1}); },
         ERROR_ACCESS_DENIED},
        {"read folder", [&](FileSystem& f) { return f.readFile(u"\\dir", bytes); },
         ERROR_ACCESS_DENIED},
        {"find nothing", [&](FileSystem& f) { return f.find(u"\\zz*", found); },
         ERROR_FILE_NOT_FOUND},
        {"find no folder", [&](FileSystem& f) { return f.find(u"\\nope\\*", found); },
         ERROR_PATH_NOT_FOUND},
        {"find wildcard folder", [&](FileSystem& f) { return f.find(u"\\d*\\*", found); },
         ERROR_INVALID_NAME},
    };
    // The rows share this state, so each must fail without changing anything for the next row to
    // see what it expects. Copying onto an existing name gives ERROR_FILE_EXISTS, while moving
    // onto one gives ERROR_ALREADY_EXISTS, ROM names included.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.op(files()), c.error);
    }
    EXPECT_EQ(snapshot(ram()), before);
}

TEST_F(FileSystemTest, NamesIgnoreCaseAndKeepTheirSpelling) {
    ASSERT_EQ(files().createDirectory(u"\\MyDir"), 0u);
    ASSERT_EQ(put(u"\\mydir\\ReadMe.TXT", "one"), 0u);
    // The second spelling reaches the same file, and the file keeps its first spelling.
    ASSERT_EQ(put(u"\\MYDIR\\README.txt", "two"), 0u); // the same file
    EXPECT_EQ(names(u"\\mydir"), "ReadMe.TXT");
    EXPECT_EQ(text(u"\\MyDir\\readme.txt"), "two");
    EXPECT_EQ(names(u"\\"), "MyDir Windows");
    // A rename that only changes case.
    ASSERT_EQ(files().moveFile(u"\\mydir\\readme.txt", u"\\MyDir\\README.TXT"), 0u);
    EXPECT_EQ(names(u"\\MyDir"), "README.TXT");
    EXPECT_TRUE(fs::is_regular_file(ram() / "MyDir" / "README.TXT"));
}

TEST_F(FileSystemTest, CopyMoveAndDeleteFilesAndFolders) {
    ASSERT_EQ(files().createDirectory(u"\\Docs"), 0u);
    ASSERT_EQ(put(u"\\Docs\\a.txt", "A"), 0u);
    ASSERT_EQ(files().setAttributes(u"\\Docs\\a.txt", FILE_ATTRIBUTE_HIDDEN), 0u);

    // The copy starts with ARCHIVE and does not take the source's HIDDEN.
    ASSERT_EQ(files().copyFile(u"\\Docs\\a.txt", u"\\Docs\\copy.txt", true), 0u);
    ASSERT_EQ(put(u"\\Docs\\a.txt", "A2"), 0u);
    EXPECT_EQ(text(u"\\Docs\\copy.txt"), "A"); // an independent file
    EXPECT_EQ(attributes(u"\\Docs\\copy.txt"), FILE_ATTRIBUTE_ARCHIVE);

    // HIDDEN is set again after the rewrite, so the check after the move shows only what the move
    // carries.
    ASSERT_EQ(files().setAttributes(u"\\Docs\\a.txt", FILE_ATTRIBUTE_HIDDEN), 0u);
    ASSERT_EQ(files().moveFile(u"\\Docs\\a.txt", u"\\moved.txt"), 0u);
    EXPECT_EQ(attributes(u"\\Docs\\a.txt"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(text(u"\\moved.txt"), "A2");
    EXPECT_EQ(attributes(u"\\moved.txt"), FILE_ATTRIBUTE_HIDDEN); // attributes travel

    // A folder moves with everything in it, into a ROM folder too.
    ASSERT_EQ(files().moveFile(u"\\Docs", u"\\Windows\\Docs"), 0u);
    EXPECT_EQ(text(u"\\Windows\\docs\\copy.txt"), "A");
    EXPECT_EQ(names(u"\\Windows"), "Docs Fonts gxdma.dll quadel.dll");
    EXPECT_EQ(attributes(u"\\Windows\\Docs"), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(attributes(u"\\Windows"), FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_INROM);

    // remove takes files and empty folders alike and refuses a folder that still has contents.
    EXPECT_EQ(files().remove(u"\\Windows\\Docs"), std::uint32_t(ERROR_DIR_NOT_EMPTY));
    ASSERT_EQ(files().remove(u"\\Windows\\Docs\\copy.txt"), 0u);
    ASSERT_EQ(files().remove(u"\\Windows\\Docs"), 0u);
    ASSERT_EQ(files().deleteFile(u"\\moved.txt"), 0u);
    EXPECT_EQ(names(u"\\"), "Windows");
}

TEST_F(FileSystemTest, AttributesAreStoredAndSurviveARestart) {
    ASSERT_EQ(put(u"\\f.txt", "x"), 0u);
    ASSERT_EQ(files().createDirectory(u"\\d"), 0u);
    // Each row gives what is set, then what the file and the folder report after a restart.
    const struct {
        std::uint32_t set, file, folder;
    } cases[] = {
        {FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN,
         FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN,
         FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN},
        {FILE_ATTRIBUTE_NORMAL, FILE_ATTRIBUTE_NORMAL, FILE_ATTRIBUTE_DIRECTORY},
        {FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_INROM | FILE_ATTRIBUTE_SYSTEM,
         FILE_ATTRIBUTE_SYSTEM, FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_SYSTEM},
    };
    // The last row shows that DIRECTORY and INROM can't be set this way: the file keeps only
    // SYSTEM. A folder always reports DIRECTORY, so setting NORMAL on it leaves just that.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        ASSERT_EQ(files().setAttributes(u"\\F.TXT", c.set), 0u);
        ASSERT_EQ(files().setAttributes(u"\\D", c.set), 0u);
        // Reopening after every row shows the values come from the store on disk, not from memory.
        reopen();
        EXPECT_EQ(attributes(u"\\f.txt"), c.file);
        EXPECT_EQ(attributes(u"\\d"), c.folder);
    }
    // A file made anew under a name starts again with ARCHIVE.
    ASSERT_EQ(files().deleteFile(u"\\f.txt"), 0u);
    ASSERT_EQ(put(u"\\f.txt", "y"), 0u);
    EXPECT_EQ(attributes(u"\\f.txt"), FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(files().setAttributes(u"\\nope", 0), std::uint32_t(ERROR_FILE_NOT_FOUND));
}

TEST_F(FileSystemTest, AttributeNamesByTable) {
    const struct {
        std::uint32_t attributes;
        const char* names;
    } cases[] = {
        {0, ""},
        {kRomFile, "READONLY INROM"},
        {FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_INROM, "DIRECTORY INROM"},
        {FILE_ATTRIBUTE_ARCHIVE, "ARCHIVE"},
        {FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NORMAL |
             FILE_ATTRIBUTE_TEMPORARY,
         "HIDDEN SYSTEM NORMAL TEMPORARY"},
        {FILE_ATTRIBUTE_ARCHIVE | 0x1000, "ARCHIVE 0x1000"},
    };
    // Names come out in a fixed order whatever the combination, 0 gives an empty string, and a bit
    // without a name is printed in hex.
    for (const auto& c : cases)
        EXPECT_EQ(FileSystem::attributeNames(c.attributes), c.names);
}

TEST_F(FileSystemTest, FindMergesRamAndRomAndMatchesWildcards) {
    ASSERT_EQ(put(u"\\Windows\\prefs.dat", "p"), 0u);
    ASSERT_EQ(put(u"\\Windows\\prefs.dat.~SE", "s"), 0u);
    // gxdma.dll becomes a RAM copy of quadel.dll, so the results mix both layers.
    ASSERT_EQ(files().copyFile(u"\\Windows\\quadel.dll", u"\\Windows\\gxdma.dll", false), 0u);
    const struct {
        std::u16string pattern;
        std::string names;
    } cases[] = {
        {u"\\Windows\\*", "Fonts gxdma.dll prefs.dat prefs.dat.~SE quadel.dll"},
        {u"\\Windows\\*.*", "Fonts gxdma.dll prefs.dat prefs.dat.~SE quadel.dll"},
        {u"\\WINDOWS\\*.DLL", "gxdma.dll quadel.dll"},
        {u"\\Windows\\prefs.dat*", "prefs.dat prefs.dat.~SE"},
        {u"\\Windows\\prefs.dat.~??", "prefs.dat.~SE"},
        {u"\\Windows\\QUADEL.dll", "quadel.dll"},
        {u"\\Windows", "Windows"},
        {u"\\*", "Windows"}, // the registry defaults are not a device file
        {u"\\*.reg", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(device::toUtf8(c.pattern));
        std::vector<FileSystem::Entry> entries;
        // A pattern with no wildcard returns the one entry with its stored spelling, and
        // "\\Windows" finds the folder itself.
        std::uint32_t error = files().find(c.pattern, entries);
        std::string got;
        for (const auto& e : entries)
            got += (got.empty() ? "" : " ") + device::toUtf8(e.name);
        // An empty expected list means find must also return ERROR_FILE_NOT_FOUND.
        EXPECT_EQ(error, c.names.empty() ? std::uint32_t(ERROR_FILE_NOT_FOUND) : 0u);
        EXPECT_EQ(got, c.names);
    }
    std::vector<FileSystem::Entry> entries;
    // Entries come in the same order as the names above, so gxdma.dll is first.
    ASSERT_EQ(files().find(u"\\Windows\\*.dll", entries), 0u);
    EXPECT_EQ(entries[0].attributes, FILE_ATTRIBUTE_ARCHIVE); // the RAM copy hides the ROM file
    // Four bytes, the size of quadel.dll's content "shim" that was copied there.
    EXPECT_EQ(entries[0].size, 4u);
    EXPECT_EQ(entries[1].attributes, kRomFile);
    EXPECT_GT(entries[1].lastWriteTime, 116444736000000000ull); // after 1970
}

TEST_F(FileSystemTest, FindHandlesWalkTheirSnapshotAndCloseOnce) {
    FileSystem::Entry entry;
    std::uint32_t handle = 0;
    // findFirst returns the first match together with a handle for the rest.
    ASSERT_EQ(files().findFirst(u"\\Windows\\*", entry, handle), 0u);
    EXPECT_TRUE(FileSystem::isFileSystemHandle(handle));
    EXPECT_EQ(device::toUtf8(entry.name), "Fonts");
    // Results are fixed when the search starts, so a file added afterwards is not returned.
    ASSERT_EQ(put(u"\\Windows\\zz.txt", "late"), 0u); // not in the snapshot
    std::vector<std::string> rest;
    std::uint32_t error;
    while ((error = files().findNext(handle, entry)) == 0)
        rest.push_back(device::toUtf8(entry.name));
    EXPECT_EQ(error, std::uint32_t(ERROR_NO_MORE_FILES));
    EXPECT_EQ(rest, (std::vector<std::string>{"gxdma.dll", "quadel.dll"}));
    // Search handles and open-file handles are kept apart: closeHandle refuses a search, and
    // findClose ends it exactly once.
    EXPECT_FALSE(files().closeHandle(handle)); // a search is not an open file
    EXPECT_EQ(files().findClose(handle), 0u);
    EXPECT_EQ(files().findClose(handle), std::uint32_t(ERROR_INVALID_HANDLE));
    EXPECT_EQ(files().findNext(handle, entry), std::uint32_t(ERROR_INVALID_HANDLE));
    // A value that was never handed out is refused the same way as a closed one.
    EXPECT_EQ(files().findNext(0x12345678, entry), std::uint32_t(ERROR_INVALID_HANDLE));
}

TEST_F(FileSystemTest, FilesInUseRefuseChangeUntilTheLastRelease) {
    ASSERT_EQ(files().copyFile(u"\\Windows\\quadel.dll", u"\\Windows\\gxdma.dll", false), 0u);
    ASSERT_EQ(files().createDirectory(u"\\Mods"), 0u);
    ASSERT_EQ(put(u"\\Mods\\game.dll", "game"), 0u);
    // Marks are counted per file, with names compared without regard to case.
    files().addInUse(u"\\Windows\\gxdma.dll");
    files().addInUse(u"\\WINDOWS\\GXDMA.DLL"); // marks nest
    files().addInUse(u"\\Mods\\game.dll");
    files().addInUse(u"\\Windows\\quadel.dll"); // a ROM file can be in use too
    std::uint32_t handle;
    bool existed;
    const struct {
        const char* what;
        std::function<std::uint32_t(FileSystem&)> op;
    } cases[] = {
        {"delete", [](FileSystem& f) { return f.deleteFile(u"\\Windows\\gxdma.dll"); }},
        {"rename", [](FileSystem& f) { return f.moveFile(u"\\Windows\\gxdma.dll", u"\\x"); }},
        {"copy over",
         [](FileSystem& f) {
             return f.copyFile(u"\\Mods\\game.dll", u"\\Windows\\gxdma.dll", false);
         }},
        {"write over", [](FileSystem& f) { return f.writeFile(u"\\Windows\\gxdma.dll", {1}); }},
        {"open to write",
         [&](FileSystem& f) {
             return f.createFile(u"\\Windows\\gxdma.dll", GENERIC_WRITE, 0, OPEN_EXISTING, handle,
                                 existed);
         }},
        {"hide ROM file",
         [](FileSystem& f) {
             return f.copyFile(u"\\Mods\\game.dll", u"\\Windows\\quadel.dll", false);
         }},
        {"move its folder", [](FileSystem& f) { return f.moveFile(u"\\Mods", u"\\Mods2"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every change to a marked file fails with ERROR_SHARING_VIOLATION: replacing it, hiding
        // it, or moving the folder that holds it.
        EXPECT_EQ(c.op(files()), std::uint32_t(ERROR_SHARING_VIOLATION));
    }
    EXPECT_EQ(text(u"\\Windows\\gxdma.dll"), "shim"); // reading is fine
    // Copying a marked file elsewhere is allowed.
    EXPECT_EQ(files().copyFile(u"\\Windows\\gxdma.dll", u"\\copy.dll", false), 0u);

    files().releaseInUse(u"\\Windows\\gxdma.dll");
    // Two marks were added, so one release still leaves the file in use.
    EXPECT_EQ(files().deleteFile(u"\\Windows\\gxdma.dll"), std::uint32_t(ERROR_SHARING_VIOLATION));
    files().releaseInUse(u"\\Windows\\gxdma.dll");
    files().releaseInUse(u"\\Windows\\gxdma.dll"); // one too many: nothing happens
    EXPECT_EQ(files().deleteFile(u"\\Windows\\gxdma.dll"), 0u);
    files().releaseInUse(u"\\Mods\\game.dll");
    // Releasing the last mark inside \Mods lets the folder move again.
    EXPECT_EQ(files().moveFile(u"\\Mods", u"\\Mods2"), 0u);
}

TEST_F(FileSystemTest, CopiesAreAtomic) {
    ASSERT_EQ(put(u"\\target.bin", "old content"), 0u);
    // 256 KiB, four times the file size limit set below.
    ASSERT_EQ(put(u"\\big.bin", std::string(256 * 1024, 'n')), 0u);
    ASSERT_EQ(files().copyFile(u"\\big.bin", u"\\copy.bin", false), 0u);
    EXPECT_EQ(text(u"\\copy.bin").size(), 256u * 1024);
    // temporaries() counts leftover temporary files on the host; a good copy leaves none.
    EXPECT_EQ(temporaries(ram()), 0);

    // The host refuses to write past 64 KiB: the copy fails half-way, the target keeps its
    // old content and no temporary file is left.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    // Only the soft limit drops, to 64 KiB, so the old limit can be put back.
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::uint32_t copyError = files().copyFile(u"\\big.bin", u"\\target.bin", false);
    std::uint32_t writeError =
        files().writeFile(u"\\target.bin", std::vector<std::uint8_t>(128 * 1024, 'w'));
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    EXPECT_NE(copyError, 0u);
    EXPECT_NE(writeError, 0u);
    // Both failed writes leave the old content, so neither wrote into the target directly.
    EXPECT_EQ(text(u"\\target.bin"), "old content");
    EXPECT_EQ(temporaries(ram()), 0);
}

TEST_F(FileSystemTest, LeftoversOfACrashAreRemovedAtStart) {
    ASSERT_EQ(files().createDirectory(u"\\sub"), 0u);
    ASSERT_EQ(files().setAttributes(u"\\sub", FILE_ATTRIBUTE_HIDDEN), 0u);
    // Host names with the ":tmp-" prefix are what the fixture treats as temporaries, here as if an
    // earlier run was interrupted mid-write.
    putHost(ram() / ":tmp-1-2-3", "half");
    putHost(ram() / "sub" / ":tmp-9", "half");
    // The running instance keeps them out of listings.
    EXPECT_EQ(names(u"\\sub"), ""); // never shown
    // A new instance removes them, in subfolders too, while the attribute store and the folder's
    // HIDDEN stay.
    reopen();
    EXPECT_EQ(temporaries(ram()), 0);
    EXPECT_TRUE(fs::exists(ram() / ":attributes"));
    EXPECT_EQ(attributes(u"\\sub"), FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN);
}

TEST_F(FileSystemTest, HostilePathsNeverLeaveTheDevice) {
    // A folder beside ram and rom that no device path may reach.
    fs::path outside = m_dir.path() / "outside";
    putHost(outside / "secret", "secret");
    fs::create_directories(ram());
    // A folder link, a file link, a link inside ROM and a named pipe are placed where device paths
    // could reach them.
    fs::create_directory_symlink(outside, ram() / "link");
    fs::create_symlink(outside / "secret", ram() / "flink");
    fs::create_symlink(outside / "secret", rom() / "Windows" / "evil.dll");
    ::mkfifo((ram() / "fifo").c_str(), 0600);
    ASSERT_EQ(put(u"\\a.txt", "A"), 0u);
    // Taken after the setup, so any change made by the rows shows up.
    auto outsideBefore = snapshot(outside);
    auto dirBefore = snapshot(m_dir.path());
    std::vector<std::uint8_t> bytes;
    std::uint32_t handle;
    bool existed;
    const struct {
        const char* what;
        std::function<std::uint32_t(FileSystem&)> op;
        std::uint32_t error;
    } cases[] = {
        {"read through dir link",
         [&](FileSystem& f) { return f.readFile(u"\\link\\secret", bytes); }, ERROR_PATH_NOT_FOUND},
        {"read file link", [&](FileSystem& f) { return f.readFile(u"\\flink", bytes); },
         ERROR_FILE_NOT_FOUND},
        {"read ROM link", [&](FileSystem& f) { return f.readFile(u"\\Windows\\evil.dll", bytes); },
         ERROR_FILE_NOT_FOUND},
        {"read fifo", [&](FileSystem& f) { return f.readFile(u"\\fifo", bytes); },
         ERROR_FILE_NOT_FOUND},
        {"dotdot", [&](FileSystem& f) { return f.readFile(u"\\..\\..\\outside\\secret", bytes); },
         ERROR_PATH_NOT_FOUND},
        {"host absolute", [&](FileSystem& f) { return f.readFile(u"/etc/passwd", bytes); },
         ERROR_INVALID_NAME},
        {"drive", [&](FileSystem& f) { return f.readFile(u"C:\\outside\\secret", bytes); },
         ERROR_INVALID_NAME},
        {"open file link",
         [&](FileSystem& f) {
             return f.createFile(u"\\FLINK", GENERIC_READ, 0, OPEN_EXISTING, handle, existed);
         },
         ERROR_FILE_NOT_FOUND},
        {"write file link", [](FileSystem& f) { return f.writeFile(u"\\flink", {1}); },
         ERROR_ACCESS_DENIED},
        {"write through dir link", [](FileSystem& f) { return f.writeFile(u"\\link\\new", {1}); },
         ERROR_PATH_NOT_FOUND},
        {"create over link",
         [&](FileSystem& f) {
             return f.createFile(u"\\flink", GENERIC_WRITE, 0, CREATE_ALWAYS, handle, existed);
         },
         ERROR_ACCESS_DENIED},
        {"copy onto link", [](FileSystem& f) { return f.copyFile(u"\\a.txt", u"\\flink", false); },
         ERROR_ACCESS_DENIED},
        {"copy from link", [](FileSystem& f) { return f.copyFile(u"\\flink", u"\\b.txt", false); },
         ERROR_FILE_NOT_FOUND},
        {"move onto link", [](FileSystem& f) { return f.moveFile(u"\\a.txt", u"\\link"); },
         ERROR_ACCESS_DENIED},
        {"move the link", [](FileSystem& f) { return f.moveFile(u"\\link", u"\\l2"); },
         ERROR_FILE_NOT_FOUND},
        {"delete link", [](FileSystem& f) { return f.deleteFile(u"\\flink"); },
         ERROR_FILE_NOT_FOUND},
        {"rmdir link", [](FileSystem& f) { return f.removeDirectory(u"\\link"); },
         ERROR_FILE_NOT_FOUND},
        {"mkdir over link", [](FileSystem& f) { return f.createDirectory(u"\\link"); },
         ERROR_ACCESS_DENIED},
        {"attrib link", [](FileSystem& f) { return f.setAttributes(u"\\flink", 0); },
         ERROR_FILE_NOT_FOUND},
        {"temporary name", [](FileSystem& f) { return f.writeFile(u"\\:tmp-1", {1}); },
         ERROR_INVALID_NAME},
        {"attribute store", [](FileSystem& f) { return f.deleteFile(u"\\:attributes"); },
         ERROR_INVALID_NAME},
    };
    // Links and the pipe act as absent for reading, renaming, deleting and attributes. Creating,
    // writing, copying or moving over their names is refused with ERROR_ACCESS_DENIED. A link
    // inside a path makes the path not found, and names starting with ':' are reserved.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.op(files()), c.error);
    }
    // Listings leave out the links and the pipe.
    EXPECT_EQ(names(u"\\"), "a.txt Windows");
    EXPECT_EQ(names(u"\\Windows"), "Fonts gxdma.dll quadel.dll");
    EXPECT_EQ(snapshot(outside), outsideBefore);
    EXPECT_EQ(snapshot(m_dir.path()), dirBefore);

    // ".." at the root stays on the device; a RAM file may take a ROM link's name.
    ASSERT_EQ(put(u"\\..\\..\\..\\escaped.txt", "e"), 0u);
    EXPECT_TRUE(fs::exists(ram() / "escaped.txt"));
    // The RAM file takes the name while the link's target stays unchanged.
    ASSERT_EQ(put(u"\\Windows\\evil.dll", "ram"), 0u);
    EXPECT_EQ(text(u"\\Windows\\evil.dll"), "ram");
    EXPECT_EQ(snapshot(outside), outsideBefore);
}

TEST_F(FileSystemTest, OpenFilesFollowTheirDisposition) {
    ASSERT_EQ(put(u"\\have.txt", "have"), 0u);
    const struct {
        const char* path;
        std::uint32_t disposition, error;
        bool existed;
        const char* after; // content after open and close
    } cases[] = {
        {"\\have.txt", CREATE_NEW, ERROR_FILE_EXISTS, false, "have"},
        {"\\have.txt", OPEN_EXISTING, 0, true, "have"},
        {"\\have.txt", OPEN_ALWAYS, 0, true, "have"},
        {"\\have.txt", CREATE_ALWAYS, 0, true, ""},
        {"\\new1.txt", CREATE_NEW, 0, false, ""},
        {"\\new2.txt", OPEN_EXISTING, ERROR_FILE_NOT_FOUND, false, "<error 2>"},
        {"\\new3.txt", OPEN_ALWAYS, 0, false, ""},
        {"\\new4.txt", TRUNCATE_EXISTING, ERROR_FILE_NOT_FOUND, false, "<error 2>"},
        {"\\nope\\x.txt", CREATE_ALWAYS, ERROR_PATH_NOT_FOUND, false, "<error 3>"},
        {"\\Windows\\quadel.dll", CREATE_ALWAYS, 0, true, ""}, // hides the ROM file
        {"\\Windows", OPEN_EXISTING, ERROR_ACCESS_DENIED, false, "<error 5>"},
        {"\\have.txt", 9, ERROR_INVALID_PARAMETER, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path + std::string(" ") + std::to_string(c.disposition));
        std::u16string path = device::toUtf16(c.path);
        std::uint32_t handle = 0;
        bool existed = false;
        // Read and write access with no sharing. existed reports whether the name was there before
        // the open.
        EXPECT_EQ(files().createFile(path, GENERIC_READ | GENERIC_WRITE, 0, c.disposition, handle,
                                     existed),
                  c.error);
        EXPECT_EQ(existed, c.existed);
        // Only a successful open gives a handle to close.
        if (!c.error) {
            EXPECT_TRUE(files().closeHandle(handle));
        }
        // 9 is not a valid disposition and \Windows is a folder, so those rows have no content to
        // check.
        if (c.disposition != 9 && std::string(c.path) != "\\Windows") {
            EXPECT_EQ(text(path), c.after);
        }
    }
    EXPECT_EQ(text(u"\\Windows\\gxdma.dll"), "rom driver");
}

TEST_F(FileSystemTest, OpenFilesReadWriteSeekAndShare) {
    std::uint32_t writer = 0, reader = 0, other = 0;
    bool existed;
    // The writer lets others read but not write.
    ASSERT_EQ(files().createFile(u"\\log.txt", GENERIC_WRITE, FILE_SHARE_READ, CREATE_NEW, writer,
                                 existed),
              0u);
    std::uint32_t done = 0;
    ASSERT_EQ(files().write(writer, "hello world", 11, done), 0u);
    EXPECT_EQ(done, 11u);
    std::uint64_t position = 0;
    // 11 bytes minus 5 from the end lands at 6. "WORLD!" then overwrites "world" and adds one
    // byte, giving 12 in all.
    ASSERT_EQ(files().seek(writer, -5, FILE_END, position), 0u);
    EXPECT_EQ(position, 6u);
    ASSERT_EQ(files().write(writer, "WORLD!", 6, done), 0u);

    // A reader that lets the writer go on may join; one that forbids writing may not.
    EXPECT_EQ(files().createFile(u"\\LOG.TXT", GENERIC_READ, 0, OPEN_EXISTING, other, existed),
              std::uint32_t(ERROR_SHARING_VIOLATION));
    // This reader joins because it allows writing, and the writer's FILE_SHARE_READ allows its
    // reading.
    ASSERT_EQ(files().createFile(u"\\log.txt", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 OPEN_EXISTING, reader, existed),
              0u);
    char buffer[32] = {};
    ASSERT_EQ(files().read(reader, buffer, sizeof buffer, done), 0u);
    EXPECT_EQ(std::string(buffer, done), "hello WORLD!");
    // A read at the end succeeds with 0 bytes.
    ASSERT_EQ(files().read(reader, buffer, sizeof buffer, done), 0u);
    EXPECT_EQ(done, 0u); // end of file
    std::uint64_t size = 0;
    ASSERT_EQ(files().fileSize(reader, size), 0u);
    EXPECT_EQ(size, 12u);

    // Each handle can do only what it was opened for.
    EXPECT_EQ(files().read(writer, buffer, 1, done), std::uint32_t(ERROR_ACCESS_DENIED));
    EXPECT_EQ(files().write(reader, "x", 1, done), std::uint32_t(ERROR_ACCESS_DENIED));
    // A target before the start, an unknown method 7 and INT64_MIN from the current position are
    // each refused.
    EXPECT_EQ(files().seek(reader, -1, FILE_BEGIN, position),
              std::uint32_t(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(files().seek(reader, 5, 7, position), std::uint32_t(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(files().seek(reader, INT64_MIN, FILE_CURRENT, position),
              std::uint32_t(ERROR_INVALID_PARAMETER));
    // An open file is busy.
    EXPECT_EQ(files().deleteFile(u"\\log.txt"), std::uint32_t(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(files().moveFile(u"\\log.txt", u"\\b.txt"), std::uint32_t(ERROR_SHARING_VIOLATION));

    EXPECT_TRUE(files().closeHandle(writer));
    EXPECT_TRUE(files().closeHandle(reader));
    // A handle closes once; after that every call treats it as unknown.
    EXPECT_FALSE(files().closeHandle(reader));
    EXPECT_EQ(files().write(writer, "x", 1, done), std::uint32_t(ERROR_INVALID_HANDLE));
    EXPECT_EQ(files().deleteFile(u"\\log.txt"), 0u);
}

TEST_F(FileSystemTest, ThreadsWorkSideBySide) {
    ASSERT_EQ(put(u"\\shared.txt", "shared"), 0u);
    constexpr int kThreads = 4, kRounds = 60;
    std::vector<std::thread> threads;
    // Atomic because every thread adds to it.
    std::atomic<int> failures{0};
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // Each thread works in its own folder, \t0 to \t3, so its round trip has no rival.
            std::u16string dir = u"\\t" + device::toUtf16(std::to_string(t));
            if (files().createDirectory(dir))
                ++failures;
            for (int i = 0; i < kRounds; ++i) {
                std::u16string a = dir + u"\\a.txt", b = dir + u"\\b.txt";
                std::string content = std::to_string(i);
                // Write, copy, delete, move back: each round ends with a.txt holding the round
                // number.
                if (files().writeFile(a, {content.begin(), content.end()}) ||
                    files().copyFile(a, b, false) || files().deleteFile(a) ||
                    files().moveFile(b, a))
                    ++failures;
                // All threads mark and release the same file while reading it, so its in-use count
                // changes from several threads at once.
                files().addInUse(u"\\shared.txt");
                std::vector<std::uint8_t> bytes;
                if (files().readFile(u"\\shared.txt", bytes) || bytes.size() != 6)
                    ++failures;
                files().releaseInUse(u"\\shared.txt");
                std::vector<FileSystem::Entry> entries;
                if (files().list(u"\\", entries))
                    ++failures;
                // Every thread copies over the same ROM name and the result is not counted. Only
                // the content after the threads end is checked.
                files().copyFile(u"\\shared.txt", u"\\Windows\\gxdma.dll", false);
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(text(u"\\t" + device::toUtf16(std::to_string(t)) + u"\\a.txt"),
                  std::to_string(kRounds - 1));
    EXPECT_EQ(text(u"\\Windows\\gxdma.dll"), "shared");
    // No temporary survives the concurrent copies.
    EXPECT_EQ(temporaries(ram()), 0);
}

} // namespace
