#pragma once

// The device's file system: RAM files under the device folder over the read-only ROM image.
//
// Device paths are absolute, backslash-separated, case-insensitive and case-preserving (see
// DevicePath). A RAM file hides the ROM file of the same name; deleting it shows the ROM file
// again. A folder exists when it exists in RAM or ROM, and lists the union of both; a RAM
// folder that mirrors a ROM folder is made on demand when a file is first written into it.
//
// Attributes: a ROM file is INROM | READONLY; a folder is DIRECTORY, with INROM when ROM holds
// it; a RAM file is what SetFileAttributesW stored, ARCHIVE by default and NORMAL when no bit
// is set. A file written anew (copy, writeFile, CREATE_ALWAYS) starts again with ARCHIVE.
// ROM content is never written: deleting, renaming or writing into a ROM file fails with
// ERROR_ACCESS_DENIED, but a copy or writeFile to its name makes the RAM file that hides it.
//
// A file that backs a loaded module (addInUse), or that an open file handle holds, is busy:
// deleting, renaming or overwriting it fails with ERROR_SHARING_VIOLATION.
//
// On the host nothing outside the two roots is ever reached: names are checked, "." and ".."
// resolve lexically, and a symbolic link (or any host entry that is neither a regular file nor
// a folder) is treated as absent when read and refused (ERROR_ACCESS_DENIED) when written.
//
// Every method is thread-safe. Results are Win32 error codes (0 is success).

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "device/files/AttributeTable.h"

namespace device {

class DevicePath;

class FileSystem {
public:
    struct Entry {
        std::u16string name;             // as stored, case kept
        std::uint32_t attributes = 0;    // FILE_ATTRIBUTE_*
        std::uint64_t size = 0;          // 0 for folders
        std::uint64_t lastWriteTime = 0; // FILETIME units: 100 ns since 1601-01-01 UTC
    };

    // Handles of find searches and open files are 32-bit values in their own range, apart
    // from the kernel's objects: 0x40000001 to 0x4FFFFFFF. The kernel's CloseHandle hands
    // values in this range to closeHandle.
    static constexpr std::uint32_t kHandleBase = 0x40000000;
    static constexpr std::uint32_t kHandleMask = 0xF0000000;
    static bool isFileSystemHandle(std::uint32_t handle) {
        return (handle & kHandleMask) == kHandleBase && handle != kHandleBase;
    }

    // ramRoot is created when missing; temporary files a crash left in it are removed.
    FileSystem(std::filesystem::path ramRoot, std::filesystem::path romRoot);
    ~FileSystem();
    FileSystem(const FileSystem&) = delete;
    FileSystem& operator=(const FileSystem&) = delete;

    // Every path is a parsed DevicePath: the Win32 calls parse their arguments once, at the
    // edge. The overloads that take text (pocket fs, the loader, tests) parse it and fail with
    // the parse error, their outputs reset as for any other failure.

    // --- What the loader and `pocket fs` use.

    // A folder's entries sorted by name (ignoring case), or a file path's own entry.
    std::uint32_t list(const DevicePath& path, std::vector<Entry>& out) const;
    std::uint32_t attributes(const DevicePath& path, std::uint32_t& out) const;
    // Removes a file, or a folder that is empty.
    std::uint32_t remove(const DevicePath& path);
    std::uint32_t readFile(const DevicePath& path, std::vector<std::uint8_t>& out) const;
    // Replaces or creates the RAM file atomically. The folder must exist on the device
    // (ERROR_PATH_NOT_FOUND otherwise), as for every other way of making a file.
    std::uint32_t writeFile(const DevicePath& path, const std::vector<std::uint8_t>& data);
    // "READONLY INROM": the names of the set bits, in bit order; unknown bits as hex.
    static std::string attributeNames(std::uint32_t attributes);

    // A file that backs a loaded module is in use. Marks nest; a release without a mark, or
    // of a path that is not valid, does nothing.
    void addInUse(const DevicePath& path);
    void releaseInUse(const DevicePath& path);

    // --- The Win32 calls.

    std::uint32_t setAttributes(const DevicePath& path, std::uint32_t attributes);
    std::uint32_t copyFile(const DevicePath& from, const DevicePath& to, bool failIfExists);
    std::uint32_t deleteFile(const DevicePath& path);
    // Renames or moves a file or a RAM folder; the destination must not exist.
    std::uint32_t moveFile(const DevicePath& from, const DevicePath& to);
    std::uint32_t createDirectory(const DevicePath& path);
    std::uint32_t removeDirectory(const DevicePath& path);

    // The entries whose names match the pattern's last name (* and ?), sorted. The pattern is
    // parsed with wildcards allowed in its last name.
    std::uint32_t find(const DevicePath& pattern, std::vector<Entry>& out) const;
    // Handles of searches and open files belong to process owner (0: the host), which gives
    // back whatever it left open when it ends (processEnded).
    std::uint32_t findFirst(const DevicePath& pattern, Entry& first, std::uint32_t& handle,
                            std::uint32_t owner = 0);
    std::uint32_t findNext(std::uint32_t handle, Entry& next);
    std::uint32_t findClose(std::uint32_t handle);

    // access: GENERIC_READ | GENERIC_WRITE; share: FILE_SHARE_*; disposition CREATE_NEW ...
    // TRUNCATE_EXISTING. existed tells CREATE_ALWAYS and OPEN_ALWAYS callers that the file was
    // there before.
    std::uint32_t createFile(const DevicePath& path, std::uint32_t access, std::uint32_t share,
                             std::uint32_t disposition, std::uint32_t& handle, bool& existed,
                             std::uint32_t owner = 0);
    // ERROR_INVALID_PARAMETER for a disposition createFile does not know, or TRUNCATE_EXISTING
    // without GENERIC_WRITE; reported before anything about the path.
    static std::uint32_t checkDisposition(std::uint32_t access, std::uint32_t disposition);
    std::uint32_t read(std::uint32_t handle, void* buffer, std::uint32_t size, std::uint32_t& done);
    std::uint32_t write(std::uint32_t handle, const void* buffer, std::uint32_t size,
                        std::uint32_t& done);
    std::uint32_t fileSize(std::uint32_t handle, std::uint64_t& size);
    // method FILE_BEGIN, FILE_CURRENT or FILE_END; position receives the new offset.
    // A position past maxPosition fails with ERROR_INVALID_PARAMETER and moves nothing.
    std::uint32_t seek(std::uint32_t handle, std::int64_t distance, std::uint32_t method,
                       std::uint64_t& position, std::uint64_t maxPosition = UINT64_MAX);
    // Closes an open file's handle; false when handle is not one (find handles included).
    bool closeHandle(std::uint32_t handle);
    // Closes every open file and search of process pid.
    void processEnded(std::uint32_t pid);
    // Number of open files and searches.
    std::size_t openHandles() const;

    // --- The same with paths in text.

    std::uint32_t list(std::u16string_view path, std::vector<Entry>& out) const;
    std::uint32_t attributes(std::u16string_view path, std::uint32_t& out) const;
    std::uint32_t remove(std::u16string_view path);
    std::uint32_t readFile(std::u16string_view path, std::vector<std::uint8_t>& out) const;
    std::uint32_t writeFile(std::u16string_view path, const std::vector<std::uint8_t>& data);
    void addInUse(std::u16string_view path);
    void releaseInUse(std::u16string_view path);
    std::uint32_t setAttributes(std::u16string_view path, std::uint32_t attributes);
    std::uint32_t copyFile(std::u16string_view from, std::u16string_view to, bool failIfExists);
    std::uint32_t deleteFile(std::u16string_view path);
    std::uint32_t moveFile(std::u16string_view from, std::u16string_view to);
    std::uint32_t createDirectory(std::u16string_view path);
    std::uint32_t removeDirectory(std::u16string_view path);
    std::uint32_t find(std::u16string_view pattern, std::vector<Entry>& out) const;
    std::uint32_t findFirst(std::u16string_view pattern, Entry& first, std::uint32_t& handle,
                            std::uint32_t owner = 0);
    std::uint32_t createFile(std::u16string_view path, std::uint32_t access, std::uint32_t share,
                             std::uint32_t disposition, std::uint32_t& handle, bool& existed,
                             std::uint32_t owner = 0);

private:
    struct Node;
    struct OpenFile;
    struct Search;

    Node resolve(const DevicePath& path) const;
    std::uint32_t attributesOf(const Node& node) const;
    Entry entryOf(const Node& node) const;
    std::uint32_t listNode(const Node& node, std::vector<Entry>& out) const;
    std::uint32_t ensureRamParent(const Node& node);
    std::filesystem::path ramTarget(const Node& node) const;
    bool isBusy(const std::u16string& key) const;
    bool sharingConflict(const std::u16string& key, std::uint32_t access,
                         std::uint32_t share) const;
    bool isBusyBelow(const std::u16string& folderKey) const;
    std::uint32_t deleteLocked(const Node& node);
    std::uint32_t removeDirectoryLocked(const Node& node);
    std::uint32_t findLocked(const DevicePath& pattern, std::vector<Entry>& out) const;
    std::uint32_t newHandle();

    std::filesystem::path m_ramRoot;
    std::filesystem::path m_romRoot;
    bool m_romPresent = false;

    mutable std::mutex m_mutex; // guards everything below and every change on the host
    AttributeTable m_attributes;
    std::map<std::u16string, int> m_inUse; // folded path -> nesting count
    std::map<std::uint32_t, std::shared_ptr<OpenFile>> m_files;
    std::map<std::uint32_t, std::shared_ptr<Search>> m_searches;
    std::uint32_t m_nextHandle = 1;
};

} // namespace device
