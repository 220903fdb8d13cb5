#pragma once

// Text in a Windows code page (an ANSI code page such as 1252, or a double-byte one such as
// 932), decoded through the C library's iconv.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace device {

// The code page a .reg file is read in when it has no byte-order mark and is not UTF-8.
inline constexpr unsigned kDefaultAnsiCodePage = 1252;

// True when bytes in this code page can be decoded here.
bool knownCodePage(unsigned codePage);

// The text of bytes in codePage as UTF-16; nullopt when a byte sequence has no character in it
// (badOffset is then the offset of that sequence) or the code page is not known (badOffset 0).
std::optional<std::u16string> decodeCodePage(std::string_view bytes, unsigned codePage,
                                             std::size_t& badOffset);

} // namespace device
