#pragma once

// The device's file system: RAM files under the device folder over the read-only ROM image.

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

namespace device {

class FileSystem {
public:
    FileSystem(std::filesystem::path ramRoot, std::filesystem::path romRoot);
    ~FileSystem();

    // Results are Win32 error codes (0 is success).
    std::uint32_t readFile(std::u16string_view path, std::vector<std::uint8_t>& out) const;
    // Replaces or creates the RAM file atomically.
    std::uint32_t writeFile(std::u16string_view path, const std::vector<std::uint8_t>& data);

    // A file that backs a loaded module is in use: deleting, renaming or overwriting it fails
    // with ERROR_SHARING_VIOLATION. Marks nest.
    void addInUse(std::u16string_view path);
    void releaseInUse(std::u16string_view path);

private:
    std::filesystem::path m_ramRoot;
    std::filesystem::path m_romRoot;
};

} // namespace device
