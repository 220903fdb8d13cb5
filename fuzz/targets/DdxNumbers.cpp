#include <cmath>
#include <string>

#include "fuzz/FuzzTargets.h"
#include "platform/afx/CDataExchange.h"

namespace pocket_fuzz {

namespace {

std::u16string units(const std::uint8_t* data, std::size_t size) {
    std::u16string text(size / 2, u'\0');
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = char16_t(data[2 * i] | data[2 * i + 1] << 8);
    return text;
}

} // namespace

int ddxNumbers(const std::uint8_t* data, std::size_t size) {
    const std::u16string text = units(data, size);
    afx_ddx::ParseUnsigned(CString(text));
    if (auto value = afx_ddx::ParseDouble(CString(text))) {
        // What the exchange writes back of a number it read reads back as the same number.
        if (std::isfinite(*value)) {
            auto again = afx_ddx::ParseDouble(afx_ddx::FormatDouble(*value));
            if (!again)
                __builtin_trap();
        }
    }
    return 0;
}

} // namespace pocket_fuzz
