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

std::u16string childOf(const std::u16string& folder, const std::u16string& name) {
    return folder.ends_with(u'\\') ? folder + name : folder + u'\\' + name;
}

std::u16string leafOf(const std::u16string& path) {
    DevicePath parsed;
    if (DevicePath::parse(path, parsed, true) || parsed.isRoot())
        return {};
    return parsed.leaf();
}

} // namespace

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
        ++i;
    }
    return true;
}

bool ShellFileOperation::exists(const std::u16string& path) const {
    std::uint32_t attributes;
    return m_files.attributes(path, attributes) == 0;
}

bool ShellFileOperation::isFolder(const std::u16string& path) const {
    std::uint32_t attributes;
    return m_files.attributes(path, attributes) == 0 && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::uint32_t ShellFileOperation::expand(const std::u16string& source,
                                         std::vector<Item>& out) const {
    DevicePath parsed;
    if (auto error = DevicePath::parse(source, parsed, true))
        return error;
    if (parsed.isRoot() || !DevicePath::hasWildcards(parsed.leaf())) {
        out.push_back({source, false});
        return 0;
    }
    std::vector<FileSystem::Entry> entries;
    if (auto error = m_files.find(source, entries))
        return error;
    std::u16string folder = parsed.parent().text();
    std::size_t before = out.size();
    for (const auto& entry : entries) {
        // FOF_FILESONLY keeps folders out of what a pattern matches.
        if ((m_flags & FOF_FILESONLY) && (entry.attributes & FILE_ATTRIBUTE_DIRECTORY))
            continue;
        out.push_back({childOf(folder, entry.name), true});
    }
    return out.size() == before ? ERROR_FILE_NOT_FOUND : 0;
}

std::uint32_t ShellFileOperation::run(std::uint32_t func, const std::vector<std::u16string>& from,
                                      const std::vector<std::u16string>& to) {
    if (from.empty())
        return ERROR_INVALID_PARAMETER;
    switch (func) {
    case FO_DELETE: {
        std::vector<Item> items;
        for (const auto& source : from)
            if (auto error = expand(source, items))
                return error;
        for (const auto& item : items)
            if (auto error = deleteItem(item.path))
                return error;
        return 0;
    }
    case FO_RENAME:
        if (from.size() != 1 || to.size() != 1)
            return ERROR_INVALID_PARAMETER;
        return m_files.moveFile(from[0], to[0]);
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
    if (to.empty() || (multiple ? to.size() != from.size() : to.size() != 1))
        return ERROR_INVALID_PARAMETER;
    std::vector<std::pair<std::u16string, std::u16string>> pairs;
    for (std::size_t i = 0; i < from.size(); ++i) {
        std::vector<Item> items;
        if (auto error = expand(from[i], items))
            return error;
        const std::u16string& destination = multiple ? to[i] : to[0];
        // The destination names the target itself, unless it is a folder, or several sources
        // go to it: then each source goes into it under its own name.
        bool intoFolder = isFolder(destination) || (!multiple && from.size() > 1) ||
                          items.size() > 1 || items.front().fromPattern;
        if (intoFolder && !isFolder(destination)) {
            if (auto error = m_files.createDirectory(destination))
                return error;
        }
        for (const auto& item : items)
            pairs.emplace_back(item.path,
                               intoFolder ? childOf(destination, leafOf(item.path)) : destination);
    }
    for (const auto& [source, target] : pairs) {
        auto error = func == FO_COPY ? copyItem(source, target) : moveItem(source, target);
        if (error)
            return error;
    }
    return 0;
}

std::uint32_t ShellFileOperation::deleteItem(const std::u16string& path) {
    if (!isFolder(path))
        return m_files.deleteFile(path);
    std::vector<FileSystem::Entry> entries;
    if (auto error = m_files.list(path, entries))
        return error;
    for (const auto& entry : entries)
        if (auto error = deleteItem(childOf(path, entry.name)))
            return error;
    return m_files.removeDirectory(path);
}

std::uint32_t ShellFileOperation::copyItem(const std::u16string& from, const std::u16string& to) {
    if (!isFolder(from)) {
        if (exists(to) && !isFolder(to) && !(m_flags & FOF_NOCONFIRMATION)) {
            m_aborted = true;
            return ERROR_FILE_EXISTS;
        }
        return m_files.copyFile(from, to, false);
    }
    DevicePath source, target;
    if (auto error = DevicePath::parse(from, source))
        return error;
    if (auto error = DevicePath::parse(to, target))
        return error;
    if (target.isWithin(source))
        return ERROR_ACCESS_DENIED; // a folder copied into itself would never end
    std::vector<FileSystem::Entry> entries;
    if (auto error = m_files.list(from, entries))
        return error;
    if (!isFolder(to)) {
        if (auto error = m_files.createDirectory(to))
            return error;
    }
    for (const auto& entry : entries)
        if (auto error = copyItem(childOf(from, entry.name), childOf(to, entry.name)))
            return error;
    return 0;
}

std::uint32_t ShellFileOperation::moveItem(const std::u16string& from, const std::u16string& to) {
    if (!exists(to) || isFolder(from))
        return m_files.moveFile(from, to);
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
