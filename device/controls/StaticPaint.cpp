// How a static looks: its lines of text aligned as its style says and broken at word
// boundaries to fit its width (not SS_LEFTNOWORDWRAP), or one of the system's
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

// Breaks one line at word boundaries into pieces no wider than width, as the platform's
// statics do; a word wider than the whole line stays on a line of its own (clipped). The
// mnemonic's underline follows its character into the piece it lands in.
std::vector<MnemonicText> wrap(PaintContext& c, const MnemonicText& line, int width) {
    std::vector<MnemonicText> out;
    const std::u16string& t = line.text;
    std::size_t start = 0;
    while (start < t.size()) {
        std::size_t end = start; // the end of the longest piece that fits
        std::size_t pos = start;
        while (pos < t.size()) {
            std::size_t wordEnd = t.find(u' ', pos);
            if (wordEnd == t.npos)
                wordEnd = t.size();
            if (end != start &&
                c.textWidth(std::u16string_view(t).substr(start, wordEnd - start)) > width)
                break;
            end = wordEnd;
            pos = wordEnd + 1;
        }
        MnemonicText piece;
        piece.text = t.substr(start, end - start);
        if (line.underline >= static_cast<int>(start) && line.underline < static_cast<int>(end)) {
            piece.underline = line.underline - static_cast<int>(start);
            piece.mnemonic = line.mnemonic;
        }
        out.push_back(std::move(piece));
        start = end;
        while (start < t.size() && t[start] == u' ')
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
    std::vector<MnemonicText> shown;
    for (const MnemonicText& line : lines(w.text, w.style)) {
        if (type == SS_LEFTNOWORDWRAP) {
            shown.push_back(line);
            continue;
        }
        for (MnemonicText& piece : wrap(c, line, client.right - client.left))
            shown.push_back(std::move(piece));
    }
    for (const MnemonicText& line : shown) {
        if (top >= client.bottom)
            break;
        c.text({client.left, top, client.right, top + c.lineHeight()}, line, align, text);
        top += c.lineHeight();
    }
}

} // namespace device
