/*
 * Parses each branch-list entry into a registry root and key path, skips entries that name a whole
 * root or overlap the HKLM backup area, then either replaces the entry's backup under the Registry
 * key with a copy of the live branch or copies the backup onto the live branch. FindRoot and
 * Components feed the overlap test that guards SwapBranches.
 */
#include "switcher/app/BranchSwap.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "switcher/app/ListText.h"
#include "switcher/app/NameCase.h"
#include "switcher/app/ProfileStore.h"
#include "switcher/app/RegKeyHolder.h"
#include "switcher/app/RegTreeCopy.h"

namespace {

struct RootPrefix {
    std::u16string_view prefix;
    HKEY root;
};

bool FindRoot(std::u16string_view prefix, HKEY& root) {
    const std::array<RootPrefix, 4> roots = {{
        {u"HKLM", HKEY_LOCAL_MACHINE},
        {u"HKCU", HKEY_CURRENT_USER},
        {u"HKCR", HKEY_CLASSES_ROOT},
        {u"HKUS", HKEY_USERS},
    }};
    for (const auto& entry : roots) {
        if (SameNameIgnoringCase(prefix, entry.prefix)) {
            root = entry.root;
            return true;
        }
    }
    return false;
}

// Empty pieces from leading, trailing or doubled backslashes are dropped: "\Software\\Foo\" gives
// "Software" and "Foo".
std::vector<std::u16string_view> Components(std::u16string_view path) {
    std::vector<std::u16string_view> parts;
    while (!path.empty()) {
        auto slash = path.find(u'\\');
        auto part = path.substr(0, slash);
        if (!part.empty())
            parts.push_back(part);
        if (slash == std::u16string_view::npos)
            break;
        path.remove_prefix(slash + 1);
    }
    return parts;
}

// A branch that is a whole root, or an HKLM branch on the way to the backups or below them,
// would be copied into its own output without end.
bool ReachesBackupArea(HKEY root, std::u16string_view keyPath) {
    const auto parts = Components(keyPath);
    if (parts.empty())
        return true;
    if (root != HKEY_LOCAL_MACHINE)
        return false;
    const auto backupArea = Components(kRegistryKey);
    // Only the shared leading components are compared. HKLM\Software matches the first of the
    // backup key's four components and is skipped, because it holds the backups.
    // HKLM\Software\Other differs at the second component and passes.
    const std::size_t shared = std::min(parts.size(), backupArea.size());
    for (std::size_t i = 0; i < shared; ++i) {
        if (!SameNameIgnoringCase(parts[i], backupArea[i]))
            return false;
    }
    return true;
}

} // namespace

void SwapBranches(std::u16string_view list, LPCWSTR word, bool save) {
    for (const auto& entry : SplitListText(list)) {
        const auto slash = entry.find(u'\\');
        if (slash == std::u16string::npos)
            continue;
        // keyPath keeps its leading backslash, so with word DAdev the entry HKCU\Software\Foo is
        // backed up to \Software\Yq\VGA\Registry\DAdev\Software\Foo.
        const std::u16string keyPath = entry.substr(slash);
        HKEY root{};
        if (!FindRoot(std::u16string_view(entry).substr(0, slash), root))
            continue;
        if (ReachesBackupArea(root, keyPath))
            continue;

        const std::u16string backupPath = std::u16string(kRegistryKey) + u"\\" + word + keyPath;
        if (save) {
            // Deleting first makes the save a replacement, so values removed from the live branch
            // since the last save do not linger in the backup.
            RegKeyHolder::DeleteKey(HKEY_LOCAL_MACHINE, backupPath.c_str());
            CopyRegTree(root, keyPath.c_str(), HKEY_LOCAL_MACHINE, backupPath.c_str());
        } else {
            // Restoring merges: what the live branch holds beyond the backup stays.
            CopyRegTree(HKEY_LOCAL_MACHINE, backupPath.c_str(), root, keyPath.c_str());
        }
    }
}
