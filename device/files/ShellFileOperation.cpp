/*
 * Carries out shell-style delete, rename, copy and move over device paths through the FileSystem
 * held in m_files. run dispatches on func. Sources are first expanded, where a wildcard in the
 * last name becomes the matching entries of its folder. Delete expands every source before
 * removing anything, and copy and move build every source–target pair before any item is copied or
 * moved. Folders are handled recursively by listing their entries. m_flags selects FOF_ options;
 * m_aborted is set when an existing target stops the operation because FOF_NOCONFIRMATION is
 * absent.
 */
#include "device/files/ShellFileOperation.h"

#include "device/files/DevicePath.h"
#include "device/files/FileSystem.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/shell.h"

namespace device {

namespace {

// No list of real paths comes near this; past it the argument lacks its final NUL.
constexpr std::size_t kMaxListLength = 64 * 1024;

// The entry name of folder, held to the length of any path.
std::uint32_t childOf(const DevicePath& folder, const std::u16string& name, DevicePath& out) {
    // out is assigned even when the joined path is too long, but the caller returns the error
    // before using it.
    out = folder.child(name);
    return out.text().size() > DevicePath::kMaxLength ? ERROR_FILENAME_EXCED_RANGE : 0;
}

// A path with wildcards in its last name stands for no file of its own.
bool hasPattern(const DevicePath& path) {
    // The root has no last name, so it is checked first and never counts as a pattern.
    return !path.isRoot() && DevicePath::hasWildcards(path.leaf());
}

} // namespace

// splitList: Splits a list of NUL-ended names closed by an empty name: "a\0bc\0\0" gives {"a",
// "bc"}, and "\0" gives an empty list. A null list is empty and valid. i runs over the whole list,
// so kMaxListLength caps the total length, not each name.
bool ShellFileOperation::splitList(const char16_t* list, std::vector<std::u16string>& out) {
    out.clear();
    if (!list)
        return true;
    std::size_t i = 0;
    while (list[i]) {
        std::size_t start = i;
        while (list[i]) {
            if (++i > kMaxListLength)
                return false;
        }
        out.emplace_back(list + start, i - start);
        // Steps past the entry's NUL; the outer loop then stops on the closing NUL.
        ++i;
    }
    return true;
}

bool ShellFileOperation::exists(const DevicePath& path) const {
    std::uint32_t attributes;
    // Any failure of attributes counts as absent, not only a missing file.
    return m_files.attributes(path, attributes) == 0;
}

bool ShellFileOperation::isFolder(const DevicePath& path) const {
    std::uint32_t attributes;
    return m_files.attributes(path, attributes) == 0 && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::uint32_t ShellFileOperation::expand(const std::u16string& source,
                                         std::vector<Item>& out) const {
    DevicePath parsed;
    if (auto error = DevicePath::parse(source, parsed, true))
        return error;
    // A path without a pattern is added even if nothing exists there; the operation itself reports
    // that later.
    if (!hasPattern(parsed)) {
        out.push_back({parsed, false});
        return 0;
    }
    std::vector<FileSystem::Entry> entries;
    if (auto error = m_files.find(parsed, entries))
        return error;
    // Entry names from find are relative to the pattern's parent folder.
    DevicePath folder = parsed.parent();
    std::size_t before = out.size();
    for (const auto& entry : entries) {
        // FOF_FILESONLY keeps folders out of what a pattern matches.
        if ((m_flags & FOF_FILESONLY) && (entry.attributes & FILE_ATTRIBUTE_DIRECTORY))
            continue;
        Item item{{}, true};
        if (auto error = childOf(folder, entry.name, item.path))
            return error;
        out.push_back(std::move(item));
    }
    // A pattern that matched nothing, or only folders under FOF_FILESONLY, is
    // ERROR_FILE_NOT_FOUND.
    return out.size() == before ? ERROR_FILE_NOT_FOUND : 0;
}

std::uint32_t ShellFileOperation::run(std::uint32_t func, const std::vector<std::u16string>& from,
                                      const std::vector<std::u16string>& to) {
    if (from.empty())
        return ERROR_INVALID_PARAMETER;
    switch (func) {
    case FO_DELETE: {
        std::vector<Item> items;
        // Every source is expanded before the first deletion, so a bad name anywhere fails the
        // call with nothing deleted.
        for (const auto& source : from)
            if (auto error = expand(source, items))
                return error;
        for (const auto& item : items)
            if (auto error = deleteItem(item.path))
                return error;
        return 0;
    }
    case FO_RENAME: {
        // Rename takes exactly one source and one target, both parsed without wildcards, and is a
        // single moveFile.
        if (from.size() != 1 || to.size() != 1)
            return ERROR_INVALID_PARAMETER;
        DevicePath source, target;
        if (auto error = DevicePath::parse(from[0], source))
            return error;
        if (auto error = DevicePath::parse(to[0], target))
            return error;
        return m_files.moveFile(source, target);
    }
    case FO_COPY:
    case FO_MOVE:
        return transfer(func, from, to);
    default:
        return ERROR_INVALID_PARAMETER;
    }
}

std::uint32_t ShellFileOperation::transfer(std::uint32_t func,
                                           const std::vector<std::u16string>& from,
                                           const std::vector<std::u16string>& to) {
    bool multiple = m_flags & FOF_MULTIDESTFILES;
    // With FOF_MULTIDESTFILES, three sources need three destinations; otherwise there must be
    // exactly one.
    if (to.empty() || (multiple ? to.size() != from.size() : to.size() != 1))
        return ERROR_INVALID_PARAMETER;
    std::vector<std::pair<DevicePath, DevicePath>> pairs;
    for (std::size_t i = 0; i < from.size(); ++i) {
        std::vector<Item> items;
        if (auto error = expand(from[i], items))
            return error;
        DevicePath destination;
        if (auto error = DevicePath::parse(multiple ? to[i] : to[0], destination))
            return error;
        // The destination names the target itself, unless it is a folder, or several sources
        // go to it: then each source goes into it under its own name (the root as itself).
        bool intoFolder = isFolder(destination) || (!multiple && from.size() > 1) ||
                          items.size() > 1 || items.front().fromPattern;
        // items is never empty here, because expand either adds an item or returns an error. A
        // destination that must receive several items but is not a folder is created first; if
        // that fails, the call ends.
        if (intoFolder && !isFolder(destination)) {
            if (auto error = m_files.createDirectory(destination))
                return error;
        }
        for (const auto& item : items) {
            DevicePath target = destination;
            // The root has no leaf of its own, so it lands as the destination folder itself.
            if (intoFolder && !item.path.isRoot()) {
                if (auto error = childOf(destination, item.path.leaf(), target))
                    return error;
            }
            pairs.emplace_back(item.path, std::move(target));
        }
    }
    // Pairs run in order and the first failure stops the rest; pairs already done stay done.
    for (const auto& [source, target] : pairs) {
        auto error = func == FO_COPY ? copyItem(source, target) : moveItem(source, target);
        if (error)
            return error;
    }
    return 0;
}

// deleteItem: Works depth first: a folder's contents go before the folder, so removeDirectory
// always meets an emptied folder.
std::uint32_t ShellFileOperation::deleteItem(const DevicePath& path) {
    if (!isFolder(path))
        return m_files.deleteFile(path);
    std::vector<FileSystem::Entry> entries;
    if (auto error = m_files.list(path, entries))
        return error;
    for (const auto& entry : entries) {
        DevicePath child;
        if (auto error = childOf(path, entry.name, child))
            return error;
        if (auto error = deleteItem(child))
            return error;
    }
    return m_files.removeDirectory(path);
}

std::uint32_t ShellFileOperation::copyItem(const DevicePath& from, const DevicePath& to) {
    if (!isFolder(from)) {
        // An existing file target without FOF_NOCONFIRMATION ends the whole operation and sets
        // m_aborted. A folder target is left to copyFile.
        if (exists(to) && !isFolder(to) && !(m_flags & FOF_NOCONFIRMATION)) {
            m_aborted = true;
            return ERROR_FILE_EXISTS;
        }
        return m_files.copyFile(from, to, false);
    }
    if (to.isWithin(from))
        return ERROR_ACCESS_DENIED; // a folder copied into itself would never end
    std::vector<FileSystem::Entry> entries;
    if (auto error = m_files.list(from, entries))
        return error;
    // Into an existing folder the entries are merged; otherwise the folder is created first.
    if (!isFolder(to)) {
        if (auto error = m_files.createDirectory(to))
            return error;
    }
    for (const auto& entry : entries) {
        DevicePath source, target;
        if (auto error = childOf(from, entry.name, source))
            return error;
        if (auto error = childOf(to, entry.name, target))
            return error;
        if (auto error = copyItem(source, target))
            return error;
    }
    return 0;
}

std::uint32_t ShellFileOperation::moveItem(const DevicePath& from, const DevicePath& to) {
    // A target that does not exist, or any folder source, goes to a single moveFile, so folders
    // move in one step rather than entry by entry.
    if (!exists(to) || isFolder(from))
        return m_files.moveFile(from, to);
    // A file is never moved onto an existing folder.
    if (isFolder(to))
        return ERROR_ACCESS_DENIED;
    if (!(m_flags & FOF_NOCONFIRMATION)) {
        m_aborted = true;
        return ERROR_FILE_EXISTS;
    }
    // Replacing a file: the copy lands atomically; should the source then refuse to go (in
    // use, in ROM), both files are intact and the failure is reported.
    if (auto error = m_files.copyFile(from, to, false))
        return error;
    return m_files.deleteFile(from);
}

} // namespace device
