/*
 * Reads host files and replaces them atomically using POSIX calls. replaceAtomically is the shared
 * path: writeAtomically and copyAtomically each give it a fill function. That function writes into
 * an exclusively created temporary file, which is then fsynced, closed, renamed over the target,
 * and followed by a sync of the folder. Every open uses O_NOFOLLOW and O_CLOEXEC, and errno values
 * become Win32 codes through errorFromErrno with a fallback chosen by each caller.
 * removeTemporaries walks a tree and deletes temporary files left behind.
 */
#include "device/files/HostIo.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <string>

#include "device/core/HostFd.h"
#include "platform/errors.h"

namespace device {

namespace {

std::string temporaryName() {
    // The atomic counter gives concurrent threads distinct names and the pid separates processes.
    // The low 24 bits of the clock vary names across restarts, giving names of the form prefix,
    // pid, "-", counter, "-", clock bits.
    static std::atomic<std::uint64_t> counter{0};
    auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    return std::string(HostIo::kTemporaryPrefix) + std::to_string(::getpid()) + "-" +
           std::to_string(counter.fetch_add(1)) + "-" + std::to_string(now & 0xFFFFFF);
}

// Writes a temporary file beside target with fill, then renames it over target. fill returns
// 0 or a Win32 error; on any failure the temporary file is removed and target is untouched.
std::uint32_t replaceAtomically(const std::filesystem::path& target,
                                const std::function<std::uint32_t(int fd)>& fill) {
    std::filesystem::path folder = target.parent_path();
    std::filesystem::path temporary;
    HostFd fd;
    // O_EXCL makes a name clash fail with EEXIST, and only that error earns another try with a
    // fresh name, at most eight tries in all. Any other open error returns at once.
    for (int attempt = 0; attempt < 8 && fd.get() < 0; ++attempt) {
        temporary = folder / temporaryName();
        fd.reset(
            ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
        if (fd.get() < 0 && errno != EEXIST)
            return HostIo::errorFromErrno(errno, ERROR_WRITE_FAULT);
    }
    if (fd.get() < 0)
        return ERROR_WRITE_FAULT;
    std::uint32_t error = fill(fd.get());
    // The data is flushed before the rename. Without the flush, a crash could leave the target's
    // name on an empty or partial file.
    if (!error && ::fsync(fd.get()) != 0)
        error = HostIo::errorFromErrno(errno, ERROR_WRITE_FAULT);
    // A failed close counts only if nothing failed before it, so the first error is the one
    // reported.
    if (!fd.close() && !error)
        error = ERROR_WRITE_FAULT;
    // rename swaps the name in one step. It works only within one file system, which is why the
    // temporary file is made in the target's own folder.
    if (!error && ::rename(temporary.c_str(), target.c_str()) != 0)
        error = HostIo::errorFromErrno(errno, ERROR_WRITE_FAULT);
    if (error) {
        ::unlink(temporary.c_str());
        return error;
    }
    // The folder sync records the rename itself; its outcome does not change the result.
    HostIo::syncDirectory(folder);
    return 0;
}

} // namespace

// errorFromErrno: ELOOP comes from O_NOFOLLOW meeting a link and is reported as access denied.
// Anything unlisted, ENOSPC for example, returns the caller's fallback.
std::uint32_t HostIo::errorFromErrno(int error, std::uint32_t fallback) {
    switch (error) {
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ELOOP: // a link where none may be
        return ERROR_ACCESS_DENIED;
    case EEXIST:
        return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY:
        return ERROR_DIR_NOT_EMPTY;
    case ENAMETOOLONG:
        return ERROR_FILENAME_EXCED_RANGE;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case EMFILE:
    case ENFILE:
        return ERROR_TOO_MANY_OPEN_FILES;
    default:
        return fallback;
    }
}

std::uint32_t HostIo::readAll(const std::filesystem::path& path, std::vector<std::uint8_t>& out) {
    out.clear();
    HostFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0)
        return errorFromErrno(errno, ERROR_READ_FAULT);
    struct stat st {};
    // fstat checks the descriptor actually opened, so a folder or device node opened under this
    // name is refused with ERROR_ACCESS_DENIED.
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return ERROR_ACCESS_DENIED;
    try {
        // The stat size only sizes the reservation; reading continues until read returns 0, so a
        // file that grew after fstat is still read in full.
        out.reserve(std::size_t(st.st_size));
        std::uint8_t buffer[65536];
        for (;;) {
            ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
            // An interrupted read is retried; any other read error empties out before returning.
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                out.clear();
                return ERROR_READ_FAULT;
            }
            if (n == 0)
                break;
            out.insert(out.end(), buffer, buffer + n);
        }
    } catch (const std::bad_alloc&) {
        out.clear();
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    return 0;
}

std::uint32_t HostIo::writeAtomically(const std::filesystem::path& target,
                                      std::span<const std::uint8_t> data) {
    return replaceAtomically(target, [&](int fd) -> std::uint32_t {
        // writeAll reports only success or failure, so errno is read immediately after it for the
        // error code.
        return writeAll(fd, data.data(), data.size()) ? 0
                                                      : errorFromErrno(errno, ERROR_WRITE_FAULT);
    });
}

std::uint32_t HostIo::copyAtomically(const std::filesystem::path& source,
                                     const std::filesystem::path& target) {
    // The source is opened and checked before any temporary file exists, so a bad source leaves
    // the target's folder untouched.
    HostFd in(::open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (in.get() < 0)
        return errorFromErrno(errno, ERROR_READ_FAULT);
    struct stat st {};
    if (::fstat(in.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return ERROR_ACCESS_DENIED;
    return replaceAtomically(target, [&](int out) -> std::uint32_t {
        std::uint8_t buffer[65536];
        for (;;) {
            ssize_t n = ::read(in.get(), buffer, sizeof buffer);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return ERROR_READ_FAULT;
            }
            // A read of 0 bytes is end of file and ends the copy with success.
            if (n == 0)
                return 0;
            if (!writeAll(out, buffer, std::size_t(n)))
                return errorFromErrno(errno, ERROR_WRITE_FAULT);
        }
    });
}

void HostIo::syncDirectory(const std::filesystem::path& folder) {
    syncFolder(folder);
}

// removeTemporaries: lstat keeps links from being followed. Only regular files with the temporary
// prefix are unlinked. Subfolders are descended only after closedir, so each level holds no open
// directory while recursing.
void HostIo::removeTemporaries(const std::filesystem::path& root) {
    DIR* dir = ::opendir(root.c_str());
    if (!dir)
        return;
    std::vector<std::filesystem::path> folders;
    while (dirent* entry = ::readdir(dir)) {
        std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        std::filesystem::path path = root / entry->d_name;
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode))
            folders.push_back(path);
        else if (S_ISREG(st.st_mode) && name.starts_with(kTemporaryPrefix))
            ::unlink(path.c_str());
    }
    ::closedir(dir);
    for (const auto& folder : folders)
        removeTemporaries(folder);
}

} // namespace device
