#include <string>

#include "fuzz/FuzzTargets.h"
#include "switcher/app/ListText.h"

namespace pocket_fuzz {

int listText(const std::uint8_t* data, std::size_t size) {
    std::u16string text(size / 2, u'\0');
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = char16_t(data[2 * i] | data[2 * i + 1] << 8);
    const auto entries = SplitListText(text);
    // The entries joined with ";" give the text back, less one ";" that ends it.
    std::u16string joined;
    for (std::size_t i = 0; i < entries.size(); ++i)
        joined += (i ? u";" : u"") + entries[i];
    std::u16string expected = text;
    if (!expected.empty() && expected.back() == u';')
        expected.pop_back();
    if (joined != expected && !(entries.empty() && expected.empty()))
        __builtin_trap();
    return 0;
}

} // namespace pocket_fuzz
