/*
 * Presents one device file tree built from two host folders: a writable RAM folder and an optional
 * ROM image that is never modified, merged by folded name. resolve walks a DevicePath through both
 * sides at once into a Node. Each public call takes m_mutex, resolves, and checks what the node is
 * and whether it is busy before it touches the host. Missing RAM parent folders are created on
 * demand, and files are written atomically. Non-default attribute words live in m_attributes and
 * are cleared or moved as entries are created, replaced, removed or renamed. Open files and
 * m_inUse counts make a path refuse writes, deletes and moves.
 */
#include "device/files/FileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "device/core/DeviceError.h"
#include "device/core/Text.h"
#include "device/files/FileSystemInternals.h"
#include "device/files/HostIo.h"
#include "platform/errors.h"
#include "platform/files.h"

namespace device {

namespace {

using Kind = HostFolder::Kind;

// The ROM image's root also holds the registry defaults, which are not a device file.
const std::vector<std::u16string> kRomRootHidden = {u"default.reg"};
const std::vector<std::u16string> kNothingHidden;

// What SetFileAttributesW may store.
constexpr std::uint32_t kSettable = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                    FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                    FILE_ATTRIBUTE_TEMPORARY;

// A side already known to be missing gives a default Item without touching the host.
HostFolder::Item lookupOn(bool present, const std::filesystem::path& folder,
                          std::u16string_view name, const std::vector<std::u16string>& hidden) {
    if (!present)
        return {};
    return HostFolder::lookup(folder, name, hidden);
}

// True only for keys strictly below: key must extend folderKey with a backslash and at least one
// more unit. So "\a\b" is below "\a", but "\ab" and "\a" are not.
bool isBelowKey(const std::u16string& key, const std::u16string& folderKey) {
    return key.size() > folderKey.size() + 1 && key.starts_with(folderKey) &&
           key[folderKey.size()] == u'\\';
}

} // namespace

// Gives the error resolve recorded for a broken parent chain, or ERROR_FILE_NOT_FOUND when none
// was recorded.
std::uint32_t FileSystem::Node::missing() const {
    return error ? error : ERROR_FILE_NOT_FOUND;
}

FileSystem::FileSystem(std::filesystem::path ramRoot, std::filesystem::path romRoot)
    : m_ramRoot(std::move(ramRoot)), m_romRoot(std::move(romRoot)),
      m_attributes(m_ramRoot / AttributeTable::kFileName) {
    std::error_code ec;
    // An error from create_directories is ignored here; the is_directory check that follows
    // decides.
    std::filesystem::create_directories(m_ramRoot, ec);
    if (!std::filesystem::is_directory(m_ramRoot, ec))
        throw DeviceError("cannot use " + m_ramRoot.string() + " for the RAM files");
    // A missing ROM image is allowed, and the tree is then RAM only.
    m_romPresent = std::filesystem::is_directory(m_romRoot, ec);
    HostIo::removeTemporaries(m_ramRoot);
}

FileSystem::~FileSystem() = default;

// --- Resolution.

FileSystem::Node FileSystem::resolve(const DevicePath& path) const {
    Node node;
    node.path = path;
    if (path.isRoot()) {
        node.ram = HostFolder::inspect(m_ramRoot, u"");
        if (m_romPresent)
            node.rom = HostFolder::inspect(m_romRoot, u"");
        node.ramParent = m_ramRoot;
        return node;
    }
    std::filesystem::path ramFolder = m_ramRoot, romFolder = m_romRoot;
    bool ramPresent = true, romPresent = m_romPresent;
    const auto& names = path.names();
    // Every name but the last is walked on both sides, and a RAM folder takes precedence at each
    // level. Where RAM has nothing but ROM has a folder, the RAM side continues as a path that
    // doesn't exist yet (ramPresent false), spelled as the ROM folder is. Anything else, such as a
    // file where a folder is needed, ends with ERROR_PATH_NOT_FOUND.
    for (std::size_t i = 0; i + 1 < names.size(); ++i) {
        auto ram = lookupOn(ramPresent, ramFolder, names[i], kNothingHidden);
        auto rom =
            lookupOn(romPresent, romFolder, names[i], i == 0 ? kRomRootHidden : kNothingHidden);
        if (ram.kind == Kind::Folder) {
            ramFolder = ram.path;
            // Once ROM lacks a folder at some level, ROM is not searched further down.
            romPresent = rom.kind == Kind::Folder;
            if (romPresent)
                romFolder = rom.path;
        } else if (ram.kind == Kind::None && rom.kind == Kind::Folder) {
            // The RAM side would mirror the ROM folder, with its spelling.
            ramFolder /= rom.path.filename();
            ramPresent = false;
            romFolder = rom.path;
        } else {
            node.error = ERROR_PATH_NOT_FOUND;
            return node;
        }
    }
    node.ramParent = ramFolder;
    node.ramParentExists = ramPresent;
    // Without a RAM folder, the leaf gets a would-be path inside it so that later calls have
    // somewhere to create it.
    if (ramPresent) {
        node.ram = HostFolder::lookup(ramFolder, path.leaf());
    } else {
        node.ram.path = ramFolder / toUtf8(path.leaf());
        node.ram.name = path.leaf();
    }
    // default.reg is hidden only for names directly under the root.
    node.rom = lookupOn(romPresent, romFolder, path.leaf(),
                        names.size() == 1 ? kRomRootHidden : kNothingHidden);
    return node;
}

// A folder reports DIRECTORY, adds INROM when ROM has it, and adds stored settable bits only when
// RAM has it. A file found only in ROM is INROM and READONLY. A RAM file takes its stored word, or
// ARCHIVE when none is stored, masked to kSettable; a stored 0 reports as NORMAL.
std::uint32_t FileSystem::attributesOf(const Node& node) const {
    if (node.isFolder()) {
        std::uint32_t attributes = FILE_ATTRIBUTE_DIRECTORY;
        if (node.rom.kind == Kind::Folder)
            attributes |= FILE_ATTRIBUTE_INROM;
        if (node.ram.kind == Kind::Folder)
            attributes |= m_attributes.find(node.path.key()).value_or(0) & kSettable;
        return attributes;
    }
    if (node.ram.kind != Kind::File)
        return FILE_ATTRIBUTE_INROM | FILE_ATTRIBUTE_READONLY;
    std::uint32_t attributes =
        m_attributes.find(node.path.key()).value_or(FILE_ATTRIBUTE_ARCHIVE) & kSettable;
    return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

FileSystem::Entry FileSystem::entryOf(const Node& node) const {
    const auto& item = node.visible();
    Entry entry;
    entry.name = item.name;
    entry.attributes = attributesOf(node);
    // Folders always report size 0.
    entry.size = node.isFile() ? item.size : 0;
    entry.lastWriteTime = item.lastWriteTime;
    return entry;
}

std::uint32_t FileSystem::listNode(const Node& node, std::vector<Entry>& out) const {
    std::map<std::u16string, Node> children; // by folded name: sorted ignoring case
    if (node.ram.kind == Kind::Folder) {
        for (auto& item : HostFolder::list(node.ram.path)) {
            Node child;
            child.path = node.path.child(item.name);
            child.ramParent = node.ram.path;
            child.ram = std::move(item);
            children.emplace(foldCase(child.ram.name), std::move(child));
        }
    }
    if (node.rom.kind == Kind::Folder) {
        auto items =
            HostFolder::list(node.rom.path, node.path.isRoot() ? kRomRootHidden : kNothingHidden);
        for (auto& item : items) {
            // A name found in both RAM and ROM becomes one child holding both items. A ROM-only
            // child keeps the ROM spelling and records whether its RAM parent folder exists.
            auto [it, added] = children.try_emplace(foldCase(item.name));
            if (added) {
                it->second.path = node.path.child(item.name);
                it->second.ramParentExists = node.ram.kind == Kind::Folder;
            }
            // When two ROM names fold alike, the first one listed is kept.
            if (it->second.rom.kind == Kind::None)
                it->second.rom = std::move(item);
        }
    }
    out.clear();
    out.reserve(children.size());
    for (const auto& [key, child] : children)
        out.push_back(entryOf(child));
    return 0;
}

// Creates each missing folder from the RAM root down to ramParent. An existing folder is accepted,
// but an existing non-folder gives ERROR_ACCESS_DENIED. Folders made before a failure are left in
// place.
std::uint32_t FileSystem::ensureRamParent(const Node& node) {
    if (node.ramParentExists)
        return 0;
    std::filesystem::path folder = m_ramRoot;
    for (const auto& part : node.ramParent.lexically_relative(m_ramRoot)) {
        folder /= part;
        if (::mkdir(folder.c_str(), 0755) == 0)
            continue;
        if (errno != EEXIST)
            return HostIo::errorFromErrno(errno, ERROR_ACCESS_DENIED);
        if (HostFolder::inspect(folder, {}).kind != Kind::Folder)
            return ERROR_ACCESS_DENIED;
    }
    return 0;
}

// Returns the host path a write lands on: the existing RAM entry, else a new RAM entry spelled as
// the ROM entry it will cover, else the leaf as given. For example, writing "\windows\foo.txt"
// over ROM "Windows\Foo.txt" creates RAM "Foo.txt".
std::filesystem::path FileSystem::ramTarget(const Node& node) const {
    if (node.ram.kind != Kind::None)
        return node.ram.path;
    if (node.rom.kind == Kind::File || node.rom.kind == Kind::Folder)
        return node.ramParent / node.rom.path.filename(); // hides it under its own spelling
    return node.ramParent / toUtf8(node.path.leaf());
}

// A key is busy when an in-use count or an open file has exactly that folded key.
bool FileSystem::isBusy(const std::u16string& key) const {
    if (m_inUse.count(key))
        return true;
    for (const auto& [handle, file] : m_files)
        if (file->key == key)
            return true;
    return false;
}

// The same test as isBusy, for anything strictly below a folder.
bool FileSystem::isBusyBelow(const std::u16string& folderKey) const {
    for (const auto& [key, count] : m_inUse)
        if (isBelowKey(key, folderKey))
            return true;
    for (const auto& [handle, file] : m_files)
        if (isBelowKey(file->key, folderKey))
            return true;
    return false;
}

// --- What the loader and pocket use.

std::uint32_t FileSystem::list(const DevicePath& path, std::vector<Entry>& out) const {
    // out is emptied even when the call fails.
    out.clear();
    std::lock_guard lock(m_mutex);
    Node node = resolve(path);
    if (node.isFolder())
        return listNode(node, out);
    // A file path lists as its single entry.
    if (node.isFile()) {
        out.push_back(entryOf(node));
        return 0;
    }
    return node.missing();
}

std::uint32_t FileSystem::attributes(const DevicePath& path, std::uint32_t& out) const {
    // out stays INVALID_FILE_ATTRIBUTES whenever an error is returned.
    out = INVALID_FILE_ATTRIBUTES;
    std::lock_guard lock(m_mutex);
    Node node = resolve(path);
    if (!node.isFile() && !node.isFolder())
        return node.missing();
    out = attributesOf(node);
    return 0;
}

std::uint32_t FileSystem::remove(const DevicePath& path) {
    std::lock_guard lock(m_mutex);
    Node node = resolve(path);
    // Anything that is not a folder goes through the file checks, which also report a missing
    // path.
    return node.isFolder() ? removeDirectoryLocked(node) : deleteLocked(node);
}

std::uint32_t FileSystem::readFile(const DevicePath& path, std::vector<std::uint8_t>& out) const {
    out.clear();
    std::lock_guard lock(m_mutex);
    Node node = resolve(path);
    if (node.isFolder())
        return ERROR_ACCESS_DENIED;
    if (!node.isFile())
        return node.missing();
    // Reads whichever side the node shows, RAM or ROM.
    return HostIo::readAll(node.visible().path, out);
}

std::uint32_t FileSystem::writeFile(const DevicePath& path, const std::vector<std::uint8_t>& data) {
    if (path.isRoot())
        return ERROR_ACCESS_DENIED;
    std::lock_guard lock(m_mutex);
    Node node = resolve(path);
    if (node.error)
        return node.error;
    if (node.isFolder() || node.kind() == Kind::Blocked)
        return ERROR_ACCESS_DENIED;
    std::u16string key = path.key();
    if (isBusy(key))
        return ERROR_SHARING_VIOLATION;
    // Only a RAM file can be read-only here. A file found only in ROM is overwritten by a new RAM
    // copy.
    if (node.ram.kind == Kind::File && (attributesOf(node) & FILE_ATTRIBUTE_READONLY))
        return ERROR_ACCESS_DENIED;
    if (auto error = ensureRamParent(node))
        return error;
    if (auto error = HostIo::writeAtomically(ramTarget(node), data))
        return error;
    // A replaced file starts over with default attributes.
    m_attributes.erase(key);
    return 0;
}

// Names each known bit in table order and appends any leftover bits in hex. So READONLY | ARCHIVE
// gives "READONLY ARCHIVE", and 0 gives an empty string.
std::string FileSystem::attributeNames(std::uint32_t attributes) {
    static constexpr struct {
        std::uint32_t bit;
        const char* name;
    } kNames[] = {
        {FILE_ATTRIBUTE_READONLY, "READONLY"}, {FILE_ATTRIBUTE_HIDDEN, "HIDDEN"},
        {FILE_ATTRIBUTE_SYSTEM, "SYSTEM"},     {FILE_ATTRIBUTE_DIRECTORY, "DIRECTORY"},
        {FILE_ATTRIBUTE_ARCHIVE, "ARCHIVE"},   {FILE_ATTRIBUTE_INROM, "INROM"},
        {FILE_ATTRIBUTE_NORMAL, "NORMAL"},     {FILE_ATTRIBUTE_TEMPORARY, "TEMPORARY"},
    };
    std::string text;
    std::uint32_t rest = attributes;
    for (const auto& [bit, name] : kNames) {
        if (!(attributes & bit))
            continue;
        rest &= ~bit;
        if (!text.empty())
            text += ' ';
        text += name;
    }
    if (rest) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%x", rest);
        if (!text.empty())
            text += ' ';
        text += hex;
    }
    return text;
}

void FileSystem::addInUse(const DevicePath& path) {
    // The root is never counted, so it is never busy.
    if (path.isRoot())
        return;
    std::lock_guard lock(m_mutex);
    ++m_inUse[path.key()];
}

void FileSystem::releaseInUse(const DevicePath& path) {
    std::lock_guard lock(m_mutex);
    auto it = m_inUse.find(path.key());
    // A count that reaches zero is removed. Releasing a path that was never added does nothing.
    if (it != m_inUse.end() && --it->second <= 0)
        m_inUse.erase(it);
}

// --- The Win32 calls.

std::uint32_t FileSystem::setAttributes(const DevicePath& path, std::uint32_t attributes) {
    std::lock_guard lock(m_mutex);
    Node node = resolve(path);
    if (!node.isFile() && !node.isFolder())
        return node.missing();
    // Only entries outside ROM carry stored words. Bits outside kSettable are dropped silently,
    // and a failed save comes back as its error with the table unchanged.
    if (node.inRom() || path.isRoot())
        return ERROR_ACCESS_DENIED;
    return m_attributes.set(path.key(), attributes & kSettable);
}

std::uint32_t FileSystem::copyFile(const DevicePath& from, const DevicePath& to,
                                   bool failIfExists) {
    // Copies whichever side of the source file is shown into RAM, under the same target checks as
    // writeFile. failIfExists refuses any existing target file, including one found only in ROM.
    std::lock_guard lock(m_mutex);
    Node source = resolve(from);
    if (source.isFolder())
        return ERROR_ACCESS_DENIED;
    if (!source.isFile())
        return source.missing();
    Node target = resolve(to);
    if (target.error)
        return target.error;
    if (to.isRoot() || target.isFolder() || target.kind() == Kind::Blocked)
        return ERROR_ACCESS_DENIED;
    if (target.isFile() && failIfExists)
        return ERROR_FILE_EXISTS;
    std::u16string key = to.key();
    if (isBusy(key))
        return ERROR_SHARING_VIOLATION;
    if (target.ram.kind == Kind::File && (attributesOf(target) & FILE_ATTRIBUTE_READONLY))
        return ERROR_ACCESS_DENIED;
    if (auto error = ensureRamParent(target))
        return error;
    if (auto error = HostIo::copyAtomically(source.visible().path, ramTarget(target)))
        return error;
    m_attributes.erase(key);
    return 0;
}

std::uint32_t FileSystem::deleteFile(const DevicePath& path) {
    std::lock_guard lock(m_mutex);
    return deleteLocked(resolve(path));
}

// Checks run in this order: folder, missing, ROM, busy, read-only. Only after all of them is the
// RAM file unlinked and its folder synced so the removal persists.
std::uint32_t FileSystem::deleteLocked(const Node& node) {
    if (node.isFolder())
        return ERROR_ACCESS_DENIED;
    if (!node.isFile())
        return node.missing();
    if (node.inRom())
        return ERROR_ACCESS_DENIED;
    std::u16string key = node.path.key();
    if (isBusy(key))
        return ERROR_SHARING_VIOLATION;
    if (attributesOf(node) & FILE_ATTRIBUTE_READONLY)
        return ERROR_ACCESS_DENIED;
    if (::unlink(node.ram.path.c_str()) != 0)
        return HostIo::errorFromErrno(errno, ERROR_ACCESS_DENIED);
    HostIo::syncDirectory(node.ram.path.parent_path());
    m_attributes.erase(key);
    return 0;
}

std::uint32_t FileSystem::moveFile(const DevicePath& from, const DevicePath& to) {
    std::lock_guard lock(m_mutex);
    Node source = resolve(from);
    if (!source.isFile() && !source.isFolder())
        return source.missing();
    if (source.inRom() || from.isRoot())
        return ERROR_ACCESS_DENIED;
    Node target = resolve(to);
    if (target.error)
        return target.error;
    std::u16string fromKey = from.key(), toKey = to.key();
    bool sameName = fromKey == toKey; // a change of case only
    // For a different name, nothing may exist at the target on either side. A change of case skips
    // this check because the target resolves to the source itself.
    if (!sameName) {
        if (target.kind() == Kind::Blocked)
            return ERROR_ACCESS_DENIED;
        if (target.kind() != Kind::None)
            return ERROR_ALREADY_EXISTS;
        if (to.isWithin(from))
            return ERROR_ACCESS_DENIED; // a folder into itself
    }
    // A folder can't move while anything below it is open or in use.
    if (isBusy(fromKey) || (source.isFolder() && isBusyBelow(fromKey)))
        return ERROR_SHARING_VIOLATION;
    // A case change renames within the source's own RAM folder; any other move goes into the
    // target's RAM parent, under the new spelling.
    std::filesystem::path destination =
        (sameName ? source.ram.path.parent_path() : target.ramParent) / toUtf8(to.leaf());
    // Nothing to do when the host path would not change.
    if (destination == source.ram.path)
        return 0;
    if (!sameName) {
        if (auto error = ensureRamParent(target))
            return error;
    }
    if (::renameat2(AT_FDCWD, source.ram.path.c_str(), AT_FDCWD, destination.c_str(),
                    sameName ? 0 : RENAME_NOREPLACE) != 0) {
        if (sameName || (errno != EINVAL && errno != ENOSYS))
            return HostIo::errorFromErrno(errno, ERROR_ACCESS_DENIED);
        // A host file system without RENAME_NOREPLACE: the lookup above has already made sure
        // that nothing of that name exists, and the lock keeps it so.
        if (::rename(source.ram.path.c_str(), destination.c_str()) != 0)
            return HostIo::errorFromErrno(errno, ERROR_ACCESS_DENIED);
    }
    // Both folders are synced so that the rename persists.
    HostIo::syncDirectory(source.ram.path.parent_path());
    HostIo::syncDirectory(destination.parent_path());
    // Stored attributes follow the entry; a case change keeps the same folded key.
    if (!sameName)
        m_attributes.move(fromKey, toKey);
    return 0;
}

std::uint32_t FileSystem::createDirectory(const DevicePath& path) {
    std::lock_guard lock(m_mutex);
    if (path.isRoot())
        return ERROR_ALREADY_EXISTS;
    Node node = resolve(path);
    if (node.error)
        return node.error;
    if (node.kind() == Kind::Blocked)
        return ERROR_ACCESS_DENIED;
    if (node.kind() != Kind::None)
        return ERROR_ALREADY_EXISTS;
    // Creating a folder below a ROM-only folder first builds the RAM folders that mirror it.
    if (auto error = ensureRamParent(node))
        return error;
    if (::mkdir(ramTarget(node).c_str(), 0755) != 0)
        return HostIo::errorFromErrno(errno, ERROR_ACCESS_DENIED);
    HostIo::syncDirectory(node.ramParent);
    // The key and everything below it are cleared, so no leftover entry applies to the new folder.
    m_attributes.erase(path.key(), true);
    return 0;
}

std::uint32_t FileSystem::removeDirectory(const DevicePath& path) {
    std::lock_guard lock(m_mutex);
    return removeDirectoryLocked(resolve(path));
}

std::uint32_t FileSystem::removeDirectoryLocked(const Node& node) {
    // The root and files are refused outright.
    if (node.isFile() || node.path.isRoot())
        return ERROR_ACCESS_DENIED;
    if (!node.isFolder())
        return node.missing();
    if (node.inRom())
        return ERROR_ACCESS_DENIED;
    std::vector<Entry> entries;
    // Emptiness is judged by what the device sees, RAM and ROM entries together, so a RAM folder
    // shadowing a non-empty ROM folder counts as full.
    listNode(node, entries);
    if (!entries.empty())
        return ERROR_DIR_NOT_EMPTY;
    if (attributesOf(node) & FILE_ATTRIBUTE_READONLY)
        return ERROR_ACCESS_DENIED;
    // Host entries the device cannot see (links, odd names) are not ours to remove.
    if (::rmdir(node.ram.path.c_str()) != 0)
        return HostIo::errorFromErrno(errno, ERROR_ACCESS_DENIED);
    HostIo::syncDirectory(node.ram.path.parent_path());
    m_attributes.erase(node.path.key(), true);
    return 0;
}

// --- Searches.

std::uint32_t FileSystem::find(const DevicePath& pattern, std::vector<Entry>& out) const {
    std::lock_guard lock(m_mutex);
    return findLocked(pattern, out);
}

// Without wildcards, returns the exact entry or its missing error. With wildcards in the last
// name, lists the parent folder and keeps the matching names, returning ERROR_FILE_NOT_FOUND when
// none match. For example, "\Windows\*.txt" keeps every child of "\Windows" that matches "*.txt",
// ignoring case.
std::uint32_t FileSystem::findLocked(const DevicePath& path, std::vector<Entry>& out) const {
    out.clear();
    if (path.isRoot())
        return ERROR_FILE_NOT_FOUND; // the root has no entry of its own
    if (!DevicePath::hasWildcards(path.leaf())) {
        Node node = resolve(path);
        if (!node.isFile() && !node.isFolder())
            return node.missing();
        out.push_back(entryOf(node));
        return 0;
    }
    Node folder = resolve(path.parent());
    // A parent that is missing or not a folder is reported as ERROR_PATH_NOT_FOUND, not as the
    // parent node's own error.
    if (!folder.isFolder())
        return ERROR_PATH_NOT_FOUND;
    std::vector<Entry> all;
    listNode(folder, all);
    for (auto& entry : all)
        if (DevicePath::matches(path.leaf(), entry.name))
            out.push_back(std::move(entry));
    return out.empty() ? ERROR_FILE_NOT_FOUND : 0;
}

} // namespace device
