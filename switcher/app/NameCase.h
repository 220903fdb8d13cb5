#pragma once

#include <string_view>

// Registry key names and file paths compare ignoring case. Letters of ASCII and Latin-1 are
// folded; those are all the names the switcher itself compares.
char16_t FoldNameCase(char16_t c);
bool SameNameIgnoringCase(std::u16string_view a, std::u16string_view b);
