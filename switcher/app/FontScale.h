#pragma once

// The arithmetic of the Fonts page: one mode's metrics and font array derived from the
// other's by a scale factor, and the factor's spin step.

#include <string>
#include <string_view>

#include "platform/types.h"

// The factor's bounds; both are exact and both belong to the range.
inline constexpr double kScaleMin = 1.0;
inline constexpr double kScaleMax = 2.0;

// value x factor in double precision, truncated toward zero, never rounded (650 x 1.4 is
// 909.999... and gives 909), then held to 0 .. 4294967295.
DWORD ScaleMetric(DWORD value, double factor);

// Each ","-separated piece read as a signed decimal number (leading white space, an optional
// sign, digits up to the first other character; no digits read as 0, too many digits as the
// nearest 32-bit number), scaled as ScaleMetric does but held to the signed 32-bit range, and
// written back with "%d". The empty text gives "0"; a trailing "," a last "0".
std::u16string ScaleFontArray(std::u16string_view array, double factor);

// One spin step of the factor: a negative delta (the up arrow under the control's default
// range) adds the double nearest 0.1 while the factor is below the top bound; any other delta
// takes it off while the factor is above the bottom bound.
double StepScale(double factor, int delta);
