// The Win32 file calls, on the booted device's file system.

#include <algorithm>
#include <exception>
#include <new>

#include "device/core/Text.h"
#include "device/files/DevicePath.h"
#include "device/files/FileSystem.h"
#include "device/kernel/Kernel.h"
#include "device/kernel/ThreadStop.h"
#include "device/system/Device.h"
#include "platform/errors.h"
#include "platform/files.h"

namespace {

using device::FileSystem;

// Runs call on the device's file system and turns its result into the last error. A missing
// device, a null path or an exception (memory) never reaches the program as anything else.
template <class Call> DWORD run(Call call) {
    device::stopPoint();
    DWORD error;
    try {
        device::Device* dev = device::Device::current();
        // Without a current device every call fails with ERROR_NOT_SUPPORTED and call never runs,
        // so its argument checks are skipped as well.
        error = dev ? call(dev->files()) : ERROR_NOT_SUPPORTED;
    } catch (const std::bad_alloc&) {
        // bad_alloc derives from std::exception, so it must be caught first. In the other order a
        // memory failure would surface as ERROR_INVALID_FUNCTION.
        error = ERROR_NOT_ENOUGH_MEMORY;
    } catch (const std::exception&) {
        error = ERROR_INVALID_FUNCTION;
    }
    // This also runs on success, setting 0, so a caller never sees a stale error left by an
    // earlier call.
    SetLastError(error);
    return error;
}

// Reads at most one unit more than a path may hold, so an unterminated or overlong argument
// is refused as too long instead of being read without end.
std::u16string_view pathOf(LPCWSTR text) {
    return device::viewUpToNul(text, device::DevicePath::kMaxLength + 1);
}

BOOL result(DWORD error) {
    return error ? FALSE : TRUE;
}

// The entry carries one time, written to all three FILETIME fields as low DWORD then high DWORD.
// The name is cut to MAX_PATH - 1 units so cFileName always ends in a NUL: a 300-unit name keeps
// 259 units and a NUL at index 259.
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

// Returns the attributes rather than a BOOL. On any failure attributes stays
// INVALID_FILE_ATTRIBUTES and the reason is in the last error.
DWORD GetFileAttributesW(LPCWSTR lpFileName) {
    DWORD attributes = INVALID_FILE_ATTRIBUTES;
    run([&](FileSystem& fs) -> DWORD {
        if (!lpFileName)
            return ERROR_INVALID_PARAMETER;
        return fs.attributes(pathOf(lpFileName), attributes);
    });
    return attributes;
}

BOOL SetFileAttributesW(LPCWSTR lpFileName, DWORD dwFileAttributes) {
    return result(run([&](FileSystem& fs) -> DWORD {
        if (!lpFileName)
            return ERROR_INVALID_PARAMETER;
        return fs.setAttributes(pathOf(lpFileName), dwFileAttributes);
    }));
}

// Both names are checked for null before either is parsed; bFailIfExists is passed on as a bool,
// so any nonzero BOOL counts as true.
BOOL CopyFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, BOOL bFailIfExists) {
    return result(run([&](FileSystem& fs) -> DWORD {
        if (!lpExistingFileName || !lpNewFileName)
            return ERROR_INVALID_PARAMETER;
        return fs.copyFile(pathOf(lpExistingFileName), pathOf(lpNewFileName), bFailIfExists);
    }));
}

BOOL DeleteFileW(LPCWSTR lpFileName) {
    return result(run([&](FileSystem& fs) -> DWORD {
        if (!lpFileName)
            return ERROR_INVALID_PARAMETER;
        return fs.deleteFile(pathOf(lpFileName));
    }));
}

BOOL MoveFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName) {
    return result(run([&](FileSystem& fs) -> DWORD {
        if (!lpExistingFileName || !lpNewFileName)
            return ERROR_INVALID_PARAMETER;
        return fs.moveFile(pathOf(lpExistingFileName), pathOf(lpNewFileName));
    }));
}

BOOL CreateDirectoryW(LPCWSTR lpPathName, LPSECURITY_ATTRIBUTES) {
    return result(run([&](FileSystem& fs) -> DWORD {
        if (!lpPathName)
            return ERROR_INVALID_PARAMETER;
        return fs.createDirectory(pathOf(lpPathName));
    }));
}

BOOL RemoveDirectoryW(LPCWSTR lpPathName) {
    return result(run([&](FileSystem& fs) -> DWORD {
        if (!lpPathName)
            return ERROR_INVALID_PARAMETER;
        return fs.removeDirectory(pathOf(lpPathName));
    }));
}

// handle's numeric value becomes the HANDLE. Any error from run yields INVALID_HANDLE_VALUE, and
// lpFindFileData is written only after findFirst succeeds.
HANDLE FindFirstFileW(LPCWSTR lpFileName, LPWIN32_FIND_DATAW lpFindFileData) {
    std::uint32_t handle = 0;
    DWORD error = run([&](FileSystem& fs) -> DWORD {
        if (!lpFileName || !lpFindFileData)
            return ERROR_INVALID_PARAMETER;
        FileSystem::Entry first;
        // The calling process's id goes to findFirst as the owner of the search handle.
        if (DWORD e =
                fs.findFirst(pathOf(lpFileName), first, handle, device::Kernel::currentProcessId()))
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
        // The HANDLE's numeric value is the search handle that findFirst returned.
        if (DWORD e = fs.findNext(hFindFile.value, next))
            return e;
        fill(next, *lpFindFileData);
        return 0;
    }));
}

BOOL FindClose(HANDLE hFindFile) {
    // The lambda has no pointer to check; a missing device still fails through run.
    return result(run([&](FileSystem& fs) -> DWORD { return fs.findClose(hFindFile.value); }));
}

HANDLE CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                   LPSECURITY_ATTRIBUTES, DWORD dwCreationDisposition, DWORD, HANDLE) {
    std::uint32_t handle = 0;
    bool existed = false;
    // The process id is passed as owner, as in FindFirstFileW.
    DWORD error = run([&](FileSystem& fs) -> DWORD {
        if (!lpFileName)
            return ERROR_INVALID_PARAMETER;
        return fs.createFile(pathOf(lpFileName), dwDesiredAccess, dwShareMode,
                             dwCreationDisposition, handle, existed,
                             device::Kernel::currentProcessId());
    });
    if (error)
        return INVALID_HANDLE_VALUE;
    // Success still tells the caller whether an existing file was opened or replaced.
    if (existed && (dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == OPEN_ALWAYS))
        SetLastError(ERROR_ALREADY_EXISTS);
    // run has already set the last error to 0, so after success it is either 0 or
    // ERROR_ALREADY_EXISTS.
    return HANDLE(handle);
}

BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead,
              LPDWORD lpNumberOfBytesRead, LPVOID) {
    // done is copied to the caller's count even on failure. It then holds whatever fs.read left in
    // it, or 0 when the device is missing or the arguments are refused.
    DWORD done = 0;
    DWORD error = run([&](FileSystem& fs) -> DWORD {
        // A null buffer is accepted only for a zero-byte read; the same rule applies in WriteFile.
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
    // As in ReadFile, done reaches the caller's count whether or not the write failed.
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
    // lpFileSizeHigh is left untouched on failure. A real size whose low half is 0xFFFFFFFF also
    // returns INVALID_FILE_SIZE; the last error, 0 after success, tells the two apart.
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
    // With a high half of -1 and a low half of 0xFFFFFFF0, distance is -16; without a high half,
    // -16 sign-extends to the same -16. The 32-bit limit stops one short of 0xFFFFFFFF, the value
    // of INVALID_SET_FILE_POINTER.
    std::uint64_t limit = lpDistanceToMoveHigh ? UINT64_MAX : 0xFFFFFFFEull;
    std::uint64_t position = 0;
    DWORD error = run([&](FileSystem& fs) -> DWORD {
        return fs.seek(hFile.value, distance, dwMoveMethod, position, limit);
    });
    if (error)
        return INVALID_SET_FILE_POINTER;
    // The high half is written back only on success, and only when the caller supplied one.
    if (lpDistanceToMoveHigh)
        *lpDistanceToMoveHigh = LONG(position >> 32);
    return DWORD(position);
}
