/*
 * Derives one mode's metrics and font sizes from the other's by multiplying by a factor in double
 * precision and truncating into an integer range. ScaleFontArray reads each comma-separated piece
 * with ParsePiece, scales it through TruncateInto and writes it back. StepScale moves the factor
 * by 0.1 within its bounds.
 */
#include "switcher/app/FontScale.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

constexpr double kScaleStep = 0.1;

// Truncates toward zero and holds the result to [lo, hi]; an out-of-range double is never
// converted to an integer.
template <class Int> Int TruncateInto(double product) {
    constexpr double lo = double(std::numeric_limits<Int>::min());
    constexpr double hi = double(std::numeric_limits<Int>::max());
    if (std::isnan(product))
        return 0;
    double whole = std::trunc(product);
    // Comparing the truncated double with the range before the cast keeps the conversion defined;
    // for int32, -3e9 gives -2147483648.
    if (whole <= lo)
        return std::numeric_limits<Int>::min();
    if (whole >= hi)
        return std::numeric_limits<Int>::max();
    return Int(whole);
}

bool IsSpace(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

std::int32_t ParsePiece(std::u16string_view piece) {
    size_t at = 0;
    while (at < piece.size() && IsSpace(piece[at]))
        ++at;
    bool negative = false;
    if (at < piece.size() && (piece[at] == u'+' || piece[at] == u'-'))
        negative = piece[at++] == u'-';
    std::int64_t magnitude = 0;
    // Capping at 2^32 before each multiply keeps magnitude*10+9 inside int64. 2^32 also lies past
    // both int32 ends, so "99999999999" clamps to 2147483647 and "-99999999999" to -2147483648.
    constexpr std::int64_t kCap = std::int64_t(1) << 32; // past either end of the range
    for (; at < piece.size() && piece[at] >= u'0' && piece[at] <= u'9'; ++at)
        magnitude = std::min(kCap, magnitude * 10 + (piece[at] - u'0'));
    std::int64_t value = negative ? -magnitude : magnitude;
    return std::int32_t(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                 std::numeric_limits<std::int32_t>::max()));
}

} // namespace

DWORD ScaleMetric(DWORD value, double factor) {
    return TruncateInto<std::uint32_t>(double(value) * factor);
}

std::u16string ScaleFontArray(std::u16string_view array, double factor) {
    std::u16string out;
    while (true) {
        size_t comma = array.find(u',');
        std::int32_t scaled =
            TruncateInto<std::int32_t>(double(ParsePiece(array.substr(0, comma))) * factor);
        // to_string yields only ASCII digits and '-', so widening each char is exact: "500,650" at
        // 1.5 gives "750,975".
        for (char c : std::to_string(scaled))
            out += char16_t(c);
        if (comma == std::u16string_view::npos)
            return out;
        out += u',';
        array.remove_prefix(comma + 1);
    }
}

double StepScale(double factor, int delta) {
    if (delta < 0) {
        if (factor < kScaleMax)
            factor += kScaleStep;
    } else if (factor > kScaleMin) {
        factor -= kScaleStep;
    }
    return factor;
}
