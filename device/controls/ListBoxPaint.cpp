// How list boxes, combo boxes and a combo box's dropped list look.

#include <algorithm>

#include "device/controls/ComboBox.h"
#include "device/controls/ComboList.h"
#include "device/controls/ListBox.h"
#include "device/controls/ListPaint.h"
#include "device/paint/AppearanceHash.h"
#include "device/paint/DibImage.h"
#include "device/paint/PaintContext.h"
#include "device/window/WindowSystem.h"

namespace device {

namespace {

// The count goes in before the texts, so lists with different numbers of entries feed the hash
// differently even when their joined texts match.
void addEntries(AppearanceHash& h, const ItemList& entries) {
    h.add(entries.count());
    for (int i = 0; i < entries.count(); ++i)
        h.add(std::u16string_view(entries.at(i).text));
}

// Entries with a scroll bar at the right when they do not all fit.
void column(PaintContext& c, const RECT& area, const ItemList& entries, int top, int selected,
            int itemHeight) {
    // page is the number of whole entries that fit: 100 pixels with itemHeight 13 gives 7. It is 1
    // when itemHeight is zero or less, so the division never sees zero.
    int page = itemHeight > 0 ? std::max(1, (area.bottom - area.top) / itemHeight) : 1;
    RECT list = area;
    // The bar is drawn only when some entries cannot be shown. The text area's right edge moves to
    // the bar's left edge so entries are not drawn under it.
    if (entries.count() > page) {
        RECT bar{area.right - c.px(Theme::kScrollBar96), area.top, area.right, area.bottom};
        list.right = bar.left;
        ListPaint::scrollBar(c, bar, entries.count(), top, page);
    }
    ListPaint::entries(c, list, entries, top, selected, itemHeight);
}

// The icons at the left of the entries shown, each centred in its row's icon column.
void icons(PaintContext& c, const RECT& area, const ListBox::State& s, int itemHeight) {
    int margin = c.px(2);
    int y = area.top;
    for (int i = std::max(s.top, 0); i < s.entries.count() && y < area.bottom;
         ++i, y += itemHeight) {
        // Each entry's item data is taken as the icon handle, cut to 32 bits. An entry whose data
        // names no icon, or whose icon does not decode, is skipped and its row keeps its
        // background.
        auto image =
            c.windows().iconLocked(HICON{static_cast<std::uint32_t>(s.entries.at(i).data)});
        if (!image)
            continue;
        // The icon is decoded over the colour of its row, so it blends with the highlight on the
        // selected entry.
        Color background = i == s.selected ? Theme::kHighlight : Theme::kWindow;
        auto decoded = DibImage::decodeIcon(*image, background);
        if (!decoded)
            continue;
        // Vertical centring example: itemHeight 26 and iconSize 16 put the icon's top 5 pixels
        // below the row's top.
        int top = y + (itemHeight - s.iconSize) / 2;
        c.image(*decoded,
                {area.left + margin, top, area.left + margin + s.iconSize, top + s.iconSize});
    }
}

} // namespace

// Item data enters the hash only when icons are shown, because only then does it change what is
// drawn.
std::uint64_t ListBox::State::appearance(WindowSystem&) const {
    AppearanceHash h;
    addEntries(h, entries);
    h.add(iconSize);
    if (iconSize > 0) {
        for (int i = 0; i < entries.count(); ++i)
            h.add(entries.at(i).data);
    }
    return h.add(selected).add(top).add(itemHeight).value();
}

void ListBox::paint(PaintContext& c) {
    const Window& w = c.window();
    RECT client = c.client();
    c.fill(client, Theme::kWindow);
    const auto* s = dynamic_cast<const State*>(w.state.get());
    if (!s)
        return;
    // The state keeps the entry height in the owner's coordinates, and the window's scale turns it
    // into panel pixels.
    int itemHeight = s->itemHeight * w.scale;
    if (s->iconSize <= 0) {
        column(c, client, s->entries, s->top, s->selected, itemHeight);
        return;
    }
    // The texts move right of an icon column; the selection's highlight spans the whole row.
    RECT texts = client;
    texts.left += s->iconSize + c.px(4);
    // This call must stay above the next line, which declares a RECT named column and hides the
    // helper function of that name for the rest of the body.
    column(c, texts, s->entries, s->top, s->selected, itemHeight);
    RECT column{client.left, client.top, texts.left, client.bottom};
    int y = client.top;
    // This loop steps through rows exactly as ListPaint::entries does, so each highlight in the
    // icon column lines up with its highlighted text row.
    for (int i = std::max(s->top, 0); i < s->entries.count() && y < client.bottom;
         ++i, y += itemHeight) {
        if (i == s->selected)
            c.fill({column.left, y, column.right, y + itemHeight}, Theme::kHighlight);
    }
    icons(c, column, *s, itemHeight);
}

// dropped and focused are hashed because paint draws the button pressed while dropped and
// highlights the field while focused.
std::uint64_t ComboBox::State::appearance(WindowSystem&) const {
    AppearanceHash h;
    addEntries(h, entries);
    return h.add(selected).add(dropped).add(listTop).add(itemHeight).add(focused).value();
}

// The frame and the arrow button are drawn even when the state is missing. Only the text needs the
// state.
void ComboBox::paint(PaintContext& c) {
    const Window& w = c.window();
    const auto* s = dynamic_cast<const State*>(w.state.get());
    RECT field = c.bounds();
    c.fill(field, Theme::kWindow);
    c.frame(field, Theme::kFrame, c.scale());
    // The arrow button is 13 pixels wide at 96 DPI, but never wider than the control itself.
    int arrowWidth = std::min(c.px(13), c.width());
    RECT arrow{field.right - arrowWidth, field.top, field.right, field.bottom};
    c.button(arrow, s && s->dropped, c.scale());
    c.arrow(arrow, Arrow::Down, c.enabled() ? Theme::kText : Theme::kGrayText);
    if (!s || s->hasEdit)
        return; // the edit field draws itself
    RECT text{field.left + c.scale(), field.top + c.scale(), arrow.left, field.bottom - c.scale()};
    // The field is highlighted only while it has focus and its list is closed.
    bool highlight = s->focused && !s->dropped;
    if (highlight)
        c.fill(text, Theme::kHighlight);
    Color colour = highlight     ? Theme::kHighlightText
                   : c.enabled() ? Theme::kText
                                 : Theme::kGrayText;
    c.text({text.left + c.px(2), text.top, text.right, text.bottom}, std::u16string_view(w.text),
           Align::Left, colour);
}

// The dropped list hashes as its combo box does, so any change to the combo box's entries or
// selection repaints the list too. It hashes to 0 once the combo box is gone.
std::uint64_t ComboList::State::appearance(WindowSystem& windows) const {
    // The list shows its combo box's entries.
    Window* w = windows.windowLocked(combo);
    return w && w->state ? w->state->appearance(windows) : 0;
}

void ComboList::paint(PaintContext& c) {
    RECT client = c.client();
    c.fill(client, Theme::kWindow);
    const auto* s = dynamic_cast<const State*>(c.window().state.get());
    if (!s)
        return;
    // The list draws the combo box's entries, scrolled to the combo's listTop and sized by the
    // combo window's scale rather than its own.
    Window* combo = c.windows().windowLocked(s->combo);
    const auto* cs = combo ? dynamic_cast<const ComboBox::State*>(combo->state.get()) : nullptr;
    if (cs)
        column(c, client, cs->entries, cs->listTop, cs->selected, cs->itemHeight * combo->scale);
}

} // namespace device
