#pragma once

// The host side of every file the device or pocket writes: an owned descriptor, a write that
// goes on until all is written, and the flush of a folder's entries after a rename.

#include <cstddef>
#include <filesystem>

namespace device {

// Owns a host file descriptor: closed when it goes, unless released or closed before.
class HostFd {
public:
    explicit HostFd(int fd = -1) : m_fd(fd) {}
    ~HostFd() { close(); }
    HostFd(HostFd&& other) noexcept : m_fd(other.release()) {}
    HostFd& operator=(HostFd&& other) noexcept {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    HostFd(const HostFd&) = delete;
    HostFd& operator=(const HostFd&) = delete;

    int get() const { return m_fd; }
    void reset(int fd) {
        close();
        m_fd = fd;
    }
    int release() {
        int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    // Closes now; false when the close reports an error (a late write error shows here).
    bool close();

private:
    int m_fd;
};

// Writes all size bytes, again after a signal cuts a write short. false with errno set when a
// write fails (EIO for a write that writes nothing).
bool writeAll(int fd, const void* data, std::size_t size);

// Flushes a folder's entries (a rename, a new name) to disk. Best effort.
void syncFolder(const std::filesystem::path& folder);

} // namespace device
