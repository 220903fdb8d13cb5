#pragma once

// The text a button or static shows for its window text: "&x" underlines x and makes it the
// mnemonic, "&&" shows one "&". The raw text stays in the window record (GetWindowTextW gives
// it back unchanged); drawing uses this.

#include <string>
#include <string_view>

namespace device {

struct MnemonicText {
    std::u16string text;   // what is shown
    int underline = -1;    // index in text of the underlined character, or -1
    char16_t mnemonic = 0; // that character, upper-cased, or 0

    // noPrefix: SS_NOPREFIX, the text is shown as it is.
    static MnemonicText parse(std::u16string_view raw, bool noPrefix = false);
};

} // namespace device
