#pragma once

// printf-style formatting of UTF-16 text, the platform's wvsprintfW: the conversions, flags,
// width and precision that its declaration in platform/window.h lists.

#include <cstdarg>
#include <cstddef>
#include <string>

namespace device {

// format with its arguments, cut after max characters (the arguments past the cut are not
// read). A null format is the empty text.
std::u16string formatWide(const char16_t* format, va_list args, std::size_t max);

} // namespace device
