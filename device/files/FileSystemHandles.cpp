// The file system's handles: searches (FindFirstFileW) and open files (CreateFileW).

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "device/files/FileSystem.h"
#include "device/files/FileSystemInternals.h"
#include "device/files/HostIo.h"
#include "platform/errors.h"
#include "platform/files.h"

namespace device {

// Builds a handle from the low 28 bits of an ever-rising counter with kHandleBase set, and skips
// any value that isFileSystemHandle rejects or that an open file or search still holds. For
// example, a counter of 0x10000000 gives 0x40000000, which is refused, so the next value,
// 0x40000001, is used. The caller must hold m_mutex.
std::uint32_t FileSystem::newHandle() {
    for (;;) {
        std::uint32_t handle = kHandleBase | (m_nextHandle++ & ~kHandleMask);
        if (isFileSystemHandle(handle) && !m_files.count(handle) && !m_searches.count(handle))
            return handle;
    }
}

std::uint32_t FileSystem::findFirst(const DevicePath& pattern, Entry& first, std::uint32_t& handle,
                                    std::uint32_t owner) {
    // Reset first, so every failure leaves the handle at 0.
    handle = 0;
    std::lock_guard lock(m_mutex);
    auto search = std::make_shared<Search>();
    search->owner = owner;
    if (auto error = findLocked(pattern, search->entries))
        return error;
    // The first entry is returned here; Search::next starts at 1 so that findNext continues with
    // the second entry.
    first = search->entries.front();
    handle = newHandle();
    m_searches[handle] = std::move(search);
    return 0;
}

// Walks the snapshot taken by findFirst, so later changes on the host never show up. Once it is
// used up, every call returns ERROR_NO_MORE_FILES.
std::uint32_t FileSystem::findNext(std::uint32_t handle, Entry& next) {
    std::lock_guard lock(m_mutex);
    auto it = m_searches.find(handle);
    if (it == m_searches.end())
        return ERROR_INVALID_HANDLE;
    Search& search = *it->second;
    if (search.next >= search.entries.size())
        return ERROR_NO_MORE_FILES;
    next = search.entries[search.next++];
    return 0;
}

std::uint32_t FileSystem::findClose(std::uint32_t handle) {
    std::lock_guard lock(m_mutex);
    return m_searches.erase(handle) ? 0 : ERROR_INVALID_HANDLE;
}

// Every handle already open on the same folded path must share what the new open asks for, and the
// new share mode must allow what each of them already has. For example, a handle open with
// GENERIC_READ and only FILE_SHARE_READ blocks a new GENERIC_WRITE open. The caller must hold
// m_mutex.
bool FileSystem::sharingConflict(const std::u16string& key, std::uint32_t access,
                                 std::uint32_t share) const {
    for (const auto& [handle, file] : m_files) {
        if (file->key != key)
            continue;
        if (((access & GENERIC_READ) && !(file->share & FILE_SHARE_READ)) ||
            ((access & GENERIC_WRITE) && !(file->share & FILE_SHARE_WRITE)) ||
            ((file->access & GENERIC_READ) && !(share & FILE_SHARE_READ)) ||
            ((file->access & GENERIC_WRITE) && !(share & FILE_SHARE_WRITE)))
            return true;
    }
    return false;
}

std::uint32_t FileSystem::checkDisposition(std::uint32_t access, std::uint32_t disposition) {
    // Relies on CREATE_NEW through TRUNCATE_EXISTING being the consecutive Win32 values 1 to 5.
    if (disposition < CREATE_NEW || disposition > TRUNCATE_EXISTING ||
        (disposition == TRUNCATE_EXISTING && !(access & GENERIC_WRITE)))
        return ERROR_INVALID_PARAMETER;
    return 0;
}

std::uint32_t FileSystem::createFile(const DevicePath& path, std::uint32_t access,
                                     std::uint32_t share, std::uint32_t disposition,
                                     std::uint32_t& handle, bool& existed, std::uint32_t owner) {
    // Both outputs are reset, so a failure at any step below reports no handle and existed false.
    handle = 0;
    existed = false;
    if (auto error = checkDisposition(access, disposition))
        return error;
    std::lock_guard lock(m_mutex);
    Node node = resolve(path);
    if (node.error)
        return node.error;
    if (path.isRoot() || node.isFolder())
        return ERROR_ACCESS_DENIED;
    bool exists = node.isFile();
    bool mustExist = disposition == OPEN_EXISTING || disposition == TRUNCATE_EXISTING;
    // A host entry that is neither a file nor a folder reads as absent, so it is not found, and it
    // is refused as a write target.
    if (node.kind() == HostFolder::Kind::Blocked)
        return mustExist ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED;
    if (disposition == CREATE_NEW && exists)
        return ERROR_FILE_EXISTS;
    if (mustExist && !exists)
        return ERROR_FILE_NOT_FOUND;

    // When this is false, an existing file is the ROM one.
    bool inRam = node.ram.kind == HostFolder::Kind::File;
    // CREATE_ALWAYS over a ROM file makes the RAM file that hides it; anything else that
    // would write into a ROM file is refused.
    bool create = !exists || (!inRam && disposition == CREATE_ALWAYS);
    // Only a RAM file is truncated in place; CREATE_ALWAYS over a ROM file takes the create path
    // instead.
    bool truncate =
        exists && inRam && (disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING);
    // For example, OPEN_EXISTING with GENERIC_READ on a RAM file gives writes false, so the file
    // opens even while it is in use. CREATE_ALWAYS over a ROM file gives create and exists, so
    // writes is true.
    bool writes = (access & GENERIC_WRITE) || truncate || (exists && create);
    std::u16string key = path.key();
    // For example, OPEN_ALWAYS with GENERIC_WRITE on a ROM file.
    if (exists && !inRam && !create && (access & GENERIC_WRITE))
        return ERROR_ACCESS_DENIED;
    if (exists && writes && m_inUse.count(key))
        return ERROR_SHARING_VIOLATION;
    // Truncating or replacing counts as writing, so it has to respect the share modes of the other
    // handles.
    if (exists && sharingConflict(key, access | (writes ? GENERIC_WRITE : 0), share))
        return ERROR_SHARING_VIOLATION;
    // Only RAM attributes are checked; a ROM file's READONLY bit never blocks CREATE_ALWAYS, which
    // makes a new RAM file.
    if (inRam && writes && (attributesOf(node) & FILE_ATTRIBUTE_READONLY))
        return ERROR_ACCESS_DENIED;

    int fd;
    if (create) {
        if (auto error = ensureRamParent(node))
            return error;
        // O_EXCL fails if something appeared at the target, and O_NOFOLLOW refuses a symbolic link
        // as the last name.
        fd = ::open(ramTarget(node).c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    0644);
    } else if (inRam) {
        int mode = (access & GENERIC_WRITE) ? O_RDWR : O_RDONLY;
        fd =
            ::open(node.ram.path.c_str(), mode | (truncate ? O_TRUNC : 0) | O_NOFOLLOW | O_CLOEXEC);
    } else {
        fd = ::open(node.rom.path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    }
    if (fd < 0)
        return HostIo::errorFromErrno(errno, ERROR_ACCESS_DENIED);
    struct stat st {};
    // Whatever was opened must be a regular file; anything else is closed and refused.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return ERROR_ACCESS_DENIED;
    }
    if (create || truncate)
        m_attributes.erase(key);
    handle = newHandle();
    auto file = std::make_shared<OpenFile>(std::move(key), access, share, fd);
    file->owner = owner;
    m_files[handle] = std::move(file);
    existed = exists;
    return 0;
}

namespace {

// Holds the table lock only for the lookup and returns a shared_ptr copy, so the OpenFile and its
// fd stay alive through the I/O even if closeHandle runs meanwhile.
template <class Map> auto findHandle(std::mutex& mutex, const Map& map, std::uint32_t handle) {
    std::lock_guard lock(mutex);
    auto it = map.find(handle);
    return it == map.end() ? nullptr : it->second;
}

} // namespace

std::uint32_t FileSystem::read(std::uint32_t handle, void* buffer, std::uint32_t size,
                               std::uint32_t& done) {
    done = 0;
    auto file = findHandle(m_mutex, m_files, handle);
    if (!file)
        return ERROR_INVALID_HANDLE;
    if (!(file->access & GENERIC_READ))
        return ERROR_ACCESS_DENIED;
    std::lock_guard lock(file->mutex);
    auto* bytes = static_cast<std::uint8_t*>(buffer);
    while (done < size) {
        // pread at an explicit offset never uses the fd's own offset, so each handle keeps its own
        // position. For example, at position 10 with 100 bytes asked of a 50-byte file, one pread
        // returns 40, the next returns 0, and done becomes 40 and position 50 with success.
        ssize_t n = ::pread(file->fd, bytes + done, size - done, off_t(file->position + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // On failure the position still advances past the bytes already read.
            file->position += done;
            return ERROR_READ_FAULT;
        }
        if (n == 0)
            break;
        done += std::uint32_t(n);
    }
    file->position += done;
    return 0;
}

std::uint32_t FileSystem::write(std::uint32_t handle, const void* buffer, std::uint32_t size,
                                std::uint32_t& done) {
    done = 0;
    auto file = findHandle(m_mutex, m_files, handle);
    if (!file)
        return ERROR_INVALID_HANDLE;
    if (!(file->access & GENERIC_WRITE))
        return ERROR_ACCESS_DENIED;
    std::lock_guard lock(file->mutex);
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    while (done < size) {
        ssize_t n = ::pwrite(file->fd, bytes + done, size - done, off_t(file->position + done));
        if (n < 0 && errno == EINTR)
            continue;
        // A return of 0 also ends the loop as a failure, so the loop cannot spin.
        if (n <= 0) {
            file->position += done;
            return HostIo::errorFromErrno(errno, ERROR_WRITE_FAULT);
        }
        done += std::uint32_t(n);
    }
    file->position += done;
    return 0;
}

std::uint32_t FileSystem::fileSize(std::uint32_t handle, std::uint64_t& size) {
    size = 0;
    auto file = findHandle(m_mutex, m_files, handle);
    if (!file)
        return ERROR_INVALID_HANDLE;
    struct stat st {};
    if (::fstat(file->fd, &st) != 0)
        return ERROR_READ_FAULT;
    // Taken from the host on each call, so it includes writes made through any handle.
    size = std::uint64_t(st.st_size);
    return 0;
}

std::uint32_t FileSystem::seek(std::uint32_t handle, std::int64_t distance, std::uint32_t method,
                               std::uint64_t& position, std::uint64_t maxPosition) {
    auto file = findHandle(m_mutex, m_files, handle);
    if (!file)
        return ERROR_INVALID_HANDLE;
    std::lock_guard lock(file->mutex);
    // Set before any failure, so a failed seek reports the unchanged position.
    position = file->position;
    std::int64_t base;
    switch (method) {
    case FILE_BEGIN:
        base = 0;
        break;
    case FILE_CURRENT:
        base = std::int64_t(file->position);
        break;
    case FILE_END: {
        struct stat st {};
        if (::fstat(file->fd, &st) != 0)
            return ERROR_READ_FAULT;
        base = st.st_size;
        break;
    }
    default:
        return ERROR_INVALID_PARAMETER;
    }
    // Both are far from the int64 limits: a file size, a 64-bit distance from a 32-bit pair.
    if (distance < 0 ? (distance == INT64_MIN || base < -distance) : base > INT64_MAX - distance)
        return ERROR_INVALID_PARAMETER;
    std::int64_t target = base + distance;
    // A position past the end of the file is accepted up to maxPosition.
    if (std::uint64_t(target) > maxPosition)
        return ERROR_INVALID_PARAMETER;
    file->position = std::uint64_t(target);
    position = file->position;
    return 0;
}

bool FileSystem::closeHandle(std::uint32_t handle) {
    // Declared before the lock, so it is destroyed after the lock is released; ~OpenFile closes
    // the fd once read or write drop their copies.
    std::shared_ptr<OpenFile> file; // closed outside the lock, after the last user is done
    std::lock_guard lock(m_mutex);
    auto it = m_files.find(handle);
    if (it == m_files.end())
        return false;
    file = std::move(it->second);
    m_files.erase(it);
    return true;
}

void FileSystem::processEnded(std::uint32_t pid) {
    // Owner 0 is the host, whose handles are never reclaimed this way.
    if (pid == 0)
        return;
    std::vector<std::shared_ptr<OpenFile>> files; // closed outside the lock
    std::lock_guard lock(m_mutex);
    for (auto it = m_files.begin(); it != m_files.end();) {
        if (it->second->owner == pid) {
            files.push_back(std::move(it->second));
            it = m_files.erase(it);
        } else {
            ++it;
        }
    }
    // Searches own no fd, so they are simply erased under the lock.
    std::erase_if(m_searches, [pid](const auto& entry) { return entry.second->owner == pid; });
}

std::size_t FileSystem::openHandles() const {
    std::lock_guard lock(m_mutex);
    return m_files.size() + m_searches.size();
}

} // namespace device
