// How a button looks: push buttons raised (pressed while held, a thicker frame for the default
// one, a dotted focus frame inside the focused one), check boxes and radio buttons as a box or
// circle beside their text, group boxes as a frame with the caption in its top edge.

#include "device/controls/Button.h"
#include "device/paint/AppearanceHash.h"
#include "device/paint/MnemonicText.h"
#include "device/paint/PaintContext.h"

namespace device {

namespace {

void pushButton(PaintContext& c, const Button::State& s, const MnemonicText& label, Color text) {
    bool isDefault = s.type == BS_DEFPUSHBUTTON;
    c.button(c.bounds(), s.pushed, isDefault ? c.px(2) : c.px(1));
    RECT inside = c.bounds();
    if (s.pushed) {
        inside.left += c.scale();
        inside.right += c.scale();
        inside.top += c.scale();
        inside.bottom += c.scale();
    }
    c.text(inside, label, Align::Center, text);
    // The focused button shows it, so a user sees which one Enter presses.
    if (s.focused) {
        int inset = c.px(3);
        c.focusFrame({inset, inset, c.width() - inset, c.height() - inset}, Theme::kText);
    }
}

void checkOrRadio(PaintContext& c, const Button::State& s, const MnemonicText& label, Color text) {
    int box = c.px(Theme::kCheckBox96);
    bool leftText = (c.window().style & BS_LEFTTEXT) != 0;
    int top = (c.height() - box) / 2;
    int left = leftText ? c.width() - box : 0;
    RECT square{left, top, left + box, top + box};
    Color mark = c.enabled() && s.check != BST_INDETERMINATE ? Theme::kText : Theme::kGrayText;
    if (Button::isRadio(s.type)) {
        c.disc(square, Theme::kWindow);
        c.circle(square, Theme::kFrame);
        if (s.check == BST_CHECKED) {
            int inset = box / 3;
            c.disc({square.left + inset, square.top + inset, square.right - inset,
                    square.bottom - inset},
                   Theme::kText);
        }
    } else {
        c.fill(square, Theme::kWindow);
        c.frame(square, Theme::kFrame, c.scale());
        if (s.check != BST_UNCHECKED)
            c.tick({square.left + c.scale(), square.top + c.scale(), square.right - c.scale(),
                    square.bottom - c.scale()},
                   mark);
    }
    int gap = c.px(4);
    RECT textArea = leftText ? RECT{0, 0, square.left - gap, c.height()}
                             : RECT{square.right + gap, 0, c.width(), c.height()};
    c.text(textArea, label, Align::Left, text);
}

void groupBox(PaintContext& c, const MnemonicText& label, Color text) {
    int middle = c.lineHeight() / 2;
    c.frame({0, middle, c.width(), c.height()}, Theme::kShadow, c.scale());
    if (label.text.empty())
        return;
    int left = c.px(6);
    int width = c.textWidth(label.text) + c.px(4);
    c.fill({left, 0, left + width, c.lineHeight()}, Theme::kWindow);
    c.text({left + c.px(2), 0, left + width, c.lineHeight()}, label, Align::Left, text);
}

} // namespace

std::uint64_t Button::State::appearance(WindowSystem&) const {
    return AppearanceHash().add(type).add(check).add(pushed).add(focused).value();
}

void Button::paint(PaintContext& c) {
    const auto* s = dynamic_cast<const State*>(c.window().state.get());
    if (!s)
        return;
    MnemonicText label = MnemonicText::parse(c.window().text);
    Color text = c.enabled() ? Theme::kText : Theme::kGrayText;
    if (s->type == BS_GROUPBOX)
        groupBox(c, label, text);
    else if (isCheckBox(s->type) || isRadio(s->type))
        checkOrRadio(c, *s, label, text);
    else
        pushButton(c, *s, label, text);
}

} // namespace device
