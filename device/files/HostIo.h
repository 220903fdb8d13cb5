#pragma once

// The file system's host side: reading and atomically replacing host files, and the temporary
// files that make replacement atomic. Every open refuses to follow a symbolic link.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

namespace device {

class HostIo {
public:
    // Temporary files begin with a character that no device name may hold, so no device path
    // can ever name one and listings never show one.
    static constexpr std::string_view kTemporaryPrefix = ":tmp-";

    // The Win32 error for a host errno; fallback when nothing fits better.
    static std::uint32_t errorFromErrno(int error, std::uint32_t fallback);

    static std::uint32_t readAll(const std::filesystem::path& path, std::vector<std::uint8_t>& out);

    // Replaces (or creates) target with data: a temporary file in target's folder is written,
    // flushed to disk and renamed over target, so a crash leaves the old file or the new one.
    static std::uint32_t writeAtomically(const std::filesystem::path& target,
                                         std::span<const std::uint8_t> data);
    // The same with the content of the host file source, read in pieces.
    static std::uint32_t copyAtomically(const std::filesystem::path& source,
                                        const std::filesystem::path& target);

    // Flushes a folder's entries (a rename, a new name) to disk. Best effort.
    static void syncDirectory(const std::filesystem::path& folder);

    // Removes temporary files a crash left anywhere below root; never follows a link.
    static void removeTemporaries(const std::filesystem::path& root);
};

} // namespace device
