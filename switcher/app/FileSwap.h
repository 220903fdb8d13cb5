#pragma once

#include <functional>
#include <string_view>

#include "platform/types.h"

// Where an exchange of the listed files stands: the entry (its index in the list, skipped
// entries counted) and how many of its steps are done (0: none; 1: its old backup of the mode
// left is deleted; 2: it has its backup name, its copy of the mode entered may be under way).
struct FileSwapPosition {
    DWORD entry = 0;
    DWORD stepsDone = 0;
};
// Told every position reached, before the next step begins.
using FileSwapProgress = std::function<void(FileSwapPosition)>;

// For every file F of the file list: F becomes F<left> (the previous F<left> is deleted first)
// and a copy of F<entered> takes its place; when there is no F<entered> to copy, F<left> is
// copied back so that the file stays. A file that cannot be given its backup name (it is in
// use, say) is left as it is. A file listed twice is swapped once;
// an entry with a wildcard names no single file and is skipped.
//
// Started from a position that progress reported, the exchange goes on from there: each step
// there is safe to do again (a backup already deleted, a file already renamed or copied; copies
// are atomic), and the step that would lose a file, deleting F<left>, is never repeated once F
// has that name.
void SwapFiles(std::u16string_view list, LPCWSTR left, LPCWSTR entered, FileSwapPosition from = {},
               const FileSwapProgress& progress = {});
