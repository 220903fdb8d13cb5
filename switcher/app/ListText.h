#pragma once

// The stored form of the branch and file lists: entries joined with ";", nothing after the
// last one. Entries are taken as they are, never trimmed.

#include <string>
#include <string_view>
#include <vector>

#include "switcher/app/RegKeyHolder.h"

// A text that ends with ";" has no empty last entry; two adjacent ";" enclose an empty entry;
// the empty text has no entry.
std::vector<std::u16string> SplitListText(std::u16string_view text);

// Reads the list text stored as value name of key, whole, up to its first NUL. A value that
// cannot be read is the empty list.
std::u16string ReadListText(const RegKeyHolder& key, LPCWSTR name);
