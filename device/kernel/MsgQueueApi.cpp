// Platform entry points: point-to-point message queues.

#include <mutex>

#include "device/core/Text.h"
#include "device/kernel/Kernel.h"
#include "device/kernel/MsgQueue.h"
#include "device/kernel/ThreadStop.h"
#include "device/system/Device.h"
#include "platform/kernel.h"

using device::Kernel;
using device::MsgQueue;
using device::MsgQueueEnd;

namespace {

bool validOptions(const MSGQUEUEOPTIONS* options) {
    // cbMaxMessage must be nonzero, because write rejects any message larger than it;
    // dwMaxMessages of 0 means no limit on the count.
    return options && options->dwSize == sizeof(MSGQUEUEOPTIONS) && options->cbMaxMessage != 0;
}

// The end behind a queue handle, checked for the direction of use.
std::shared_ptr<MsgQueueEnd> endOf(Kernel& kernel, HANDLE handle, bool read) {
    // A read handle given to WriteMsgQueue, or a write handle given to ReadMsgQueue, fails with
    // ERROR_ACCESS_DENIED, and a handle that is not a queue end fails with ERROR_INVALID_HANDLE.
    // The lock is released on return, and the returned shared_ptr keeps the end and its queue
    // alive through the blocking call that follows.
    std::lock_guard lock(kernel.lock());
    auto end = kernel.objectAsLocked<MsgQueueEnd>(handle.value);
    if (!end) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (end->read != read) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    return end;
}

HANDLE addEnd(Kernel& kernel, std::shared_ptr<MsgQueue> queue, bool read) {
    // Both callers hold the kernel lock here. Building the end raises the queue's reader or writer
    // count, and a zero handle from addHandleLocked is reported as ERROR_NOT_ENOUGH_MEMORY and
    // returned as is.
    std::uint32_t handle = kernel.addHandleLocked(std::make_shared<MsgQueueEnd>(queue, read));
    if (!handle)
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return HANDLE{handle};
}

} // namespace

HANDLE CreateMsgQueue(LPCWSTR lpszName, LPMSGQUEUEOPTIONS lpOptions) {
    device::stopPoint();
    // When testFault reports a fault for this call, creation fails with ERROR_OUTOFMEMORY before
    // any argument is checked.
    if (device::testFault(device::Device::current(), "CreateMsgQueue")) {
        SetLastError(ERROR_OUTOFMEMORY);
        return HANDLE{};
    }
    Kernel* kernel = Kernel::current();
    std::u16string name(device::view(lpszName));
    // Names longer than MAX_PATH characters are rejected; an empty name makes a queue that is
    // never registered and can be reached only through OpenMsgQueue on an existing handle.
    if (!kernel || !validOptions(lpOptions) || name.size() > MAX_PATH) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return HANDLE{};
    }
    bool read = lpOptions->bReadAccess != FALSE;
    std::lock_guard lock(kernel->lock());
    if (!name.empty()) {
        // The other end of a queue that exists keeps the queue's own limits.
        if (auto queue = kernel->namedQueueLocked(name)) {
            HANDLE handle = addEnd(*kernel, queue, read);
            // The new handle is still valid; ERROR_ALREADY_EXISTS tells the caller it joined a
            // queue instead of making one, and only bReadAccess of the options applies.
            if (handle)
                SetLastError(ERROR_ALREADY_EXISTS);
            return handle;
        }
    }
    // MSGQUEUE_ALLOW_BROKEN becomes allowBroken, which lets writes succeed while no reader is
    // open.
    auto queue = std::make_shared<MsgQueue>(name, lpOptions->dwMaxMessages, lpOptions->cbMaxMessage,
                                            (lpOptions->dwFlags & MSGQUEUE_ALLOW_BROKEN) != 0);
    HANDLE handle = addEnd(*kernel, queue, read);
    // When the handle could not be added, the queue is never registered under its name.
    if (!handle)
        return handle;
    if (!name.empty())
        kernel->setNamedQueueLocked(name, queue);
    // Last error is cleared on a fresh queue, so a caller can tell it apart from the
    // ERROR_ALREADY_EXISTS case.
    SetLastError(ERROR_SUCCESS);
    return handle;
}

// Adds another end, in either direction, to the queue behind hMsgQ; the process handle is ignored,
// and of the options only bReadAccess is used, so the new end shares the queue's limits.
HANDLE OpenMsgQueue(HANDLE, HANDLE hMsgQ, LPMSGQUEUEOPTIONS lpOptions) {
    device::stopPoint();
    Kernel* kernel = Kernel::current();
    if (!kernel || !validOptions(lpOptions)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return HANDLE{};
    }
    std::lock_guard lock(kernel->lock());
    auto end = kernel->objectAsLocked<MsgQueueEnd>(hMsgQ.value);
    if (!end) {
        SetLastError(ERROR_INVALID_HANDLE);
        return HANDLE{};
    }
    return addEnd(*kernel, end->queue, lpOptions->bReadAccess != FALSE);
}

BOOL WriteMsgQueue(HANDLE hMsgQ, LPVOID lpBuffer, DWORD cbDataSize, DWORD dwTimeout,
                   DWORD dwFlags) {
    device::stopPoint();
    Kernel* kernel = Kernel::current();
    if (!kernel) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    auto end = endOf(*kernel, hMsgQ, false);
    if (!end)
        return FALSE;
    // write takes the kernel lock itself and may block, which is why endOf released it first.
    std::uint32_t error = end->queue->write(*kernel, lpBuffer, cbDataSize, dwTimeout, dwFlags);
    if (error) {
        SetLastError(error);
        return FALSE;
    }
    return TRUE;
}

BOOL ReadMsgQueue(HANDLE hMsgQ, LPVOID lpBuffer, DWORD cbBufferSize, LPDWORD lpNumberOfBytesRead,
                  DWORD dwTimeout, DWORD* pdwFlags) {
    device::stopPoint();
    Kernel* kernel = Kernel::current();
    if (!kernel) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    auto end = endOf(*kernel, hMsgQ, true);
    if (!end)
        return FALSE;
    std::uint32_t got = 0, flags = 0;
    std::uint32_t error = end->queue->read(*kernel, lpBuffer, cbBufferSize, got, dwTimeout, flags);
    // got is stored even on failure, so after ERROR_INSUFFICIENT_BUFFER the caller learns the size
    // of the waiting message; pdwFlags is written only on success.
    if (lpNumberOfBytesRead)
        *lpNumberOfBytesRead = got;
    if (error) {
        SetLastError(error);
        return FALSE;
    }
    if (pdwFlags)
        *pdwFlags = flags;
    return TRUE;
}

BOOL CloseMsgQueue(HANDLE hMsgQ) {
    device::stopPoint();
    Kernel* kernel = Kernel::current();
    if (!kernel) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    {
        std::lock_guard lock(kernel->lock());
        // The type check runs under the lock, which is released before closeHandle is called, so
        // this call closes only queue ends.
        if (!kernel->objectAsLocked<MsgQueueEnd>(hMsgQ.value)) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
    }
    return kernel->closeHandle(hMsgQ.value) ? TRUE : FALSE;
}
