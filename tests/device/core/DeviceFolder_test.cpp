// The device folder as a boundary: links planted where the device's entries belong, folders
// that are not the device's, and a wipe that keeps its lock until the boot that follows.

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "device/core/DeviceError.h"
#include "device/system/DeviceFolder.h"
#include "tests/support/DeviceTest.h"

using device::DeviceError;
using device::DeviceFolder;
using testing_support::TempDir;
namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Opens folder as a boot does and gives the lock back at once.
void openAndRelease(const fs::path& folder) {
    bool firstBoot = false;
    ::close(DeviceFolder::open(folder, firstBoot));
}

std::string refusal(const fs::path& folder) {
    try {
        openAndRelease(folder);
    } catch (const DeviceError& e) {
        return e.what();
    }
    return "";
}

TEST(DeviceFolder, ALinkWhereAnEntryOfTheDeviceBelongsIsRefusedAndNothingBehindItIsTouched) {
    const char* entries[] = {"lock",
                             "tmp",
                             "files",
                             "registry.db",
                             "registry.db-wal",
                             "registry.db-journal",
                             "registry.db.new",
                             "pocket-device"};
    for (const char* name : entries) {
        SCOPED_TRACE(name);
        TempDir dir;
        const fs::path folder = dir.path() / "device", outside = dir.path() / "outside";
        openAndRelease(folder);
        std::ofstream(folder / "registry.db") << "store";
        // What a link points at: a file, and a folder with a modules folder in it, as the
        // loader's copies folder would be.
        fs::create_directories(outside / "modules");
        std::ofstream(outside / "modules" / "keep") << "keep";
        std::ofstream(dir.path() / "victim") << "victim";
        const bool isFolder = std::string(name) == "tmp" || std::string(name) == "files";
        fs::remove_all(folder / name);
        fs::create_symlink(isFolder ? outside : dir.path() / "victim", folder / name);

        const std::string message = refusal(folder);
        EXPECT_NE(message.find("symbolic link"), std::string::npos) << message;
        EXPECT_NE(message.find(name), std::string::npos) << message;
        EXPECT_EQ(message.find('\n'), std::string::npos);
        EXPECT_EQ(slurp(dir.path() / "victim"), "victim");
        EXPECT_EQ(slurp(outside / "modules" / "keep"), "keep");
    }
}

TEST(DeviceFolder, OnlyAnEmptyFolderBecomesADeviceFolder) {
    TempDir dir;
    const fs::path user = dir.path() / "user";
    fs::create_directories(user);
    std::ofstream(user / "notes.txt") << "mine";
    EXPECT_NE(refusal(user).find("not a device folder"), std::string::npos);
    EXPECT_THROW(DeviceFolder::wipe(user), DeviceError);
    // Nothing was added to the folder, nothing taken from it.
    EXPECT_EQ(std::distance(fs::directory_iterator(user), fs::directory_iterator()), 1);
    EXPECT_EQ(slurp(user / "notes.txt"), "mine");

    // A new folder and an empty one are marked at their first boot, and used from then on.
    for (const fs::path& folder : {dir.path() / "new" / "device", dir.path() / "empty"}) {
        fs::create_directories(dir.path() / "empty");
        bool firstBoot = false;
        ::close(DeviceFolder::open(folder, firstBoot));
        EXPECT_TRUE(firstBoot);
        EXPECT_TRUE(fs::is_regular_file(folder / DeviceFolder::kMarker));
        std::ofstream(folder / "registry.db") << "store";
        ::close(DeviceFolder::open(folder, firstBoot));
        EXPECT_FALSE(firstBoot);
    }
}

// A device made before folders were marked holds nothing but the device's own entries and an
// SQLite store: it is taken (and marked). With anything else in it, it is not.
TEST(DeviceFolder, AnUnmarkedFolderOfOnlyTheDevicesOwnEntriesIsAnOlderDevice) {
    const struct {
        const char* what;
        const char* store;
        bool extra;
        bool taken;
    } cases[] = {
        {"an older device", "SQLite format 3\0 and more", false, true},
        {"with a file of the user's", "SQLite format 3\0 and more", true, false},
        {"a store that is no database", "notes of mine, not a store", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const fs::path folder = dir.path() / "device";
        fs::create_directories(folder / "files");
        fs::create_directories(folder / "tmp");
        std::ofstream(folder / "lock") << "1\n";
        std::ofstream(folder / "registry.db", std::ios::binary).write(c.store, 26);
        if (c.extra)
            std::ofstream(folder / "thesis.txt") << "mine";
        const std::string message = refusal(folder);
        EXPECT_EQ(message.empty(), c.taken) << message;
        EXPECT_EQ(fs::exists(folder / DeviceFolder::kMarker), c.taken);
        if (c.extra)
            EXPECT_EQ(slurp(folder / "thesis.txt"), "mine");
    }
}

TEST(DeviceFolder, AWipeKeepsTheLockForTheBootThatFollows) {
    TempDir dir;
    const fs::path folder = dir.path() / "device";
    openAndRelease(folder);
    std::ofstream(folder / "registry.db") << "store";
    std::ofstream(folder / "files" / "doc.txt") << "doc";

    DeviceFolder::wipe(folder);
    EXPECT_FALSE(fs::exists(folder / "registry.db"));
    EXPECT_FALSE(fs::exists(folder / "files"));
    EXPECT_TRUE(fs::exists(folder / DeviceFolder::kMarker));
    // Another process (another open of the lock) finds the device in use...
    int other = ::open((folder / "lock").c_str(), O_RDWR);
    ASSERT_GE(other, 0);
    EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0);
    // ...while the boot in this process takes the lock over, for a first boot.
    bool firstBoot = false;
    int lock = DeviceFolder::open(folder, firstBoot);
    EXPECT_TRUE(firstBoot);
    EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0);
    ::close(lock);
    EXPECT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    ::close(other);
}

TEST(DeviceFolder, AWipeOfAFolderInUseIsRefusedAndWipesNothing) {
    TempDir dir;
    const fs::path folder = dir.path() / "device";
    bool firstBoot = false;
    int held = DeviceFolder::open(folder, firstBoot);
    std::ofstream(folder / "registry.db") << "store";
    EXPECT_THROW(DeviceFolder::wipe(folder), DeviceError);
    EXPECT_EQ(slurp(folder / "registry.db"), "store");
    ::close(held);
}

} // namespace
