// The Win32 file calls, on the booted device's file system.

#include <algorithm>

#include "device/core/Text.h"
#include "device/files/DevicePath.h"
#include "device/files/FileSystem.h"
#include "device/kernel/ApiEntry.h"
#include "device/kernel/Kernel.h"
#include "platform/errors.h"
#include "platform/files.h"

namespace {

using device::DevicePath;
using device::FileSystem;

// Runs call on the device's file system behind the entry guard and turns its result into the
// last error, success included.
template <class Call> DWORD run(Call call) {
    DWORD error =
        device::apiError([&](const device::DeviceParts& parts) { return call(*parts.files); });
    SetLastError(error);
    return error;
}

// A program's path, parsed here once: reads at most one unit more than a path may hold, so an
// unterminated or overlong argument is refused as too long instead of being read without end.
// Returns 0 or the error of a null or unusable path.
DWORD parsePath(LPCWSTR text, DevicePath& out, bool allowWildcards = false) {
    if (!text)
        return ERROR_INVALID_PARAMETER;
    return device::DevicePath::parse(device::viewUpToNul(text, device::DevicePath::kMaxLength + 1),
                                     out, allowWildcards);
}

// Runs call(path) on the file system with the program's path parsed.
template <class Call> DWORD runOnPath(LPCWSTR text, Call call) {
    return run([&](FileSystem& fs) -> DWORD {
        DevicePath path;
        if (DWORD error = parsePath(text, path))
            return error;
        return call(fs, path);
    });
}

// The same with two paths, the source parsed first.
template <class Call> DWORD runOnPaths(LPCWSTR fromText, LPCWSTR toText, Call call) {
    return run([&](FileSystem& fs) -> DWORD {
        if (!fromText || !toText)
            return ERROR_INVALID_PARAMETER;
        DevicePath from, to;
        if (DWORD error = parsePath(fromText, from))
            return error;
        if (DWORD error = parsePath(toText, to))
            return error;
        return call(fs, from, to);
    });
}

BOOL result(DWORD error) {
    return error ? FALSE : TRUE;
}

void fill(const FileSystem::Entry& entry, WIN32_FIND_DATAW& data) {
    data = {};
    data.dwFileAttributes = entry.attributes;
    FILETIME time{DWORD(entry.lastWriteTime), DWORD(entry.lastWriteTime >> 32)};
    data.ftCreationTime = time;
    data.ftLastAccessTime = time;
    data.ftLastWriteTime = time;
    data.nFileSizeHigh = DWORD(entry.size >> 32);
    data.nFileSizeLow = DWORD(entry.size);
    std::size_t n = std::min<std::size_t>(entry.name.size(), MAX_PATH - 1);
    std::copy_n(entry.name.data(), n, data.cFileName);
    data.cFileName[n] = 0;
}

} // namespace

DWORD GetFileAttributesW(LPCWSTR lpFileName) {
    DWORD attributes = INVALID_FILE_ATTRIBUTES;
    runOnPath(lpFileName, [&](FileSystem& fs, const DevicePath& path) {
        return fs.attributes(path, attributes);
    });
    return attributes;
}

BOOL SetFileAttributesW(LPCWSTR lpFileName, DWORD dwFileAttributes) {
    return result(runOnPath(lpFileName, [&](FileSystem& fs, const DevicePath& path) {
        return fs.setAttributes(path, dwFileAttributes);
    }));
}

BOOL CopyFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, BOOL bFailIfExists) {
    return result(runOnPaths(lpExistingFileName, lpNewFileName,
                             [&](FileSystem& fs, const DevicePath& from, const DevicePath& to) {
                                 return fs.copyFile(from, to, bFailIfExists);
                             }));
}

BOOL DeleteFileW(LPCWSTR lpFileName) {
    return result(runOnPath(
        lpFileName, [&](FileSystem& fs, const DevicePath& path) { return fs.deleteFile(path); }));
}

BOOL MoveFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName) {
    return result(runOnPaths(lpExistingFileName, lpNewFileName,
                             [&](FileSystem& fs, const DevicePath& from, const DevicePath& to) {
                                 return fs.moveFile(from, to);
                             }));
}

BOOL CreateDirectoryW(LPCWSTR lpPathName, LPSECURITY_ATTRIBUTES) {
    return result(runOnPath(lpPathName, [&](FileSystem& fs, const DevicePath& path) {
        return fs.createDirectory(path);
    }));
}

BOOL RemoveDirectoryW(LPCWSTR lpPathName) {
    return result(runOnPath(lpPathName, [&](FileSystem& fs, const DevicePath& path) {
        return fs.removeDirectory(path);
    }));
}

HANDLE FindFirstFileW(LPCWSTR lpFileName, LPWIN32_FIND_DATAW lpFindFileData) {
    std::uint32_t handle = 0;
    DWORD error = run([&](FileSystem& fs) -> DWORD {
        if (!lpFindFileData)
            return ERROR_INVALID_PARAMETER;
        DevicePath pattern;
        if (DWORD e = parsePath(lpFileName, pattern, true))
            return e;
        FileSystem::Entry first;
        if (DWORD e = fs.findFirst(pattern, first, handle, device::Kernel::currentProcessId()))
            return e;
        fill(first, *lpFindFileData);
        return 0;
    });
    return error ? INVALID_HANDLE_VALUE : HANDLE(handle);
}

BOOL FindNextFileW(HANDLE hFindFile, LPWIN32_FIND_DATAW lpFindFileData) {
    return result(run([&](FileSystem& fs) -> DWORD {
        if (!lpFindFileData)
            return ERROR_INVALID_PARAMETER;
        FileSystem::Entry next;
        if (DWORD e = fs.findNext(hFindFile.value, next))
            return e;
        fill(next, *lpFindFileData);
        return 0;
    }));
}

BOOL FindClose(HANDLE hFindFile) {
    return result(run([&](FileSystem& fs) -> DWORD { return fs.findClose(hFindFile.value); }));
}

HANDLE CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                   LPSECURITY_ATTRIBUTES, DWORD dwCreationDisposition, DWORD, HANDLE) {
    std::uint32_t handle = 0;
    bool existed = false;
    DWORD error = run([&](FileSystem& fs) -> DWORD {
        if (!lpFileName)
            return ERROR_INVALID_PARAMETER;
        if (DWORD e = FileSystem::checkDisposition(dwDesiredAccess, dwCreationDisposition))
            return e;
        DevicePath path;
        if (DWORD e = parsePath(lpFileName, path))
            return e;
        return fs.createFile(path, dwDesiredAccess, dwShareMode, dwCreationDisposition, handle,
                             existed, device::Kernel::currentProcessId());
    });
    if (error)
        return INVALID_HANDLE_VALUE;
    // Success still tells the caller whether an existing file was opened or replaced.
    if (existed && (dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == OPEN_ALWAYS))
        SetLastError(ERROR_ALREADY_EXISTS);
    return HANDLE(handle);
}

BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead,
              LPDWORD lpNumberOfBytesRead, LPVOID) {
    DWORD done = 0;
    DWORD error = run([&](FileSystem& fs) -> DWORD {
        if (!lpBuffer && nNumberOfBytesToRead)
            return ERROR_INVALID_PARAMETER;
        return fs.read(hFile.value, lpBuffer, nNumberOfBytesToRead, done);
    });
    if (lpNumberOfBytesRead)
        *lpNumberOfBytesRead = done;
    return result(error);
}

BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
               LPDWORD lpNumberOfBytesWritten, LPVOID) {
    DWORD done = 0;
    DWORD error = run([&](FileSystem& fs) -> DWORD {
        if (!lpBuffer && nNumberOfBytesToWrite)
            return ERROR_INVALID_PARAMETER;
        return fs.write(hFile.value, lpBuffer, nNumberOfBytesToWrite, done);
    });
    if (lpNumberOfBytesWritten)
        *lpNumberOfBytesWritten = done;
    return result(error);
}

DWORD GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh) {
    std::uint64_t size = 0;
    DWORD error = run([&](FileSystem& fs) -> DWORD { return fs.fileSize(hFile.value, size); });
    if (error)
        return INVALID_FILE_SIZE;
    if (lpFileSizeHigh)
        *lpFileSizeHigh = DWORD(size >> 32);
    return DWORD(size);
}

DWORD SetFilePointer(HANDLE hFile, LONG lDistanceToMove, LONG* lpDistanceToMoveHigh,
                     DWORD dwMoveMethod) {
    // Without the high half the distance is a signed 32-bit value and the position must stay
    // below 4 GiB, where the low half alone can report it.
    std::int64_t distance =
        lpDistanceToMoveHigh
            ? std::int64_t((std::uint64_t(std::uint32_t(*lpDistanceToMoveHigh)) << 32) |
                           std::uint32_t(lDistanceToMove))
            : std::int64_t(lDistanceToMove);
    std::uint64_t limit = lpDistanceToMoveHigh ? UINT64_MAX : 0xFFFFFFFEull;
    std::uint64_t position = 0;
    DWORD error = run([&](FileSystem& fs) -> DWORD {
        return fs.seek(hFile.value, distance, dwMoveMethod, position, limit);
    });
    if (error)
        return INVALID_SET_FILE_POINTER;
    if (lpDistanceToMoveHigh)
        *lpDistanceToMoveHigh = LONG(position >> 32);
    return DWORD(position);
}
