#pragma once

#include <string_view>

#include "platform/types.h"

// For every entry of the branch list ("HKCU\Software\Foo": a root prefix HKLM, HKCU, HKCR or
// HKUS in any case, then the key path), save: replaces the backup under
// HKLM\Software\Yq\VGA\Registry\<word><key path> with a copy of the live branch; restore
// (save false): merges the backup into the live branch. Entries with an unknown prefix, naming
// a root itself, or whose branch would hold its own backup are skipped.
void SwapBranches(std::u16string_view list, LPCWSTR word, bool save);
