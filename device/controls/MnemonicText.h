#pragma once

// The text a control shows for a label: "&x" underlines x and makes it the mnemonic, "&&" shows
// one "&", a lone "&" at the end shows nothing. The raw text stays where the program put it
// (GetWindowTextW gives it back unchanged); drawing and automation's matching use this.

#include <string>
#include <string_view>

#include "device/paint/PaintContext.h"

namespace device {

struct MnemonicText {
    std::u16string text;   // what is shown
    int underline = -1;    // index in text of the underlined character, or -1
    char16_t mnemonic = 0; // that character, upper-cased, or 0

    // noPrefix: SS_NOPREFIX, the text is shown as it is.
    static MnemonicText parse(std::u16string_view raw, bool noPrefix = false);
    // Whether two labels read the same to a user: ignoring case and the markers.
    static bool sameLabel(std::u16string_view a, std::u16string_view b);

    // One line in r, aligned horizontally and centred vertically, the mnemonic underlined.
    void draw(PaintContext& c, const RECT& r, Align align, Color color) const {
        c.text(r, text, underline, align, color);
    }
};

} // namespace device
