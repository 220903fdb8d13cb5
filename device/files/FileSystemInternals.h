#pragma once

// The file system's private records: a resolved path, an open file, a search.

#include <unistd.h>

#include "device/files/DevicePath.h"
#include "device/files/FileSystem.h"
#include "device/files/HostFolder.h"

namespace device {

struct FileSystem::Node {
    DevicePath path;
    std::uint32_t error = 0;         // ERROR_PATH_NOT_FOUND when a folder on the way is missing
    HostFolder::Item ram;            // the entry in RAM, which hides...
    HostFolder::Item rom;            // ...the entry of the same name in ROM
    std::filesystem::path ramParent; // the parent folder's RAM side, which may not exist yet
    bool ramParentExists = true;

    // What the device sees.
    HostFolder::Kind kind() const {
        if (ram.kind != HostFolder::Kind::None)
            return ram.kind;
        if (rom.kind == HostFolder::Kind::File || rom.kind == HostFolder::Kind::Folder)
            return rom.kind;
        return HostFolder::Kind::None;
    }
    bool isFile() const { return kind() == HostFolder::Kind::File; }
    bool isFolder() const { return kind() == HostFolder::Kind::Folder; }
    // ROM holds (part of) it, so it cannot be removed or renamed.
    bool inRom() const {
        if (isFolder())
            return rom.kind == HostFolder::Kind::Folder;
        return isFile() && ram.kind == HostFolder::Kind::None;
    }
    // The error for reading something that is not there.
    std::uint32_t missing() const;
    const HostFolder::Item& visible() const {
        return ram.kind != HostFolder::Kind::None ? ram : rom;
    }
};

struct FileSystem::OpenFile {
    OpenFile(std::u16string key, std::uint32_t access, std::uint32_t share, int fd)
        : key(std::move(key)), access(access), share(share), fd(fd) {}
    ~OpenFile() { ::close(fd); }

    const std::u16string key; // folded device path
    const std::uint32_t access;
    const std::uint32_t share;
    const int fd;
    std::mutex mutex;           // serialises I/O through this handle
    std::uint64_t position = 0; // guarded by mutex
    std::uint32_t owner = 0;    // the process that opened it (0: the host)
};

struct FileSystem::Search {
    std::vector<Entry> entries; // taken when the search began
    std::size_t next = 1;
    std::uint32_t owner = 0; // the process that began it (0: the host)
};

} // namespace device
