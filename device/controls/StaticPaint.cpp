// How a static looks: its lines of text aligned as its style says, or one of the system's
// icons (a message box's) drawn as a plain symbol.

#include "device/controls/Static.h"
#include "device/paint/AppearanceHash.h"
#include "device/paint/PaintContext.h"

namespace device {

namespace {

constexpr WORD kIconHand = 32513;
constexpr WORD kIconQuestion = 32514;
constexpr WORD kIconExclamation = 32515;
constexpr WORD kIconAsterisk = 32516;

void systemIcon(PaintContext& c, WORD ordinal) {
    int size = std::min(c.width(), c.height());
    RECT box{0, 0, size, size};
    const char16_t* sign = nullptr;
    Color colour = 0;
    switch (ordinal) {
    case kIconHand:
        colour = 0xD42020, sign = u"\u00D7";
        break;
    case kIconQuestion:
        colour = 0x316AC5, sign = u"?";
        break;
    case kIconExclamation:
        colour = 0xE8B000, sign = u"!";
        break;
    case kIconAsterisk:
        colour = 0x316AC5, sign = u"i";
        break;
    default:
        return; // a program's own icon: this device does not draw icon resources yet
    }
    c.disc(box, colour);
    c.setFont(true);
    c.text(box, std::u16string_view(sign), Align::Center, Theme::kCaptionText);
    c.setFont(false);
}

} // namespace

std::uint64_t Static::State::appearance(WindowSystem&) const {
    return AppearanceHash()
        .add(std::u16string_view(imageName))
        .add(imageOrdinal)
        .add(image)
        .value();
}

void Static::paint(PaintContext& c) {
    const Window& w = c.window();
    DWORD type = w.style & SS_TYPEMASK;
    if (type == SS_ICON) {
        if (const auto* s = dynamic_cast<const State*>(w.state.get()))
            systemIcon(c, s->imageOrdinal);
        return;
    }
    if (isImage(w.style))
        return;
    Align align = type == SS_CENTER ? Align::Center : type == SS_RIGHT ? Align::Right : Align::Left;
    Color text = c.enabled() ? Theme::kText : Theme::kGrayText;
    RECT client = c.client();
    int top = client.top;
    for (const MnemonicText& line : lines(w.text, w.style)) {
        if (top >= client.bottom)
            break;
        c.text({client.left, top, client.right, top + c.lineHeight()}, line, align, text);
        top += c.lineHeight();
    }
}

} // namespace device
