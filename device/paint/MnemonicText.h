#pragma once

// The text a label shows: "&x" underlines x and makes it the mnemonic, "&&" shows one "&", a
// lone "&" at the end shows nothing. The raw text stays where the program put it
// (GetWindowTextW gives it back unchanged); PaintContext::text draws this form, and the
// controls' and the shell's automation routines match labels with sameLabel.

#include <string>
#include <string_view>

namespace device {

struct MnemonicText {
    std::u16string text;   // what is shown
    int underline = -1;    // index in text of the underlined character, or -1
    char16_t mnemonic = 0; // that character, upper-cased, or 0

    // noPrefix: SS_NOPREFIX, the text is shown as it is.
    static MnemonicText parse(std::u16string_view raw, bool noPrefix = false);
    // Whether two labels read the same to a user: ignoring case and the markers.
    static bool sameLabel(std::u16string_view a, std::u16string_view b);
};

} // namespace device
