#pragma once

#include <string_view>

#include "platform/types.h"

// For every file F of the file list: F becomes F<left> (the previous F<left> is deleted first)
// and a copy of F<entered> takes its place; when there is no F<entered> to copy, F<left> is
// copied back so that the file stays. A file that cannot be given its backup name (it is in
// use, say) is left as it is. A file listed twice is swapped once;
// an entry with a wildcard names no single file and is skipped.
void SwapFiles(std::u16string_view list, LPCWSTR left, LPCWSTR entered);
