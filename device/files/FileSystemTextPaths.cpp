// The file system's calls with paths in text: each parses its path once and hands the parsed
// path on; a path that does not parse fails with the parse error.

#include "device/files/DevicePath.h"
#include "device/files/FileSystem.h"
#include "platform/files.h"

namespace device {

namespace {

// Parses text once and calls call with the result only when parsing returns zero. A nonzero parse
// result is returned unchanged, so call never sees a path that failed to parse. allowWildcards
// goes straight to the parser, and only the pattern searches below set it.
template <class Call>
std::uint32_t withPath(std::u16string_view text, Call call, bool allowWildcards = false) {
    DevicePath path;
    if (auto error = DevicePath::parse(text, path, allowWildcards))
        return error;
    return call(path);
}

// The source text is parsed before the target text. When both are bad, the source's error is the
// one returned; call runs only when both parse.
template <class Call>
std::uint32_t withPaths(std::u16string_view fromText, std::u16string_view toText, Call call) {
    DevicePath from, to;
    if (auto error = DevicePath::parse(fromText, from))
        return error;
    if (auto error = DevicePath::parse(toText, to))
        return error;
    return call(from, to);
}

} // namespace

std::uint32_t FileSystem::list(std::u16string_view text, std::vector<Entry>& out) const {
    // out is emptied before parsing, so a text that does not parse leaves it empty rather than
    // holding an earlier listing.
    out.clear();
    return withPath(text, [&](const DevicePath& path) { return list(path, out); });
}

std::uint32_t FileSystem::attributes(std::u16string_view text, std::uint32_t& out) const {
    // out starts as INVALID_FILE_ATTRIBUTES, so a parse failure leaves the value Win32 callers
    // read as failure.
    out = INVALID_FILE_ATTRIBUTES;
    return withPath(text, [&](const DevicePath& path) { return attributes(path, out); });
}

std::uint32_t FileSystem::remove(std::u16string_view text) {
    return withPath(text, [&](const DevicePath& path) { return remove(path); });
}

std::uint32_t FileSystem::readFile(std::u16string_view text, std::vector<std::uint8_t>& out) const {
    out.clear();
    return withPath(text, [&](const DevicePath& path) { return readFile(path, out); });
}

std::uint32_t FileSystem::writeFile(std::u16string_view text,
                                    const std::vector<std::uint8_t>& data) {
    return withPath(text, [&](const DevicePath& path) { return writeFile(path, data); });
}

void FileSystem::addInUse(std::u16string_view text) {
    // The path form of addInUse returns nothing, so the lambda returns 0u to fit withPath's result
    // type. A text that does not parse never reaches the path form.
    withPath(text, [&](const DevicePath& path) {
        addInUse(path);
        return 0u;
    });
}

// Follows addInUse: the lambda's 0u only satisfies withPath, and a parse error means
// releaseInUse(path) is not called.
void FileSystem::releaseInUse(std::u16string_view text) {
    withPath(text, [&](const DevicePath& path) {
        releaseInUse(path);
        return 0u;
    });
}

std::uint32_t FileSystem::setAttributes(std::u16string_view text, std::uint32_t attributes) {
    return withPath(text, [&](const DevicePath& path) { return setAttributes(path, attributes); });
}

std::uint32_t FileSystem::copyFile(std::u16string_view from, std::u16string_view to,
                                   bool failIfExists) {
    return withPaths(from, to, [&](const DevicePath& source, const DevicePath& target) {
        return copyFile(source, target, failIfExists);
    });
}

std::uint32_t FileSystem::deleteFile(std::u16string_view text) {
    return withPath(text, [&](const DevicePath& path) { return deleteFile(path); });
}

std::uint32_t FileSystem::moveFile(std::u16string_view from, std::u16string_view to) {
    return withPaths(from, to, [&](const DevicePath& source, const DevicePath& target) {
        return moveFile(source, target);
    });
}

std::uint32_t FileSystem::createDirectory(std::u16string_view text) {
    return withPath(text, [&](const DevicePath& path) { return createDirectory(path); });
}

std::uint32_t FileSystem::removeDirectory(std::u16string_view text) {
    return withPath(text, [&](const DevicePath& path) { return removeDirectory(path); });
}

std::uint32_t FileSystem::find(std::u16string_view pattern, std::vector<Entry>& out) const {
    out.clear();
    // The trailing true lets the last name hold wildcards; find and findFirst are the only calls
    // in this set that pass it.
    return withPath(
        pattern, [&](const DevicePath& path) { return find(path, out); }, true);
}

std::uint32_t FileSystem::findFirst(std::u16string_view pattern, Entry& first,
                                    std::uint32_t& handle, std::uint32_t owner) {
    // handle is zeroed before parsing, so any failure, including a parse error, reports no handle.
    handle = 0;
    return withPath(
        pattern, [&](const DevicePath& path) { return findFirst(path, first, handle, owner); },
        true);
}

std::uint32_t FileSystem::createFile(std::u16string_view text, std::uint32_t access,
                                     std::uint32_t share, std::uint32_t disposition,
                                     std::uint32_t& handle, bool& existed, std::uint32_t owner) {
    // Both outputs are reset first. checkDisposition runs before the text is parsed, so a refused
    // access and disposition pair is reported even when the path would not parse.
    handle = 0;
    existed = false;
    if (auto error = checkDisposition(access, disposition))
        return error;
    return withPath(text, [&](const DevicePath& path) {
        return createFile(path, access, share, disposition, handle, existed, owner);
    });
}

} // namespace device
