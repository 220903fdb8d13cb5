// The LCD switch: four controller registers between native VGA scan-out and the doubled back
// buffer, and the two line routines that move pixels between the VGA frame and the back buffer.

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/memory.h"
#include "shim/ShimState.h"

#if defined(__SANITIZE_THREAD__)
extern "C" void AnnotateIgnoreReadsBegin(const char* file, int line);
extern "C" void AnnotateIgnoreReadsEnd(const char* file, int line);
extern "C" void AnnotateIgnoreWritesBegin(const char* file, int line);
extern "C" void AnnotateIgnoreWritesEnd(const char* file, int line);
#endif

namespace {

constexpr DWORD kVgaLineBytes = 960;
constexpr DWORD kBackLineBytes = 480;
constexpr DWORD kBackLines = 320;
constexpr DWORD kSizeFieldMask = 0x003FFFFF;
constexpr DWORD kStartFieldMask = 0x007FFFFF;
constexpr DWORD kDoubleBits = 0xA0000000;

enum LCDPixelMove {
    LCDCopy,   // bytes as they are
    LCDHalve,  // every second pixel: count destination pixels from twice as many
    LCDDouble, // every pixel twice: count destination pixels, into dst and dst2
};

std::uint64_t LCDLoad64(const BYTE* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
std::uint32_t LCDLoad32(const BYTE* p) {
    std::uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
void LCDStore64(BYTE* p, std::uint64_t v) {
    std::memcpy(p, &v, sizeof v);
}

// Every pixel the shim moves goes through here. The game draws into the back buffer and the
// window system into the frame while the shim copies between them, with no lock in common: a
// torn picture is what the hardware would show too, so the thread sanitizer is told not to
// count these accesses (as for the controller's own scan-out). Destination pixel counts are
// multiples of 4; a halving copy reads forward, so it may write over its own source as long as
// dst does not lie above src.
__attribute__((no_sanitize("thread"))) void LCDMovePixels(LCDPixelMove how, BYTE* dst, BYTE* dst2,
                                                          const BYTE* src, DWORD pixels) {
#if defined(__SANITIZE_THREAD__)
    AnnotateIgnoreReadsBegin(__FILE__, __LINE__);
    AnnotateIgnoreWritesBegin(__FILE__, __LINE__);
#endif
    switch (how) {
    case LCDCopy:
        std::memmove(dst, src, std::size_t(pixels) * 2);
        break;
    case LCDHalve: {
        DWORD i = 0;
#if defined(__SSE2__)
        // Eight pixels a step: the even 16-bit lanes of two vectors, sign-extended so that the
        // saturating pack keeps them exactly.
        // Each step loads before it stores and writes half of what it reads, so a destination
        // at or below the source never overtakes the reads.
        for (; i + 16 <= pixels; i += 16) {
            __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 4 * i));
            __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 4 * i + 16));
            __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 4 * i + 32));
            __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 4 * i + 48));
            a = _mm_srai_epi32(_mm_slli_epi32(a, 16), 16);
            b = _mm_srai_epi32(_mm_slli_epi32(b, 16), 16);
            c = _mm_srai_epi32(_mm_slli_epi32(c, 16), 16);
            d = _mm_srai_epi32(_mm_slli_epi32(d, 16), 16);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 2 * i), _mm_packs_epi32(a, b));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 2 * i + 16), _mm_packs_epi32(c, d));
        }
        for (; i + 8 <= pixels; i += 8) {
            __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 4 * i));
            __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 4 * i + 16));
            a = _mm_srai_epi32(_mm_slli_epi32(a, 16), 16);
            b = _mm_srai_epi32(_mm_slli_epi32(b, 16), 16);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 2 * i), _mm_packs_epi32(a, b));
        }
#endif
        // Pixels 0 and 2 of each four, two fours to a 64-bit store.
        for (; i < pixels; i += 4) {
            std::uint64_t a = LCDLoad64(src + 4 * i);
            std::uint64_t b = LCDLoad64(src + 4 * i + 8);
            std::uint64_t lo = (a & 0xFFFF) | ((a >> 16) & 0xFFFF0000);
            std::uint64_t hi = (b & 0xFFFF) | ((b >> 16) & 0xFFFF0000);
            LCDStore64(dst + 2 * i, lo | (hi << 32));
        }
        break;
    }
    case LCDDouble: {
        DWORD i = 0;
#if defined(__SSE2__)
        for (; i + 16 <= pixels; i += 16) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
            __m128i lo = _mm_unpacklo_epi16(v, v);
            __m128i hi = _mm_unpackhi_epi16(v, v);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 2 * i), lo);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 2 * i + 16), hi);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst2 + 2 * i), lo);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst2 + 2 * i + 16), hi);
        }
#endif
        for (; i < pixels; i += 4) {
            std::uint64_t two = LCDLoad32(src + i);
            std::uint64_t p0 = two & 0xFFFF;
            std::uint64_t p1 = two >> 16;
            std::uint64_t four = p0 | (p0 << 16) | (p1 << 32) | (p1 << 48);
            LCDStore64(dst + 2 * i, four);
            LCDStore64(dst2 + 2 * i, four);
        }
        break;
    }
    }
#if defined(__SANITIZE_THREAD__)
    AnnotateIgnoreWritesEnd(__FILE__, __LINE__);
    AnnotateIgnoreReadsEnd(__FILE__, __LINE__);
#endif
}

// Where the fill and the expansion stage the whole image when the line pitch is not 960 bytes,
// for which the in-place line orders lose lines.
std::uint16_t g_staging[240 * 320];

BYTE* LCDBytes(DEVADDR address) {
    return DevicePtr<BYTE>(address);
}
DEVADDR LCDVgaLine(LONG n) {
    return g_shim.frameInfo.pFramePointer + DWORD(n) * DWORD(g_shim.frameInfo.cyStride);
}
DEVADDR LCDBackLine(LONG k) {
    return g_shim.backBuffer + DWORD(k) * kBackLineBytes;
}

DWORD LCDReadRegister(DWORD offset) {
    return std::atomic_ref<DWORD>(*DevicePtr<DWORD>(g_shim.regBase + offset))
        .load(std::memory_order_relaxed);
}
void LCDWriteRegister(DWORD offset, DWORD value) {
    std::atomic_ref<DWORD>(*DevicePtr<DWORD>(g_shim.regBase + offset))
        .store(value, std::memory_order_relaxed);
}
// The start register's field for a frame address: the distance from regBase in 16-byte units,
// shifted as a signed value.
DWORD LCDStartField(DEVADDR frame) {
    return DWORD(std::int32_t(frame - g_shim.regBase) >> 4) & kStartFieldMask;
}

bool LCDStandardPitch() {
    return g_shim.frameInfo.cyStride == int(kVgaLineBytes);
}

} // namespace

void LCDShrinkLine(LONG n) {
    if (n < 0 || n > 638)
        return;
    n &= ~1;
    const DEVADDR src = LCDVgaLine(n);
    const DEVADDR dst = LCDBackLine(n / 2);
    if (dst > src && dst < src + kVgaLineBytes) {
        // The destination starts inside the source, ahead of the reads: take the line first.
        alignas(8) BYTE line[kVgaLineBytes];
        LCDMovePixels(LCDCopy, line, nullptr, LCDBytes(src), kVgaLineBytes / 2);
        LCDMovePixels(LCDHalve, LCDBytes(dst), nullptr, line, 240);
        return;
    }
    LCDMovePixels(LCDHalve, LCDBytes(dst), nullptr, LCDBytes(src), 240);
}

void LCDExpandLine(LONG n) {
    if (n < 0 || n > 638)
        return;
    n &= ~1;
    const DEVADDR src = LCDBackLine(n / 2);
    const DEVADDR first = LCDVgaLine(n);
    const DEVADDR second = LCDVgaLine(n + 1);
    if (src + kBackLineBytes <= first || src >= second + kVgaLineBytes) {
        LCDMovePixels(LCDDouble, LCDBytes(first), LCDBytes(second), LCDBytes(src), 480);
        return;
    }
    // The source lies in one of the lines written.
    alignas(8) BYTE line[kBackLineBytes];
    LCDMovePixels(LCDCopy, line, nullptr, LCDBytes(src), kBackLineBytes / 2);
    LCDMovePixels(LCDDouble, LCDBytes(first), LCDBytes(second), line, 480);
}

void LCDFillBackBuffer() {
    LCDLockGuard lock(g_lcdLock);
    if (LCDStandardPitch()) {
        // At a pitch of 960 bytes these orders write each back-buffer line only where every
        // source line still to be read is out of reach.
        for (LONG n = 318; n >= 0; n -= 2)
            LCDShrinkLine(n);
        for (LONG n = 320; n <= 638; n += 2)
            LCDShrinkLine(n);
        return;
    }
    auto* staging = reinterpret_cast<BYTE*>(g_staging);
    for (LONG k = 0; k < LONG(kBackLines); ++k)
        LCDMovePixels(LCDHalve, staging + k * kBackLineBytes, nullptr, LCDBytes(LCDVgaLine(2 * k)),
                      240);
    LCDMovePixels(LCDCopy, LCDBytes(g_shim.backBuffer), nullptr, staging, 240 * kBackLines);
}

void LCDExpandFrame() {
    LCDLockGuard lock(g_lcdLock);
    if (LCDStandardPitch()) {
        // Upwards in the top half and downwards in the bottom half, so that no line written
        // reaches a back-buffer line still to be read.
        for (LONG n = 0; n <= 318; n += 2)
            LCDExpandLine(n);
        for (LONG n = 638; n >= 320; n -= 2)
            LCDExpandLine(n);
        return;
    }
    auto* staging = reinterpret_cast<BYTE*>(g_staging);
    LCDMovePixels(LCDCopy, staging, nullptr, LCDBytes(g_shim.backBuffer), 240 * kBackLines);
    for (LONG k = 0; k < LONG(kBackLines); ++k)
        LCDMovePixels(LCDDouble, LCDBytes(LCDVgaLine(2 * k)), LCDBytes(LCDVgaLine(2 * k + 1)),
                      staging + k * kBackLineBytes, 480);
}

void LCDSetQVGA() {
    LCDLockGuard lock(g_lcdLock);
    if (LCDLoad(g_shim.stopping))
        return;
    LCDFillBackBuffer();
    LCDStore(g_shim.refreshCountdown, LONG(8));
    LCDWriteRegister(kLcdSizeRegister,
                     (LCDReadRegister(kLcdSizeRegister) & ~kSizeFieldMask) | 0x07793F);
    LCDWriteRegister(kLcdControlRegister, LCDReadRegister(kLcdControlRegister) | kDoubleBits);
    LCDWriteRegister(kLcdPitchRegister, 0x07400000);
    LCDWriteRegister(kLcdStartRegister, (LCDReadRegister(kLcdStartRegister) & ~kStartFieldMask) |
                                            LCDStartField(g_shim.backBuffer));
    LCDStore(g_shim.qvgaActive, DWORD(1));
    LCDTrace(u"LCDSetQVGA");
}

void LCDSetVGA() {
    LCDLockGuard lock(g_lcdLock);
    LCDWriteRegister(kLcdStartRegister, (LCDReadRegister(kLcdStartRegister) & ~kStartFieldMask) |
                                            LCDStartField(g_shim.frameInfo.pFramePointer));
    LCDWriteRegister(kLcdControlRegister, LCDReadRegister(kLcdControlRegister) & ~kDoubleBits);
    LCDWriteRegister(kLcdPitchRegister, DWORD(g_shim.frameInfo.cyStride / 16 - 1) << 22);
    LCDWriteRegister(kLcdSizeRegister,
                     (LCDReadRegister(kLcdSizeRegister) & ~kSizeFieldMask) | 0x0EFA7F);
    LCDStore(g_shim.qvgaActive, DWORD(0));
    LCDStore(g_shim.refreshCountdown, LONG(0));
    LCDTrace(u"LCDSetVGA");
}

void LCDChooseMode() {
    LCDLockGuard lock(g_lcdLock);
    if (LCDLoad(g_shim.stopping))
        return;
    const bool active = LCDLoad(g_shim.qvgaActive) != 0;
    if (LCDLoad(g_shim.notFullScreen) || LCDLoad(g_shim.covered)) {
        if (active)
            LCDSetVGA();
    } else if (!active) {
        LCDSetQVGA();
    }
}
