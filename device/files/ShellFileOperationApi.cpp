// SHFileOperationW: the shell's file operations, silent on this device.

#include "device/files/ShellFileOperation.h"
#include "device/kernel/ApiEntry.h"
#include "platform/errors.h"
#include "platform/shell.h"

int SHFileOperationW(LPSHFILEOPSTRUCTW lpFileOp) {
    if (!lpFileOp) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return ERROR_INVALID_PARAMETER;
    }
    lpFileOp->fAnyOperationsAborted = FALSE;
    bool aborted = false;
    DWORD error = device::apiError([&](const device::DeviceParts& parts) -> DWORD {
        std::vector<std::u16string> from, to;
        if (!device::ShellFileOperation::splitList(lpFileOp->pFrom, from) ||
            !device::ShellFileOperation::splitList(lpFileOp->pTo, to))
            return ERROR_INVALID_PARAMETER;
        device::ShellFileOperation operation(*parts.files, lpFileOp->fFlags);
        DWORD result = operation.run(lpFileOp->wFunc, from, to);
        aborted = operation.anyAborted();
        return result;
    });
    lpFileOp->fAnyOperationsAborted = aborted ? TRUE : FALSE;
    SetLastError(error);
    return int(error);
}
