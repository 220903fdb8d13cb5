// SHFileOperationW: the shell's file operations, silent on this device.

#include <exception>
#include <new>

#include "device/files/FileSystem.h"
#include "device/files/ShellFileOperation.h"
#include "device/kernel/ThreadStop.h"
#include "device/system/Device.h"
#include "platform/errors.h"
#include "platform/shell.h"

// Returns the same Win32 code it sets as the last error: 0 when every file was done, otherwise the
// first failure's.
int SHFileOperationW(LPSHFILEOPSTRUCTW lpFileOp) {
    if (!lpFileOp) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return ERROR_INVALID_PARAMETER;
    }
    // Cleared first so that no earlier call's value is left if this call does not reach the final
    // store.
    lpFileOp->fAnyOperationsAborted = FALSE;
    DWORD error;
    bool aborted = false;
    device::stopPoint();
    try {
        device::Device* dev = device::Device::current();
        std::vector<std::u16string> from, to;
        if (!dev) {
            error = ERROR_NOT_SUPPORTED;
        } else if (!device::ShellFileOperation::splitList(lpFileOp->pFrom, from) ||
                   !device::ShellFileOperation::splitList(lpFileOp->pTo, to)) {
            // An overlong pFrom or pTo list fails the call before any file is touched.
            error = ERROR_INVALID_PARAMETER;
        } else {
            device::ShellFileOperation operation(dev->files(), lpFileOp->fFlags);
            error = operation.run(lpFileOp->wFunc, from, to);
            aborted = operation.anyAborted();
        }
    } catch (const std::bad_alloc&) {
        error = ERROR_NOT_ENOUGH_MEMORY;
    } catch (const std::exception&) {
        // Any other std::exception maps to this code; exceptions of other types are not caught
        // here.
        error = ERROR_INVALID_FUNCTION;
    }
    lpFileOp->fAnyOperationsAborted = aborted ? TRUE : FALSE;
    SetLastError(error);
    return int(error);
}
