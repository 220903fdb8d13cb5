#include "device/paint/MnemonicText.h"

#include "device/core/Text.h"

namespace device {

MnemonicText MnemonicText::parse(std::u16string_view raw, bool noPrefix) {
    MnemonicText out;
    if (noPrefix) {
        out.text = raw;
        return out;
    }
    out.text.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        char16_t c = raw[i];
        if (c != u'&') {
            out.text.push_back(c);
            continue;
        }
        if (i + 1 == raw.size())
            break; // a lone trailing '&' shows nothing
        char16_t next = raw[++i];
        if (next != u'&' && out.underline < 0) {
            // The last "&x" would win on some platforms; the first one is what dialogs use.
            out.underline = static_cast<int>(out.text.size());
            out.mnemonic = foldCase(next);
        }
        out.text.push_back(next);
    }
    return out;
}

bool MnemonicText::sameLabel(std::u16string_view a, std::u16string_view b) {
    return equalsIgnoringCase(parse(a).text, parse(b).text);
}

} // namespace device
