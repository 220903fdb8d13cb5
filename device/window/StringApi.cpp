// The platform's string formatting: wvsprintfW over device::formatWide, bounded by the
// 1024-character buffer the platform promises its callers.

#include <algorithm>
#include <new>

#include "device/core/WideFormat.h"
#include "device/kernel/ThreadStop.h"
#include "platform/window.h"

namespace {

constexpr std::size_t kBufferLength = 1024;

} // namespace

PLATFORM_API int wvsprintfW(LPWSTR lpOutput, LPCWSTR lpFmt, va_list arglist) {
    device::stopPoint();
    if (!lpOutput) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    try {
        const std::u16string text = device::formatWide(lpFmt, arglist, kBufferLength - 1);
        std::copy(text.begin(), text.end(), lpOutput);
        lpOutput[text.size()] = 0;
        return int(text.size());
    } catch (const std::bad_alloc&) {
        lpOutput[0] = 0;
        SetLastError(ERROR_OUTOFMEMORY);
        return 0;
    }
}
