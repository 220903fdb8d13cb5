/*
 * Upper-cases a-z and Latin-1 0xE0..0xFE except 0xF7 by subtracting 0x20, so equal-length names
 * match unit by unit ignoring case.
 */
#include "switcher/app/NameCase.h"

char16_t FoldNameCase(char16_t c) {
    if (c >= u'a' && c <= u'z')
        return char16_t(c - 0x20);
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return char16_t(c - 0x20);
    return c;
}

bool SameNameIgnoringCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (FoldNameCase(a[i]) != FoldNameCase(b[i]))
            return false;
    }
    return true;
}
