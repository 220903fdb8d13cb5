#include "device/system/DeviceFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "device/core/DeviceError.h"
#include "device/core/HostFd.h"

namespace device {

namespace {

constexpr const char* kLock = "lock";
// The registry store, its journals and the side file a first boot builds it in.
constexpr const char* kOwnFiles[] = {
    "registry.db",     "registry.db-journal", "registry.db-wal",
    "registry.db-shm", "registry.db.new",     "registry.db.new-journal",
};
constexpr const char* kOwnFolders[] = {"files", "tmp"};
constexpr const char kMarkerText[] = "pocket device folder\n";

[[noreturn]] void refuse(const std::string& message) {
    throw DeviceError(message);
}

std::string entry(const std::filesystem::path& folder, const char* name) {
    return (folder / name).string();
}

// The kind of an entry of the folder, without following a link; nullopt when it is missing.
std::optional<mode_t> kindOf(int dir, const char* name, const std::filesystem::path& folder) {
    struct stat st {};
    if (::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) == 0)
        return st.st_mode & S_IFMT;
    if (errno == ENOENT)
        return std::nullopt;
    refuse("cannot examine " + entry(folder, name) + ": " + std::strerror(errno));
}

void expectKind(int dir, const char* name, const std::filesystem::path& folder, mode_t kind) {
    auto found = kindOf(dir, name, folder);
    if (!found || *found == kind)
        return;
    if (*found == S_IFLNK)
        refuse(entry(folder, name) +
               " is a symbolic link; the device's own entries are never links, so it is not used");
    refuse(entry(folder, name) + " is not a " + (kind == S_IFDIR ? "folder" : "regular file") +
           "; the device does not use it");
}

// A listing of the folder from its first entry, or null (errno says why). It reads through a
// duplicate of dir, and a duplicate shares the folder's reading position with every other
// listing of it: hence the rewind.
DIR* listFromStart(int dir) {
    int copy = ::dup(dir);
    DIR* listing = copy >= 0 ? ::fdopendir(copy) : nullptr;
    if (!listing) {
        if (copy >= 0)
            ::close(copy);
        return nullptr;
    }
    ::rewinddir(listing);
    return listing;
}

// True when the folder holds nothing but, perhaps, the marker (which a second process may
// have just written); marked tells which.
bool emptyButMarker(int dir, const std::filesystem::path& folder, bool& marked) {
    marked = false;
    DIR* listing = listFromStart(dir);
    if (!listing)
        refuse("cannot list " + folder.string() + ": " + std::strerror(errno));
    bool empty = true;
    while (dirent* item = ::readdir(listing)) {
        const std::string name = item->d_name;
        if (name == "." || name == "..")
            continue;
        if (name == DeviceFolder::kMarker)
            marked = true;
        else
            empty = false;
    }
    ::closedir(listing);
    return empty;
}

// A device folder made before folders were marked: nothing in it but the device's own entries,
// and a registry store that is an SQLite database. A user's folder that such a version of the
// device touched holds files of its own besides, and stays refused.
bool isUnmarkedDevice(int dir, const std::filesystem::path& folder) {
    DIR* listing = listFromStart(dir);
    if (!listing)
        return false;
    bool onlyOwn = true;
    while (dirent* item = ::readdir(listing)) {
        const std::string name = item->d_name;
        bool own = name == "." || name == ".." || name == kLock;
        for (const char* file : kOwnFiles)
            own = own || name == file;
        for (const char* sub : kOwnFolders)
            own = own || name == sub;
        onlyOwn = onlyOwn && own;
    }
    ::closedir(listing);
    if (!onlyOwn || kindOf(dir, "registry.db", folder) != S_IFREG)
        return false;
    HostFd store(::openat(dir, "registry.db", O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    char header[16] = {};
    return store.get() >= 0 && ::read(store.get(), header, sizeof header) == sizeof header &&
           std::memcmp(header, "SQLite format 3", 16) == 0;
}

// True when the folder carries the marker, a regular file.
bool isMarked(int dir, const std::filesystem::path& folder) {
    expectKind(dir, DeviceFolder::kMarker, folder, S_IFREG);
    return kindOf(dir, DeviceFolder::kMarker, folder).has_value();
}

void writeMarker(int dir, const std::filesystem::path& folder) {
    HostFd fd(::openat(dir, DeviceFolder::kMarker,
                       O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (fd.get() < 0) {
        if (errno == EEXIST) // another pocket marked it just now
            return expectKind(dir, DeviceFolder::kMarker, folder, S_IFREG);
        refuse("cannot mark " + folder.string() + " as a device folder: " + std::strerror(errno));
    }
    if (!writeAll(fd.get(), kMarkerText, sizeof kMarkerText - 1) || ::fsync(fd.get()) != 0)
        refuse("cannot mark " + folder.string() + " as a device folder: " + std::strerror(errno));
}

// A folder becomes a device folder only when it is empty.
void ensureMarked(int dir, const std::filesystem::path& folder) {
    if (isMarked(dir, folder))
        return;
    bool marked = false;
    if (!emptyButMarker(dir, folder, marked) && !isUnmarkedDevice(dir, folder))
        refuse(folder.string() + " is not a device folder (it has no " + DeviceFolder::kMarker +
               " file) and is not empty; the device does not use it (a device made before "
               "folders were marked: create that file in it)");
    if (marked)
        return expectKind(dir, DeviceFolder::kMarker, folder, S_IFREG);
    writeMarker(dir, folder);
}

// Takes the folder's lock, so that one host process at a time uses it. The lock file holds the
// pid of its holder, to name it when another process finds the folder in use.
int lockFolder(int dir, const std::filesystem::path& folder) {
    HostFd fd(::openat(dir, kLock, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644));
    if (fd.get() < 0) {
        if (errno == ELOOP)
            expectKind(dir, kLock, folder, S_IFREG);
        refuse("cannot open " + entry(folder, kLock) + ": " + std::strerror(errno));
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        refuse(entry(folder, kLock) + " is not a regular file; the device does not use it");
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        char holder[32] = {};
        ssize_t n = ::pread(fd.get(), holder, sizeof holder - 1, 0);
        std::string who = n > 0 ? std::string(holder, std::strcspn(holder, "\n")) : "unknown";
        refuse("device " + folder.string() + " is in use by process " + who);
    }
    std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd.get(), 0) != 0 || ::pwrite(fd.get(), pid.data(), pid.size(), 0) < 0) {
        // The pid is only informative; the lock itself is held.
    }
    return fd.release();
}

void checkOwnEntries(int dir, const std::filesystem::path& folder) {
    for (const char* name : kOwnFiles)
        expectKind(dir, name, folder, S_IFREG);
    for (const char* name : kOwnFolders) {
        if (::mkdirat(dir, name, 0755) != 0 && errno != EEXIST)
            refuse("cannot create " + entry(folder, name) + ": " + std::strerror(errno));
        expectKind(dir, name, folder, S_IFDIR);
    }
    // The loader empties tmp/modules at every boot.
    HostFd tmp(::openat(dir, "tmp", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (tmp.get() < 0)
        refuse("cannot open " + entry(folder, "tmp") + ": " + std::strerror(errno));
    expectKind(tmp.get(), "modules", folder / "tmp", S_IFDIR);
}

// The lock a wipe goes on holding for the boot that follows it in this process.
struct HeldLock {
    dev_t device;
    ino_t inode;
    int fd;
};
std::mutex g_heldMutex;
std::optional<HeldLock> g_held;

int takeHeldLock(int dir) {
    struct stat st {};
    if (::fstat(dir, &st) != 0)
        return -1;
    std::lock_guard lock(g_heldMutex);
    if (!g_held || g_held->device != st.st_dev || g_held->inode != st.st_ino)
        return -1;
    int fd = g_held->fd;
    g_held.reset();
    return fd;
}

HostFd openFolder(const std::filesystem::path& folder) {
    return HostFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

} // namespace

int DeviceFolder::open(const std::filesystem::path& folder, bool& firstBoot) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec)
        refuse("cannot create device folder " + folder.string() + ": " + ec.message());
    HostFd dir = openFolder(folder);
    if (dir.get() < 0)
        refuse("cannot open device folder " + folder.string() + ": " + std::strerror(errno));
    int lock = takeHeldLock(dir.get());
    if (lock < 0) {
        ensureMarked(dir.get(), folder);
        lock = lockFolder(dir.get(), folder);
    }
    HostFd held(lock); // closed should a check below refuse the folder
    checkOwnEntries(dir.get(), folder);
    firstBoot = !kindOf(dir.get(), "registry.db", folder);
    return held.release();
}

void DeviceFolder::wipe(const std::filesystem::path& folder) {
    HostFd dir = openFolder(folder);
    if (dir.get() < 0) {
        if (errno == ENOENT)
            return;
        refuse("cannot open " + folder.string() + ": " + std::strerror(errno));
    }
    if (!isMarked(dir.get(), folder)) {
        bool marked = false;
        if (emptyButMarker(dir.get(), folder, marked))
            return;
        if (!isUnmarkedDevice(dir.get(), folder))
            refuse(folder.string() + " is not a device folder (it has no " + kMarker +
                   " file); not wiping it");
        writeMarker(dir.get(), folder);
    }
    HostFd lock(lockFolder(dir.get(), folder));
    DIR* listing = listFromStart(dir.get());
    if (!listing)
        refuse("cannot list " + folder.string() + ": " + std::strerror(errno));
    std::vector<std::string> names;
    while (dirent* item = ::readdir(listing)) {
        const std::string name = item->d_name;
        if (name != "." && name != ".." && name != kLock && name != kMarker)
            names.push_back(name);
    }
    ::closedir(listing);
    // remove_all removes a link itself, never what it points to.
    for (const auto& name : names) {
        std::error_code ec;
        std::filesystem::remove_all(folder / name, ec);
        if (ec)
            refuse("cannot wipe " + (folder / name).string() + ": " + ec.message());
    }
    struct stat st {};
    if (::fstat(dir.get(), &st) != 0)
        refuse("cannot examine " + folder.string() + ": " + std::strerror(errno));
    std::lock_guard held(g_heldMutex);
    if (g_held)
        ::close(g_held->fd);
    g_held = HeldLock{st.st_dev, st.st_ino, lock.release()};
}

} // namespace device
