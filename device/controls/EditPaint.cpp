// How a single-line edit looks: white, its text from the first shown character, the selection
// highlighted and the caret drawn while it has the focus.

#include <algorithm>

#include "device/controls/Edit.h"
#include "device/paint/AppearanceHash.h"
#include "device/paint/PaintContext.h"

namespace device {

// The hash covers scroll, focus and the password character; anchor and caret enter only while
// focused, because paint draws the selection and caret only then, so moving an unfocused caret
// changes no hash.
std::uint64_t Edit::State::appearance(WindowSystem&) const {
    AppearanceHash h;
    h.add(scroll).add(focused).add(passwordChar);
    if (focused)
        h.add(anchor).add(caret);
    return h.value();
}

void Edit::paint(PaintContext& c) {
    const Window& w = c.window();
    const auto* s = dynamic_cast<const State*>(w.state.get());
    RECT client = c.client();
    bool readOnly = (w.style & ES_READONLY) != 0;
    // Read-only and disabled edits get the face colour instead of the window colour.
    c.fill(client, c.enabled() && !readOnly ? Theme::kWindow : Theme::kFace);
    if (!s)
        return;
    std::u16string shown = displayText(w.text, *s);
    int first = std::clamp(s->scroll, 0, static_cast<int>(shown.size()));
    std::u16string_view visible = std::u16string_view(shown).substr(first);
    int left = client.left + c.px(2);
    int top = client.top + (client.bottom - client.top - c.lineHeight()) / 2;
    Color text = c.enabled() ? Theme::kText : Theme::kGrayText;
    c.text(left, top, visible, text);
    if (!s->focused)
        return;
    // xAt clamps to the shown part, so a selection that begins before the first shown character
    // starts its band at the left edge.
    auto xAt = [&](int index) {
        index = std::clamp(index - first, 0, static_cast<int>(visible.size()));
        return left + c.textWidth(visible.substr(0, static_cast<std::size_t>(index)));
    };
    int from = s->selStart(), to = s->selEnd();
    if (to > first && from < to) {
        RECT band{xAt(from), top, xAt(to), top + c.lineHeight()};
        c.fill(band, Theme::kHighlight);
        int a = std::clamp(from - first, 0, static_cast<int>(visible.size()));
        int b = std::clamp(to - first, 0, static_cast<int>(visible.size()));
        c.text(band.left, top, visible.substr(a, b - a), Theme::kHighlightText);
    }
    // The caret is one scale unit wide; a caret scrolled out on the left is not drawn.
    if (s->caret >= first) {
        int x = xAt(s->caret);
        c.fill({x, top, x + c.scale(), top + c.lineHeight()}, Theme::kText);
    }
}

} // namespace device
