#pragma once

// What SHFileOperationW does, on top of the file system's own calls. Nothing is ever shown:
// with no one to ask, a question the shell would put to the user (replace an existing file?)
// is answered "yes" under FOF_NOCONFIRMATION and "no" otherwise; a "no" skips that file and
// counts as an aborted operation.

#include <cstdint>
#include <string>
#include <vector>

#include "device/files/DevicePath.h"

namespace device {

class FileSystem;

class ShellFileOperation {
public:
    ShellFileOperation(FileSystem& files, std::uint32_t flags) : m_files(files), m_flags(flags) {}

    // func FO_MOVE, FO_COPY, FO_DELETE or FO_RENAME. Each path is parsed once, a source when
    // it is expanded, a destination before anything goes to it. Stops at the first failure and
    // returns its Win32 error; 0 when every file was done.
    std::uint32_t run(std::uint32_t func, const std::vector<std::u16string>& from,
                      const std::vector<std::u16string>& to);
    bool anyAborted() const { return m_aborted; }

    // Splits a list of NUL-terminated paths ending with an empty one. False when the list is
    // longer than any sensible list may be (an unterminated argument).
    static bool splitList(const char16_t* list, std::vector<std::u16string>& out);

private:
    struct Item {
        DevicePath path;
        bool fromPattern = false; // came from a pattern with wildcards
    };

    std::uint32_t expand(const std::u16string& source, std::vector<Item>& out) const;
    std::uint32_t deleteItem(const DevicePath& path);
    std::uint32_t copyItem(const DevicePath& from, const DevicePath& to);
    std::uint32_t moveItem(const DevicePath& from, const DevicePath& to);
    std::uint32_t transfer(std::uint32_t func, const std::vector<std::u16string>& from,
                           const std::vector<std::u16string>& to);
    bool isFolder(const DevicePath& path) const;
    bool exists(const DevicePath& path) const;

    FileSystem& m_files;
    std::uint32_t m_flags;
    bool m_aborted = false;
};

} // namespace device
