#pragma once

// Looking up names in one host folder the way the device does: ignoring case, and never
// through a symbolic link. Host entries whose names no device path could name (temporary
// files, names that are not valid UTF-8 or hold forbidden characters) are invisible.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace device {

class HostFolder {
public:
    enum class Kind {
        None,    // nothing of that name
        File,    // a regular file
        Folder,  // a folder
        Blocked, // a link, device node, pipe ...: absent to readers, refused to writers
    };

    struct Item {
        Kind kind = Kind::None;
        std::filesystem::path path; // the host path (the actual name when it exists)
        std::u16string name;        // the device name as stored
        std::uint64_t size = 0;
        std::uint64_t lastWriteTime = 0; // FILETIME units
    };

    // Finds name in folder: the exact spelling first, then any spelling that differs only in
    // case. A regular entry wins over a blocked one. hidden lists names (folded) to ignore.
    static Item lookup(const std::filesystem::path& folder, std::u16string_view name,
                       const std::vector<std::u16string>& hidden = {});
    // The regular files and folders in folder.
    static std::vector<Item> list(const std::filesystem::path& folder,
                                  const std::vector<std::u16string>& hidden = {});
    // The kind of one host path, without following a link.
    static Item inspect(const std::filesystem::path& path, std::u16string name);
};

} // namespace device
