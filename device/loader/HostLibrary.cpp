/*
 * Loads a module image as a host shared object. The bytes are written to a freshly named file in
 * the scratch folder, the file is opened with dlopen under g_openClose, and it is unlinked at
 * once; the instance keeps the dlopen handle and the link map. Both symbol() and segments() use
 * that link map to limit their answers to this one object, and the destructor closes the handle
 * under the same lock that open takes.
 */
#include "device/loader/HostLibrary.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace device {

namespace {

// Shared by every device booted in this host process: a name is never used twice.
std::atomic<std::uint64_t> g_nextCopy{1};

// The dynamic linker serialises opening and closing with a recursive lock of its own, held
// while constructors and destructors run. This one mirrors it where the thread sanitizer can
// see it; being recursive and taken just outside the linker's, it adds no new way to deadlock.
std::recursive_mutex g_openClose;

// Loops over partial writes and retries when a signal interrupts the write; a write of 0 bytes
// counts as failure, so the loop cannot spin forever.
bool writeAll(int fd, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes = bytes.subspan(std::size_t(n));
    }
    return true;
}

} // namespace

std::unique_ptr<HostLibrary> HostLibrary::open(const std::filesystem::path& folder,
                                               std::span<const std::uint8_t> bytes,
                                               std::string& error) {
    // The pid keeps apart host processes that share the folder, and the counter keeps apart copies
    // within one host process: the seventh copy made by pid 4120 is module-4120-7.so.
    auto path = folder / ("module-" + std::to_string(::getpid()) + "-" +
                          std::to_string(g_nextCopy.fetch_add(1)) + ".so");
    // O_EXCL makes the open fail rather than reuse an existing file, and O_CLOEXEC keeps the
    // descriptor out of any child process.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0700);
    if (fd < 0 && errno == ENOENT) {
        // Someone cleared the device's scratch folder: make it again.
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0700);
    }
    if (fd < 0) {
        error = "cannot create " + path.string() + ": " + std::strerror(errno);
        return nullptr;
    }
    bool written = writeAll(fd, bytes);
    // errno is saved before close, which may overwrite it.
    int saved = errno;
    ::close(fd);
    if (!written) {
        ::unlink(path.c_str());
        error = "cannot write " + path.string() + ": " + std::strerror(saved);
        return nullptr;
    }
    void* handle;
    {
        std::lock_guard lock(g_openClose);
        // RTLD_NOW resolves every symbol now, so an unresolved one fails the open rather than a
        // later call; RTLD_LOCAL keeps this copy's symbols from binding into other copies.
        handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    ::unlink(path.c_str());
    if (!handle) {
        // dlerror may return null, hence the fallback text.
        const char* message = ::dlerror();
        error = message ? message : "dlopen failed";
        return nullptr;
    }
    link_map* map = nullptr;
    // Without a link map neither symbol() nor segments() can work, so the handle is closed again
    // under the open/close lock.
    if (::dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map) {
        std::lock_guard lock(g_openClose);
        ::dlclose(handle);
        error = "no link map for " + path.string();
        return nullptr;
    }
    return std::unique_ptr<HostLibrary>(new HostLibrary(handle, map));
}

// Closes the handle under the same lock that open takes.
HostLibrary::~HostLibrary() {
    std::lock_guard lock(g_openClose);
    ::dlclose(m_handle);
}

// dl_iterate_phdr visits every loaded object; the callback picks this one by matching both load
// bias and name, and returns 1 to stop the walk. Each PT_LOAD range runs from bias plus p_vaddr
// for p_memsz bytes: a bias of 0x7f0000000000, a p_vaddr of 0x1000 and a p_memsz of 0x500 give
// [0x7f0000001000, 0x7f0000001500). When nothing matches, the list is empty.
std::vector<std::pair<std::uintptr_t, std::uintptr_t>> HostLibrary::segments() const {
    struct Search {
        const link_map* map;
        std::vector<std::pair<std::uintptr_t, std::uintptr_t>> ranges;
    } search{m_map, {}};
    ::dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            auto* search = static_cast<Search*>(data);
            if (info->dlpi_addr != search->map->l_addr || !info->dlpi_name ||
                std::strcmp(info->dlpi_name, search->map->l_name) != 0)
                return 0;
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const auto& header = info->dlpi_phdr[i];
                if (header.p_type != PT_LOAD)
                    continue;
                std::uintptr_t begin = info->dlpi_addr + header.p_vaddr;
                search->ranges.emplace_back(begin, begin + header.p_memsz);
            }
            return 1;
        },
        &search);
    return search.ranges;
}

// dlsym on a handle also searches the object's dependencies, so dladdr1 is asked which object owns
// the address, and the address is dropped unless the owner is this object's link map.
void* HostLibrary::symbol(const std::string& name) const {
    void* address = ::dlsym(m_handle, name.c_str());
    if (!address)
        return nullptr;
    Dl_info info;
    link_map* owner = nullptr;
    if (!::dladdr1(address, &info, reinterpret_cast<void**>(&owner), RTLD_DL_LINKMAP) ||
        owner != m_map)
        return nullptr;
    return address;
}

} // namespace device
