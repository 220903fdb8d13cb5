/*
 * Draws what the system adds around a class's own paint routine. A white fill goes behind dialogs
 * first. Afterwards comes a black border as wide as the client area's left inset. A window with a
 * caption also gets a blue title bar holding the clipped bold caption and, when the window has
 * one, an OK button. All coordinates are relative to the window's rectangle.
 */
#include "device/paint/WindowFrame.h"

#include <algorithm>

#include "device/paint/PaintContext.h"
#include "device/window/WindowSystem.h"

namespace device {

namespace {

// A full-screen dialog's caption is the navigation bar's: it has no band of its own.
bool hasCaption(const Window& w) {
    // Both bits of WS_CAPTION must be set, because that style combines the border and dialog-frame
    // bits.
    return (w.style & WS_CAPTION) == WS_CAPTION && !WindowSystem::inNavigationBar(w);
}

} // namespace

void WindowFrame::paintBackground(PaintContext& c) {
    if (c.window().dialog)
        c.fill(c.bounds(), Theme::kWindow);
}

RECT WindowFrame::okButtonRect(WindowSystem& windows, const Window& w) {
    return windows.captionOkRectLocked(w);
}

void WindowFrame::paintNonClient(PaintContext& c) {
    const Window& w = c.window();
    RECT client = c.client();
    RECT all = c.bounds();
    // The border width is the client area's left inset. For example, a client starting at x=2
    // gives 2-pixel strips on the left, right and bottom. The top strip is drawn only without a
    // caption, whose bar covers that area instead.
    int border = client.left;
    if (border > 0) {
        c.fill({0, 0, border, all.bottom}, Theme::kFrame);
        c.fill({all.right - border, 0, all.right, all.bottom}, Theme::kFrame);
        c.fill({0, all.bottom - border, all.right, all.bottom}, Theme::kFrame);
        if (!hasCaption(w))
            c.fill({0, 0, all.right, border}, Theme::kFrame);
    }
    if (!hasCaption(w))
        return;
    RECT bar{0, 0, all.right, client.top};
    c.fill(bar, Theme::kCaption);
    RECT ok = okButtonRect(c.windows(), w);
    // The caption text runs from 4 scaled pixels in up to the OK button's left edge, or to the
    // bar's right end when the button rectangle is empty.
    RECT captionText{bar.left + c.px(4), bar.top, (ok.right > ok.left ? ok.left : bar.right),
                     bar.bottom};
    c.setFont(true);
    cairo_save(c.cairo());
    // The width is clamped at zero for a button that starts left of the text, and the clip keeps a
    // long caption from running under the button.
    cairo_rectangle(c.cairo(), captionText.left, captionText.top,
                    std::max(0L, long(captionText.right - captionText.left)),
                    captionText.bottom - captionText.top);
    cairo_clip(c.cairo());
    c.text(captionText, w.text, Align::Left, Theme::kCaptionText);
    cairo_restore(c.cairo());
    if (ok.right > ok.left) {
        RECT face{ok.left + c.px(2), ok.top + c.px(1), ok.right - c.px(2), ok.bottom - c.px(1)};
        c.frame(face, Theme::kCaptionText, c.scale());
        c.text(face, std::u16string_view(u"ok"), Align::Center, Theme::kCaptionText);
    }
    // Restores the regular font that setFont(true) replaced for the bold caption.
    c.setFont(false);
}

} // namespace device
