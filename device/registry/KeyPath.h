#pragma once

// Registry key paths: the names inside a path, and the root names of `pocket`'s KEY arguments.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry.h"

namespace device {

// Longest key or value name, in characters.
inline constexpr std::size_t kMaxRegNameLength = 255;
// Deepest key below a root. A copy of a branch into itself (a program's recursive copy whose
// destination lies inside its source) ends with an error at this depth instead of growing
// without bound.
inline constexpr std::size_t kMaxRegKeyDepth = 512;

struct ParsedKey {
    HKEY root;
    std::u16string subPath; // names joined by backslashes; empty for the root itself
};

// Parses a root name (HKEY_LOCAL_MACHINE or HKLM, HKEY_CURRENT_USER or HKCU,
// HKEY_CLASSES_ROOT or HKCR, HKEY_USERS or HKUS, in any case), then nothing or a backslash and a
// key path that splitKeyPath accepts. nullopt for anything else.
std::optional<ParsedKey> parseKeyPath(std::u16string_view text);

// The long name of a root key ("HKEY_LOCAL_MACHINE"); empty for a handle that is no root.
std::u16string_view rootKeyName(HKEY root);

// Index 0..3 of a root key handle, or -1.
inline int rootIndex(HKEY key) {
    return key.value >= 0x80000000u && key.value <= 0x80000003u ? int(key.value - 0x80000000u) : -1;
}

// Splits a key path into its names. One leading and one trailing backslash are allowed; "",
// "\" name the key itself. An empty name inside the path ("a\\b", "\\a", "a\\") or a name
// longer than kMaxRegNameLength gives ERROR_INVALID_PARAMETER. The views point into path.
LONG splitKeyPath(std::u16string_view path, std::vector<std::u16string_view>& names);

} // namespace device
