/*
 * Implements pocket's fs subcommands against the session's device. Each one converts the UTF-8
 * path argument to UTF-16, calls the device file system (or the Win32-style calls, for attributes
 * and deletion), then prints the result or stores it on the host. Invalid UTF-8 throws
 * CommandError with the usage exit code, and a failed file operation throws it with the failure
 * exit code and a readable reason. Success returns kExitOk.
 */
#include "tools/pocket/FsCommands.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "device/core/Text.h"
#include "device/files/FileSystem.h"
#include "platform/files.h"
#include "tools/pocket/HostFile.h"

namespace pocket {

namespace {

// Rejects a path that is not valid UTF-8 before any device call is made.
std::u16string devicePath(const std::string& path) {
    std::u16string out;
    if (!device::tryToUtf16(path, out))
        throw CommandError(kExitUsage, "device path is not valid UTF-8: " + path);
    return out;
}

// Names the common codes; any other code is printed as a number, so 87 gives "error 87".
std::string errorText(std::uint32_t code) {
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
        return "file not found";
    case ERROR_PATH_NOT_FOUND:
        return "path not found";
    case ERROR_ACCESS_DENIED:
        return "access denied";
    case ERROR_SHARING_VIOLATION:
        return "file in use";
    case ERROR_INVALID_NAME:
        return "invalid name";
    case ERROR_FILENAME_EXCED_RANGE:
        return "path too long";
    case ERROR_DIR_NOT_EMPTY:
        return "folder not empty";
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
        return "already exists";
    default:
        return "error " + std::to_string(code);
    }
}

[[noreturn]] void fail(const std::string& path, std::uint32_t code) {
    // The message reads "path: reason", for example "\Windows\x.dll: file not found".
    throw CommandError(kExitFailed, path + ": " + errorText(code));
}

} // namespace

int fsList(Session& session, const std::string& path) {
    std::vector<device::FileSystem::Entry> entries;
    // list returns 0 on success and an error code otherwise. Folders print as <DIR> in the same
    // 10-wide column that holds file sizes.
    if (auto code = session.device().files().list(devicePath(path), entries))
        fail(path, code);
    for (const auto& entry : entries) {
        std::string name = device::toUtf8(entry.name);
        if (entry.attributes & FILE_ATTRIBUTE_DIRECTORY)
            std::printf("%10s  %s\n", "<DIR>", name.c_str());
        else
            std::printf("%10llu  %s\n", static_cast<unsigned long long>(entry.size), name.c_str());
    }
    return kExitOk;
}

int fsCat(Session& session, const std::string& path) {
    std::vector<std::uint8_t> bytes;
    if (auto code = session.device().files().readFile(devicePath(path), bytes))
        fail(path, code);
    // Written with fwrite, so binary content reaches stdout byte for byte.
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    return kExitOk;
}

int fsAttrib(Session& session, const std::string& path) {
    DWORD attributes = GetFileAttributesW(devicePath(path).c_str());
    // Errors come from GetLastError. 0x20 prints as "0x00000020", followed by the names
    // attributeNames gives when it gives any.
    if (attributes == INVALID_FILE_ATTRIBUTES)
        fail(path, GetLastError());
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08x", attributes);
    std::string line = hex;
    if (auto names = device::FileSystem::attributeNames(attributes); !names.empty())
        line += " " + names;
    std::printf("%s\n", line.c_str());
    return kExitOk;
}

int fsRemove(Session& session, const std::string& path) {
    if (!DeleteFileW(devicePath(path).c_str()))
        fail(path, GetLastError());
    return kExitOk;
}

int fsPut(Session& session, const std::string& hostFile, const std::string& path) {
    // The device path is checked before the host file is read, and the read is capped at
    // kMaxPutFileBytes.
    auto dev = devicePath(path);
    const std::string content = readHostFile(hostFile, kMaxPutFileBytes, "a device file");
    const std::vector<std::uint8_t> bytes(content.begin(), content.end());
    if (auto code = session.device().files().writeFile(dev, bytes))
        fail(path, code);
    return kExitOk;
}

int fsGet(Session& session, const std::string& path, const std::string& hostFile) {
    std::vector<std::uint8_t> bytes;
    if (auto code = session.device().files().readFile(devicePath(path), bytes))
        fail(path, code);
    // The device file is read completely before the host file is written.
    writeHostFile(hostFile, bytes);
    return kExitOk;
}

} // namespace pocket
