// \Windows\gxdma.dll, the display driver of the game runtime (gx.dll) in the ROM image.
//
// The runtime hands every frame (240 x 320 RGB565) to GXDriverPresent, which doubles it into the
// 480 x 640 frame buffer that the display reports through ExtEscape(GETRAWFRAMEBUFFER): each
// pixel becomes a 2 x 2 block, lines at the display's pitch. This is the whole cost of a legacy
// game on this panel: 640 lines of 960 bytes, 614,400 bytes written per frame.

#include <cstdint>
#include <cstring>

#include "platform/display.h"
#include "platform/gx.h"
#include "platform/loader.h"
#include "platform/memory.h"

namespace {

constexpr DWORD kWidth = 240;
constexpr DWORD kHeight = 320;

// The frame buffer as the display reported it when the process loaded the driver.
RawFrameBufferInfo g_frameBuffer{};
bool g_usable = false;

bool queryFrameBuffer() {
    HDC dc = GetDC(HWND{});
    if (!dc)
        return false;
    RawFrameBufferInfo info{};
    int answered =
        ExtEscape(dc, GETRAWFRAMEBUFFER, 0, nullptr, sizeof info, reinterpret_cast<LPSTR>(&info));
    ReleaseDC(HWND{}, dc);
    // Room for 480 x 640 pixels of 2 bytes, whole 32-bit stores on every line.
    if (answered <= 0 || !info.pFramePointer || info.pFramePointer % 4 != 0 || info.cxStride != 2 ||
        info.cxPixels < int(2 * kWidth) || info.cyPixels < int(2 * kHeight) ||
        info.cyStride < int(4 * kWidth) || info.cyStride % 4 != 0)
        return false;
    g_frameBuffer = info;
    return true;
}

} // namespace

PROGRAM_EXPORT BOOL GXDriverPresent(DEVADDR frame, DWORD width, DWORD height, DWORD pitch) {
    if (!g_usable || width != kWidth || height != kHeight || pitch < 2 * kWidth || frame % 2 != 0)
        return FALSE;
    const std::size_t target = std::size_t(g_frameBuffer.cyStride);
    if (IsBadReadPtr(DevicePtr<void>(frame), std::size_t(pitch) * (kHeight - 1) + 2 * kWidth) ||
        IsBadWritePtr(DevicePtr<void>(g_frameBuffer.pFramePointer), target * 2 * kHeight))
        return FALSE;
    const auto* source = DevicePtr<const std::uint8_t>(frame);
    auto* out = DevicePtr<std::uint8_t>(g_frameBuffer.pFramePointer);
    for (DWORD y = 0; y < kHeight; ++y) {
        const auto* in = reinterpret_cast<const std::uint16_t*>(source + y * pitch);
        auto* line = reinterpret_cast<std::uint32_t*>(out + 2 * y * target);
        for (DWORD x = 0; x < kWidth; ++x) {
            std::uint32_t pixel = in[x];
            line[x] = pixel | pixel << 16;
        }
        std::memcpy(out + (2 * y + 1) * target, line, 4 * kWidth);
    }
    return TRUE;
}

PROGRAM_EXPORT BOOL DllMain(HANDLE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH)
        g_usable = queryFrameBuffer();
    return TRUE;
}
