// How a static looks: its lines of text aligned as its style says and broken at spaces to fit
// (except SS_LEFTNOWORDWRAP), or one of the system's icons (a message box's) as a plain symbol.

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
    case kIconExclamation: {
        // The warning sign: a yellow triangle with a black "!" in its lower part.
        c.triangle(box, Theme::kWarningYellow, Theme::kText);
        RECT lower{box.left, box.top + size / 4, box.right, box.bottom};
        c.setFont(true);
        c.text(lower, std::u16string_view(u"!"), Align::Center, Theme::kText);
        c.setFont(false);
        return;
    }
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

// Breaks a line at spaces so that each piece fits width, as SS_LEFT, SS_CENTER and SS_RIGHT
// statics do; a word wider than width stands alone and is cut at the edge.
std::vector<MnemonicText> wrap(PaintContext& c, const MnemonicText& line, int width) {
    std::vector<MnemonicText> out;
    const std::u16string& text = line.text;
    auto piece = [&](std::size_t from, std::size_t to) {
        MnemonicText p;
        p.text = text.substr(from, to - from);
        int at = line.underline - static_cast<int>(from);
        if (line.underline >= 0 && at >= 0 && at < static_cast<int>(p.text.size())) {
            p.underline = at;
            p.mnemonic = line.mnemonic;
        }
        out.push_back(std::move(p));
    };
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.size();
        if (c.textWidth(std::u16string_view(text).substr(start)) > width) {
            // The longest run of whole words that fits; at least one word.
            std::size_t fit = text.find(u' ', start);
            for (std::size_t space = fit; space != text.npos; space = text.find(u' ', space + 1)) {
                if (c.textWidth(std::u16string_view(text).substr(start, space - start)) > width)
                    break;
                fit = space;
            }
            if (fit != text.npos)
                end = fit;
        }
        piece(start, end);
        start = end;
        while (start < text.size() && text[start] == u' ')
            ++start;
    }
    if (out.empty())
        out.push_back(line);
    return out;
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
    bool wraps = type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT;
    for (const MnemonicText& raw : lines(w.text, w.style)) {
        for (const MnemonicText& line :
             wraps ? wrap(c, raw, client.right - client.left) : std::vector{raw}) {
            if (top >= client.bottom)
                return;
            c.text({client.left, top, client.right, top + c.lineHeight()}, line, align, text);
            top += c.lineHeight();
        }
    }
}

} // namespace device
