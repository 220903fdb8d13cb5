// How the shell's menu bar looks.

#include "device/paint/AppearanceHash.h"
#include "device/paint/MnemonicText.h"
#include "device/paint/PaintContext.h"
#include "device/shell/MenuBar.h"

namespace device {

// The hash covers only what BarState::addTo feeds it, so this class adds nothing of its own to the
// appearance.
std::uint64_t MenuBar::State::appearance(WindowSystem&) const {
    AppearanceHash h;
    addTo(h);
    return h.value();
}

void MenuBar::paint(PaintContext& c) {
    c.fill(c.bounds(), Theme::kFace);
    // A shadow line one scale unit high runs along the bar's top edge.
    c.fill({0, 0, c.width(), c.scale()}, Theme::kShadow);
    const auto* s = dynamic_cast<const State*>(c.window().state.get());
    if (!s)
        return;
    c.setFont(true);
    for (std::size_t i = 0; i < s->buttons.size(); ++i) {
        const BarButton& b = s->buttons[i];
        // Only the button whose index equals pressed gets the pressed face. Separators are drawn
        // through the same loop with their empty labels.
        if (static_cast<int>(i) == s->pressed)
            c.fill(b.rect, Theme::kFacePressed);
        Color text = (b.state & TBSTATE_ENABLED) ? Theme::kText : Theme::kGrayText;
        c.text(b.rect, MnemonicText::parse(b.label), Align::Center, text);
    }
    // The font is switched back from bold after the loop, so later painting on this context is not
    // bold.
    c.setFont(false);
}

} // namespace device
