// The platform's string formatting: wvsprintfW over device::formatWide, bounded by the
// 1024-character buffer the platform promises its callers. It needs no booted device.

#include <algorithm>

#include "device/core/WideFormat.h"
#include "device/kernel/ApiEntry.h"
#include "platform/window.h"

namespace {

constexpr std::size_t kBufferLength = 1024;

} // namespace

PLATFORM_API int wvsprintfW(LPWSTR lpOutput, LPCWSTR lpFmt, va_list arglist) {
    if (!lpOutput) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    lpOutput[0] = 0; // what a failed call leaves
    return device::apiCallAnyTime(0, [&](const device::DeviceParts*) {
        const std::u16string text = device::formatWide(lpFmt, arglist, kBufferLength - 1);
        std::copy(text.begin(), text.end(), lpOutput);
        lpOutput[text.size()] = 0;
        return int(text.size());
    });
}
