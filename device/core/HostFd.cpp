/*
 * Implements HostFd's close, a write loop that retries writes cut short by signals, and a
 * best-effort fsync of a folder.
 */
#include "device/core/HostFd.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace device {

bool HostFd::close() {
    int fd = release();
    // The descriptor is released first, so the holder is empty even when close fails; an already
    // empty holder counts as success.
    return fd < 0 || ::close(fd) == 0;
}

bool writeAll(int fd, const void* data, std::size_t size) {
    auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write of zero bytes sets no errno, so EIO is set here for the caller.
            if (n == 0)
                errno = EIO;
            return false;
        }
        bytes += n;
        size -= std::size_t(n);
    }
    return true;
}

void syncFolder(const std::filesystem::path& folder) {
    HostFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() >= 0)
        ::fsync(fd.get());
}

} // namespace device
