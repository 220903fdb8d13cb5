#include "switcher/app/FileSwap.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/shell.h"
#include "switcher/app/ListText.h"
#include "switcher/app/NameCase.h"

namespace {

// One shell operation on one file, without any confirmation or progress. Each path list holds
// one path ended by two NULs (the string's own terminator is the second).
int FileOperation(UINT operation, const std::u16string& from, const std::u16string& to = {}) {
    const std::u16string fromList = from + u'\0';
    const std::u16string toList = to + u'\0';
    SHFILEOPSTRUCTW op{};
    op.hwnd = nullptr;
    op.wFunc = operation;
    op.pFrom = fromList.c_str();
    op.pTo = operation == FO_DELETE ? nullptr : toList.c_str();
    op.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_FILESONLY;
    return SHFileOperationW(&op);
}

bool Exists(const std::u16string& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

} // namespace

void SwapFiles(std::u16string_view list, LPCWSTR left, LPCWSTR entered, FileSwapPosition from,
               const FileSwapProgress& progress) {
    auto reached = [&](DWORD entry, DWORD stepsDone) {
        if (progress)
            progress({entry, stepsDone});
    };
    const auto entries = SplitListText(list);
    std::vector<std::u16string> done;
    for (DWORD index = 0; index < entries.size(); ++index) {
        const std::u16string& file = entries[index];
        // The shell expands wildcards: \Data\* would delete the backups of every file
        // in the folder. A name with one names no single file, so it has no backup here.
        if (file.empty() || file.find_first_of(u"*?") != std::u16string::npos)
            continue;
        // A second swap of the same file in one switch would put the entered mode's backup
        // in place of the backup just made, and the file of the mode left would be lost.
        auto same = [&](const std::u16string& other) { return SameNameIgnoringCase(file, other); };
        if (std::any_of(done.begin(), done.end(), same))
            continue;
        done.push_back(file);
        if (index < from.entry)
            continue;
        const DWORD stepsDone = index == from.entry ? from.stepsDone : 0;
        const std::u16string leftBackup = file + left;
        const std::u16string enteredBackup = file + entered;

        if (stepsDone < 1) {
            FileOperation(FO_DELETE, leftBackup);
            reached(index, 1);
        }
        if (stepsDone < 2) {
            FileOperation(FO_RENAME, file, leftBackup);
            // A file still in place could not be given its backup name (the old backup could
            // not be deleted, or the file is in use): copying over it would lose its only copy.
            if (Exists(file)) {
                reached(index + 1, 0);
                continue;
            }
            reached(index, 2);
        } else if (Exists(file)) {
            // Its copy was made before the exchange was cut short.
            reached(index + 1, 0);
            continue;
        }
        if (FileOperation(FO_COPY, enteredBackup, file) != 0)
            FileOperation(FO_COPY, leftBackup, file);
        reached(index + 1, 0);
    }
}
