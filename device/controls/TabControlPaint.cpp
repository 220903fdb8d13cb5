// How the tab control looks.

#include "device/controls/TabControl.h"
#include "device/paint/AppearanceHash.h"
#include "device/paint/MnemonicText.h"
#include "device/paint/PaintContext.h"

namespace device {

// The hash combines the tab count, the selection, the focus, and each tab's caption and rectangle
// in tab order, so any change to these gives a new appearance value.
std::uint64_t TabControl::State::appearance(WindowSystem&) const {
    AppearanceHash h;
    h.add(tabs.size()).add(selected).add(focused);
    for (const Tab& t : tabs)
        h.add(std::u16string_view(t.text))
            .add(t.rect.left)
            .add(t.rect.top)
            .add(t.rect.right)
            .add(t.rect.bottom);
    return h.value();
}

void TabControl::paint(PaintContext& c) {
    const auto* s = dynamic_cast<const State*>(c.window().state.get());
    if (!s || s->tabs.empty())
        return;
    bool bottom = (c.window().style & TCS_BOTTOM) != 0;
    RECT client = c.client();
    int t = c.scale();
    // The row's top and height come from the first tab, since layout puts every tab in one row at
    // the same height.
    int strip = s->tabs.front().rect.top + client.top;
    int height = s->tabs.front().rect.bottom - s->tabs.front().rect.top;
    // The edge between the pages and the row of tabs.
    int edge = bottom ? strip : strip + height - t;
    c.fill({client.left, edge, client.right, edge + t}, Theme::kFrame);
    Color text = c.enabled() ? Theme::kText : Theme::kGrayText;
    for (std::size_t i = 0; i < s->tabs.size(); ++i) {
        const Tab& item = s->tabs[i];
        RECT r{client.left + item.rect.left, client.top + item.rect.top,
               client.left + item.rect.right, client.top + item.rect.bottom};
        bool chosen = static_cast<int>(i) == s->selected;
        c.fill(r, chosen ? Theme::kWindow : Theme::kFace);
        c.frame(r, Theme::kFrame, t);
        // Covering the frame on the side facing the pages, in the window colour, joins the
        // selected tab to the page.
        if (chosen) // open towards the page it shows
            c.fill(bottom ? RECT{r.left + t, r.top, r.right - t, r.top + t}
                          : RECT{r.left + t, r.bottom - t, r.right - t, r.bottom},
                   Theme::kWindow);
        c.text(r, MnemonicText::parse(item.text), Align::Center, text);
    }
}

} // namespace device
