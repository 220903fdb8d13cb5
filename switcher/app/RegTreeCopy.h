#pragma once

// Recursive registry copy: the destination is merged into, never emptied. Subkeys come first,
// each with its whole subtree, then the key's own values; subkeys get their source's class.

#include "switcher/app/RegKeyHolder.h"

// Copies the key at sourcePath under sourceRoot, with everything below it, onto the key at
// destinationPath under destinationRoot (created when missing). False when the source does not
// open or a key or value could not be copied; what was copied until then stays.
bool CopyRegTree(HKEY sourceRoot, LPCWSTR sourcePath, HKEY destinationRoot,
                 LPCWSTR destinationPath);

// The two halves of one level of the copy, on open keys.
bool CopySubKeys(const RegKeyHolder& source, RegKeyHolder& destination);
bool CopyValues(const RegKeyHolder& source, RegKeyHolder& destination);
