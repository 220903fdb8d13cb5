// How the command bar looks.

#include "device/controls/CommandBar.h"
#include "device/paint/AppearanceHash.h"
#include "device/paint/DibImage.h"
#include "device/paint/MnemonicText.h"
#include "device/paint/PaintContext.h"

namespace device {

namespace {

// The button's image from the strip that holds it, centred on the button; false when there is
// none to draw.
bool paintImage(PaintContext& c, const CommandBar::State& s, const BarButton& b, const RECT& r) {
    for (const CommandBar::ImageStrip& strip : s.strips) {
        if (b.image < strip.first || b.image >= strip.first + strip.count || !strip.bitmap)
            continue;
        int x = (b.image - strip.first) * s.imageWidth;
        int left = r.left + (r.right - r.left - s.imageWidth * s.scale) / 2;
        int top = r.top + (r.bottom - r.top - s.imageHeight * s.scale) / 2;
        c.image(*strip.bitmap, {x, 0, x + s.imageWidth, s.imageHeight}, {left, top}, s.scale);
        return true;
    }
    return false;
}

} // namespace

std::uint64_t CommandBar::State::appearance(WindowSystem&) const {
    AppearanceHash h;
    addTo(h);
    h.add(imageCount);
    return h.value();
}

void CommandBar::paint(PaintContext& c) {
    RECT client = c.client();
    c.fill(c.bounds(), Theme::kFace);
    c.fill({0, c.height() - c.scale(), c.width(), c.height()}, Theme::kShadow);
    const auto* s = dynamic_cast<const State*>(c.window().state.get());
    if (!s)
        return;
    for (std::size_t i = 0; i < s->buttons.size(); ++i) {
        const BarButton& b = s->buttons[i];
        if (b.separator())
            continue;
        RECT r{client.left + b.rect.left, client.top + b.rect.top, client.left + b.rect.right,
               client.top + b.rect.bottom};
        // Flat, as the platform's bars are: the image on the bar's face, a sunken look only
        // while the stylus holds the button down.
        if (static_cast<int>(i) == s->pressed) {
            c.fill(r, Theme::kFacePressed);
            c.frame(r, Theme::kShadow, c.scale());
        }
        if (paintImage(c, *s, b, r))
            continue;
        // Without its image the button shows the start of its label.
        std::u16string_view label(b.label);
        label = label.substr(0, label.find(u'\n'));
        std::u16string shown = MnemonicText::parse(label).text;
        int room = r.right - r.left - c.px(4);
        while (!shown.empty() && c.textWidth(shown) > room)
            shown.pop_back();
        Color text = (b.state & TBSTATE_ENABLED) ? Theme::kText : Theme::kGrayText;
        c.text(r, std::u16string_view(shown), Align::Center, text);
    }
}

} // namespace device
