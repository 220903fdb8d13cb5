/*
 * Resolves device names against one host folder using POSIX directory and stat calls. forEachName
 * walks a folder's entries and passes on only names that convert to UTF-16 and that DevicePath
 * accepts. inspect classifies a single host path with lstat, so a link is seen as itself and never
 * followed. lookup tries the exact spelling first and then scans for a case-insensitive match;
 * list collects the files and folders. Both skip names in hidden, compared ignoring case.
 */
#include "device/files/HostFolder.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include "device/core/Text.h"
#include "device/files/DevicePath.h"

namespace device {

namespace {

// Seconds between 1601-01-01 and 1970-01-01.
constexpr std::uint64_t kEpochDelta = 11644473600ull;

bool isHidden(std::u16string_view name, const std::vector<std::u16string>& hidden) {
    return std::any_of(hidden.begin(), hidden.end(),
                       [&](const std::u16string& h) { return equalsIgnoringCase(h, name); });
}

template <class Visit> void forEachName(const std::filesystem::path& folder, Visit visit) {
    // A folder that cannot be opened yields no names rather than an error.
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    while (dirent* entry = ::readdir(dir)) {
        std::string_view host = entry->d_name;
        if (host == "." || host == "..")
            continue;
        std::u16string name;
        if (!tryToUtf16(host, name) || !DevicePath::isValidName(name))
            continue;
        // visit returns false to stop the scan early; the directory is closed on both paths.
        if (!visit(std::string(host), std::move(name)))
            break;
    }
    ::closedir(dir);
}

} // namespace

HostFolder::Item HostFolder::inspect(const std::filesystem::path& path, std::u16string name) {
    Item item;
    item.path = path;
    item.name = std::move(name);
    struct stat st {};
    // On lstat failure the item keeps Kind::None with size and time 0, which callers treat as
    // nothing there.
    if (::lstat(path.c_str(), &st) != 0)
        return item;
    if (S_ISREG(st.st_mode)) {
        item.kind = Kind::File;
        item.size = std::uint64_t(st.st_size);
    } else if (S_ISDIR(st.st_mode)) {
        item.kind = Kind::Folder;
    } else {
        item.kind = Kind::Blocked;
    }
    // Unix seconds are shifted to the 1601 epoch and scaled to 100 ns units. The Unix epoch,
    // tv_sec 0 and tv_nsec 0, gives 11644473600 × 10000000 = 116444736000000000; the part of
    // tv_nsec below 100 ns is dropped.
    item.lastWriteTime = (std::uint64_t(st.st_mtim.tv_sec) + kEpochDelta) * 10000000ull +
                         std::uint64_t(st.st_mtim.tv_nsec) / 100;
    return item;
}

HostFolder::Item HostFolder::lookup(const std::filesystem::path& folder, std::u16string_view name,
                                    const std::vector<std::u16string>& hidden) {
    Item none;
    // none carries the requested spelling, so a caller about to create the name gets that spelling
    // as its host path.
    none.path = folder / toUtf8(name);
    none.name = std::u16string(name);
    if (isHidden(name, hidden))
        return none;
    Item exact = inspect(none.path, none.name);
    if (exact.kind == Kind::File || exact.kind == Kind::Folder)
        return exact;
    // found starts as the exact result, so a blocked exact entry is still returned if the scan
    // finds nothing regular.
    Item found = exact;
    forEachName(folder, [&](const std::string& host, std::u16string candidate) {
        if (!equalsIgnoringCase(candidate, name))
            return true;
        Item item = inspect(folder / host, std::move(candidate));
        if (item.kind == Kind::File || item.kind == Kind::Folder) {
            found = std::move(item);
            return false;
        }
        // A regular match ends the scan at once; a blocked match is kept but scanning continues in
        // case a regular one follows.
        if (item.kind == Kind::Blocked)
            found = std::move(item);
        return true;
    });
    if (found.kind == Kind::None)
        return none;
    return found;
}

std::vector<HostFolder::Item> HostFolder::list(const std::filesystem::path& folder,
                                               const std::vector<std::u16string>& hidden) {
    std::vector<Item> items;
    // Hidden names are skipped before any stat; blocked and vanished entries are left out of the
    // list.
    forEachName(folder, [&](const std::string& host, std::u16string name) {
        if (isHidden(name, hidden))
            return true;
        Item item = inspect(folder / host, std::move(name));
        if (item.kind == Kind::File || item.kind == Kind::Folder)
            items.push_back(std::move(item));
        return true;
    });
    return items;
}

} // namespace device
