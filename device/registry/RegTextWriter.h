#pragma once

// Writes REGEDIT4 text: a header, then one block per key with its values. The text is read
// back by RegTextReader to exactly the same keys and values (key classes are not part of the
// format).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace device {

class RegTextWriter {
public:
    RegTextWriter();

    // Begins the block of a key; path is the full path with the long root name. Every name
    // the registry can hold is written, one that no line can carry in a form of its own.
    void key(std::u16string_view path);
    void value(std::u16string_view name, DWORD type, const std::vector<std::uint8_t>& data);

    std::string take() { return std::move(m_text); }

private:
    void hexBytes(std::string line, const std::vector<std::uint8_t>& data);
    // Appends the bytes to line, wrapping it into m_text when it gets too long.
    void appendHex(std::string& line, const std::vector<std::uint8_t>& data);

    std::string m_text;
};

} // namespace device
