#pragma once

// The device registry: keys and typed values, served from memory and kept durable in an
// SQLite store inside the device folder.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace device {

struct RegImportError {
    int line = 0; // 1-based line of the .reg text that is wrong
    std::string message;
};

class Registry {
public:
    // Opens the store at dbPath. A store that does not exist yet is created and, when
    // defaultReg names an existing file, filled from it. Throws DeviceError.
    static std::unique_ptr<Registry> open(const std::filesystem::path& dbPath,
                                          const std::filesystem::path& defaultReg);
    ~Registry();

    // Merges REGEDIT4 text (UTF-8, or UTF-16 with a byte-order mark), all or nothing.
    std::optional<RegImportError> importText(std::string_view bytes);
    // The REGEDIT4 text of the subtree at keyPath (a root name, long or short, then the path),
    // or of the whole registry for an empty path; nullopt when the key does not exist.
    std::optional<std::string> exportText(std::u16string_view keyPath);

private:
    Registry() = default;
};

} // namespace device
