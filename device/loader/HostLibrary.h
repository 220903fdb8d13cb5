#pragma once

// One device module instance as the host sees it: a private copy of the module file, opened
// with dlopen. Every instance is opened from a file name never used before in this host
// process, because the dynamic linker hands back an object already loaded under the same
// name: a fresh name is what gives each device process its own globals.

#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

struct link_map;

namespace device {

class HostLibrary {
public:
    // Copies bytes to a new file in folder, opens it and removes the file again (the mapping
    // keeps it alive). Null with a message in error when the object cannot be loaded.
    static std::unique_ptr<HostLibrary> open(const std::filesystem::path& folder,
                                             std::span<const std::uint8_t> bytes,
                                             std::string& error);
    // Unloads the object; its static destructors run.
    ~HostLibrary();
    HostLibrary(const HostLibrary&) = delete;
    HostLibrary& operator=(const HostLibrary&) = delete;

    // A symbol that this object itself defines and exports, or null; symbols of the objects
    // it depends on (the device runtime, the C library) are not its exports.
    void* symbol(const std::string& name) const;

    // The host address ranges [begin, end) of the object's loaded segments.
    std::vector<std::pair<std::uintptr_t, std::uintptr_t>> segments() const;

private:
    HostLibrary(void* handle, link_map* map) : m_handle(handle), m_map(map) {}

    void* m_handle;
    link_map* m_map;
};

} // namespace device
