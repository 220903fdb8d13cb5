/*
 * Reads host files up to a byte limit set by the caller, and writes them by way of a temporary
 * file in the target's folder. readHostFile first checks the open descriptor with fstat, so a
 * folder or an oversized regular file fails before any read. It then reads in 64 KiB chunks and
 * checks the running total, which also bounds pipes and devices. writeHostFile creates the
 * temporary with mkstemp, then fills, syncs and closes it, renames it over the target and syncs
 * the folder. Any failure after the temporary exists unlinks it and throws CommandError with usage
 * status.
 */
#include "tools/pocket/HostFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "device/core/HostFd.h"
#include "tools/pocket/Session.h"

namespace pocket {

namespace {

// Shows whole mebibytes, rounding down: 64u << 20 shows as "64 MiB", but a limit of 1.5 MiB would
// show as "1 MiB".
std::string megabytes(std::size_t bytes) {
    return std::to_string(bytes >> 20) + " MiB";
}

} // namespace

std::string readHostFile(const std::string& path, std::size_t limit, const std::string& what) {
    device::HostFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        throw CommandError(kExitUsage, "cannot read " + path + ": " + std::strerror(errno));
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        throw CommandError(kExitUsage, "cannot read " + path + ": " + std::strerror(errno));
    if (S_ISDIR(st.st_mode))
        throw CommandError(kExitUsage, path + " is a folder, not " + what);
    // st_size is trusted only for regular files; for a pipe or device it does not give the length,
    // so there the read loop applies the limit.
    if (S_ISREG(st.st_mode) && std::size_t(st.st_size) > limit)
        throw CommandError(kExitUsage, path + " is larger than " + megabytes(limit) +
                                           ", the most taken for " + what);
    std::string bytes;
    // One byte more than the limit tells a stream (a pipe, a device) that goes on too long.
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        // A read interrupted by a signal is retried rather than reported.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw CommandError(kExitUsage, "cannot read " + path + ": " + std::strerror(errno));
        if (n == 0)
            return bytes;
        bytes.append(buffer, std::size_t(n));
        // Checked after each append, so a stream is refused once its total passes the limit,
        // holding at most one chunk beyond it.
        if (bytes.size() > limit)
            throw CommandError(kExitUsage, path + " is larger than " + megabytes(limit) +
                                               ", the most taken for " + what);
    }
}

void writeHostFile(const std::string& path, std::span<const std::uint8_t> bytes) {
    const std::filesystem::path target(path);
    // A bare file name has an empty parent path; "." keeps both the temporary and the folder sync
    // in the current folder.
    const std::filesystem::path folder =
        target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path();
    // mkstemp opens with O_CREAT | O_EXCL under a name of its own choosing: nothing planted
    // beside the target is opened.
    std::string temp = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    device::HostFd fd(::mkstemp(temp.data()));
    if (fd.get() < 0)
        throw CommandError(kExitUsage, "cannot write " + path + ": " + std::strerror(errno));
    // The error number is taken as an argument because it must be captured before unlink, which
    // may itself change errno.
    auto fail = [&](int error) {
        ::unlink(temp.c_str());
        throw CommandError(kExitUsage, "cannot write " + path + ": " + std::strerror(error));
    };
    // Sets 0644 so the result is readable like an ordinary file; mkstemp creates the file readable
    // by its owner only.
    if (::fchmod(fd.get(), 0644) != 0)
        fail(errno);
    if (!device::writeAll(fd.get(), bytes.data(), bytes.size()))
        fail(errno);
    if (::fsync(fd.get()) != 0)
        fail(errno);
    // The close result is checked because some write errors are reported only when the file is
    // closed.
    if (!fd.close())
        fail(errno);
    // rename replaces a link at the target itself, never what it points to.
    if (::rename(temp.c_str(), path.c_str()) != 0)
        fail(errno);
    // Syncing the folder makes the rename itself durable, not just the file's content.
    device::syncFolder(folder);
}

} // namespace pocket
