/*
 * Implements the drawing helpers a paint routine gets. Each shape is built from whole-pixel
 * rectangle fills or cairo paths in the colour chosen by setColor, and the constructor turns
 * antialiasing off so that edges land on exact pixels. Lengths given at 96 DPI are multiplied by
 * m_scale, which the constructor derives from the logical DPI. Text uses the shared Fonts faces.
 * setFont picks the face and size, textWidth and baseline measure with the current font, and the
 * text overloads centre a line in its line box and draw the mnemonic underline as a filled
 * rectangle.
 */
#include "device/paint/PaintContext.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "device/core/Text.h"
#include "device/paint/DibImage.h"
#include "device/paint/Fonts.h"
#include "device/window/WindowSystem.h"

namespace device {

// Width and height come from the window's rectangle, so bounds() starts at (0, 0). Any DPI of 192
// or more gives scale 2 and anything lower gives 1, so 144 DPI still draws at scale 1.
PaintContext::PaintContext(cairo_t* cr, WindowSystem& windows, const Window& window, int logicalDpi)
    : m_cr(cr), m_windows(windows), m_window(window), m_width(window.rect.right - window.rect.left),
      m_height(window.rect.bottom - window.rect.top), m_client(windows.clientInsetsLocked(window)),
      m_scale(logicalDpi >= 192 ? 2 : 1) {
    // With antialiasing off, rectangle fills and paths get hard edges. Text turns grey
    // antialiasing on only inside its own save/restore.
    cairo_set_antialias(m_cr, CAIRO_ANTIALIAS_NONE);
    // A regular face at the scaled size is set up front, so textWidth and baseline can measure
    // even if a routine never calls setFont.
    setFont(false);
}

bool PaintContext::enabled() const {
    return !(m_window.style & WS_DISABLED);
}

void PaintContext::setColor(Color c) {
    // Color is 0xRRGGBB: each byte is shifted down and divided by 255, so 0x808080 gives about
    // 0.502 for each channel.
    cairo_set_source_rgb(m_cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0,
                         (c & 0xFF) / 255.0);
}

void PaintContext::fill(const RECT& r, Color color) {
    // Empty or inverted rectangles draw nothing, so callers may pass rectangles shrunk past zero.
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    setColor(color);
    cairo_rectangle(m_cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
    cairo_fill(m_cr);
}

void PaintContext::frame(const RECT& r, Color color, int t) {
    // When the frame would leave no inside, for example a 4-pixel-wide box with thickness 2, the
    // whole rectangle is filled instead.
    if (r.right - r.left <= 2 * t || r.bottom - r.top <= 2 * t) {
        fill(r, color);
        return;
    }
    // The top and bottom strips span the full width. The side strips run only between them, so no
    // pixel is filled twice.
    fill({r.left, r.top, r.right, r.top + t}, color);
    fill({r.left, r.bottom - t, r.right, r.bottom}, color);
    fill({r.left, r.top + t, r.left + t, r.bottom - t}, color);
    fill({r.right - t, r.top + t, r.right, r.bottom - t}, color);
}

void PaintContext::button(const RECT& r, bool pressed, int frameThickness) {
    int t = frameThickness;
    // The face covers the whole rectangle first, and the frame drawn last covers its outer t
    // pixels.
    fill(r, pressed ? Theme::kFacePressed : Theme::kFace);
    int s = m_scale;
    RECT in{r.left + t, r.top + t, r.right - t, r.bottom - t};
    // The bevel is one scale unit wide inside the frame. It is skipped when pressed, which leaves
    // a flat face, or when the inside is too small for two bevel lines.
    if (!pressed && in.right - in.left > 2 * s && in.bottom - in.top > 2 * s) {
        // Light along the top and left, shadow along the bottom and right.
        fill({in.left, in.top, in.right, in.top + s}, Theme::kLight);
        fill({in.left, in.top, in.left + s, in.bottom}, Theme::kLight);
        // Shadow is drawn after light, so the bottom-left and top-right corner pixels end up in
        // the shadow colour.
        fill({in.left, in.bottom - s, in.right, in.bottom}, Theme::kShadow);
        fill({in.right - s, in.top, in.right, in.bottom}, Theme::kShadow);
    }
    frame(r, Theme::kFrame, t);
}

void PaintContext::image(const DibImage& image, const RECT& from, POINT at, int scale) {
    // The source rectangle is clipped to the image: for a 16x16 image, from = {-2, 4, 20, 8}
    // becomes {0, 4, 16, 8}.
    RECT src{std::max<LONG>(0, from.left), std::max<LONG>(0, from.top),
             std::min<LONG>(image.width(), from.right),
             std::min<LONG>(image.height(), from.bottom)};
    if (src.right <= src.left || src.bottom <= src.top || scale < 1)
        return;
    int width = src.right - src.left, height = src.bottom - src.top;
    // cairo reads the pixels in place; the image outlives the paint call.
    auto* data =
        const_cast<std::uint32_t*>(image.pixels().data() + src.top * image.width() + src.left);
    // The surface starts at the first clipped pixel but keeps the full image's stride of width * 4
    // bytes, so each row steps over the pixels outside the source rectangle. RGB24 ignores the top
    // byte, which matches the 0x00RRGGBB pixels.
    cairo_surface_t* surface =
        cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(data),
                                            CAIRO_FORMAT_RGB24, width, height, image.width() * 4);
    cairo_save(m_cr);
    cairo_translate(m_cr, at.x, at.y);
    cairo_scale(m_cr, scale, scale);
    cairo_set_source_surface(m_cr, surface, 0, 0);
    // Nearest filtering makes each source pixel a solid scale x scale block instead of a blend.
    cairo_pattern_set_filter(cairo_get_source(m_cr), CAIRO_FILTER_NEAREST);
    // The filled rectangle is width x height in scaled user space, which is width*scale by
    // height*scale panel pixels, so nothing beyond the source rectangle is sampled.
    cairo_rectangle(m_cr, 0, 0, width, height);
    cairo_fill(m_cr);
    cairo_restore(m_cr);
    // The surface is destroyed only after cairo_restore has dropped the source pattern that refers
    // to it.
    cairo_surface_destroy(surface);
}

void PaintContext::image(const DibImage& image, const RECT& to) {
    int width = to.right - to.left, height = to.bottom - to.top;
    if (width <= 0 || height <= 0 || image.width() <= 0 || image.height() <= 0)
        return;
    auto* data = const_cast<std::uint32_t*>(image.pixels().data());
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(data), CAIRO_FORMAT_RGB24, image.width(), image.height(),
        image.width() * 4);
    cairo_save(m_cr);
    cairo_rectangle(m_cr, to.left, to.top, width, height);
    // The clip keeps the scaled image inside to, since cairo_paint covers the whole current clip.
    cairo_clip(m_cr);
    cairo_translate(m_cr, to.left, to.top);
    // Separate factors stretch the image to fill to exactly: a 32x32 image drawn into a 48x24 box
    // scales by 1.5 across and 0.75 down.
    cairo_scale(m_cr, double(width) / image.width(), double(height) / image.height());
    cairo_set_source_surface(m_cr, surface, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(m_cr), CAIRO_FILTER_NEAREST);
    cairo_paint(m_cr);
    cairo_restore(m_cr);
    cairo_surface_destroy(surface);
}

void PaintContext::arrow(const RECT& box, Arrow direction, Color color) {
    // For a 12x9 box, half is 9 / 3 = 3. The base runs from -3 to 3 at y -1.5 and the apex sits at
    // y 2, around the centre (6, 4.5).
    int w = box.right - box.left, h = box.bottom - box.top;
    // Half the base of the triangle; its height is the same.
    int half = std::max(1, std::min(w, h) / 3);
    double cx = box.left + w / 2.0, cy = box.top + h / 2.0;
    setColor(color);
    cairo_save(m_cr);
    cairo_translate(m_cr, cx, cy);
    // The path is built pointing down and the rotation turns it: half a turn for Up, -90 degrees
    // for Right and +90 degrees for Left, since cairo's y axis points down.
    double angle = direction == Arrow::Down    ? 0
                   : direction == Arrow::Up    ? M_PI
                   : direction == Arrow::Right ? -M_PI / 2
                                               : M_PI / 2;
    cairo_rotate(m_cr, angle);
    cairo_move_to(m_cr, -half, -half / 2.0);
    cairo_line_to(m_cr, half, -half / 2.0);
    cairo_line_to(m_cr, 0, half / 2.0 + 0.5);
    cairo_close_path(m_cr);
    cairo_fill(m_cr);
    cairo_restore(m_cr);
}

void PaintContext::tick(const RECT& box, Color color) {
    double w = box.right - box.left, h = box.bottom - box.top;
    setColor(color);
    cairo_save(m_cr);
    // The stroke is a sixth of the box width but at least 1.5, so a 12-pixel box gets 2 and small
    // boxes still show a visible tick.
    cairo_set_line_width(m_cr, std::max(1.5, w / 6));
    // The points are fixed fractions of the box: a short arm from (20%, 50%) down to (42%, 75%),
    // then a long arm up to (82%, 25%).
    cairo_move_to(m_cr, box.left + w * 0.2, box.top + h * 0.5);
    cairo_line_to(m_cr, box.left + w * 0.42, box.top + h * 0.75);
    cairo_line_to(m_cr, box.left + w * 0.82, box.top + h * 0.25);
    cairo_stroke(m_cr);
    cairo_restore(m_cr);
}

void PaintContext::disc(const RECT& box, Color color) {
    setColor(color);
    double w = box.right - box.left, h = box.bottom - box.top;
    // No save/restore is needed because only the path and the source colour change, as with fill.
    cairo_arc(m_cr, box.left + w / 2, box.top + h / 2, std::min(w, h) / 2, 0, 2 * M_PI);
    cairo_fill(m_cr);
}

void PaintContext::focusFrame(const RECT& r, Color color) {
    int d = m_scale;
    // Dots are d x d squares with gaps of d. A loop stops when the next dot would cross the edge,
    // so a 10-wide r at scale 1 gets dots at x offsets 0, 2, 4, 6 and 8.
    for (int x = r.left; x + d <= r.right; x += 2 * d) {
        fill({x, r.top, x + d, r.top + d}, color);
        fill({x, r.bottom - d, x + d, r.bottom}, color);
    }
    for (int y = r.top; y + d <= r.bottom; y += 2 * d) {
        fill({r.left, y, r.left + d, y + d}, color);
        fill({r.right - d, y, r.right, y + d}, color);
    }
}

void PaintContext::triangle(const RECT& box, Color fill, Color edge) {
    // The outline is scale pixels wide and centred on the path, so the path is inset by half a
    // line to keep the stroke inside box.
    double line = m_scale;
    double l = box.left + line / 2, r = box.right - line / 2;
    double t = box.top + line / 2, b = box.bottom - line / 2;
    cairo_save(m_cr);
    cairo_move_to(m_cr, (l + r) / 2, t);
    cairo_line_to(m_cr, r, b);
    cairo_line_to(m_cr, l, b);
    cairo_close_path(m_cr);
    setColor(fill);
    // fill_preserve keeps the path, so the same outline is then stroked in the edge colour.
    cairo_fill_preserve(m_cr);
    setColor(edge);
    cairo_set_line_width(m_cr, line);
    cairo_set_line_join(m_cr, CAIRO_LINE_JOIN_MITER);
    cairo_stroke(m_cr);
    cairo_restore(m_cr);
}

void PaintContext::circle(const RECT& box, Color color) {
    setColor(color);
    double w = box.right - box.left, h = box.bottom - box.top;
    cairo_save(m_cr);
    cairo_set_line_width(m_cr, m_scale);
    // The radius is reduced by half the line width so the stroke's outer edge touches the box: a
    // 13-pixel box at scale 1 gets radius 6 and a stroke from 5.5 to 6.5.
    cairo_arc(m_cr, box.left + w / 2, box.top + h / 2, (std::min(w, h) - m_scale) / 2, 0, 2 * M_PI);
    cairo_stroke(m_cr);
    cairo_restore(m_cr);
}

void PaintContext::setFont(bool bold) {
    Fonts& fonts = Fonts::instance();
    cairo_set_font_face(m_cr, bold ? fonts.bold() : fonts.regular());
    // The size is the 96 DPI font size times scale, so text doubles at 192 DPI.
    cairo_set_font_size(m_cr, px(Theme::kFontSize96));
}

int PaintContext::textWidth(std::u16string_view text) {
    if (text.empty())
        return 0;
    std::string utf8 = toUtf8(text);
    cairo_text_extents_t e;
    cairo_text_extents(m_cr, utf8.c_str(), &e);
    // The advance, not the ink width, is returned so that prefix widths give pen positions, which
    // the underline code relies on.
    return static_cast<int>(std::lround(e.x_advance));
}

int PaintContext::baseline(int top) {
    cairo_font_extents_t f;
    cairo_font_extents(m_cr, &f);
    // The glyph box (ascent plus descent) is centred in the line box, with the baseline one ascent
    // below its top. With lineHeight 13, ascent 10.1 and descent 2.4, the gap is 0.25 and the
    // baseline rounds to top + 10.
    double glyphs = f.ascent + f.descent;
    return top + static_cast<int>(std::lround((lineHeight() - glyphs) / 2 + f.ascent));
}

void PaintContext::text(int x, int top, std::u16string_view text, Color color) {
    if (text.empty())
        return;
    std::string utf8 = toUtf8(text);
    setColor(color);
    cairo_save(m_cr);
    // Grey antialiasing applies only to the glyphs; cairo_restore brings back the no-antialias
    // mode for shapes.
    cairo_set_antialias(m_cr, CAIRO_ANTIALIAS_GRAY);
    cairo_move_to(m_cr, x, baseline(top));
    cairo_show_text(m_cr, utf8.c_str());
    cairo_restore(m_cr);
}

void PaintContext::text(const RECT& r, std::u16string_view shown, Align align, Color color) {
    // The text is not parsed: it gets underline -1, so an "&" is shown literally and nothing is
    // underlined.
    text(r, MnemonicText{std::u16string(shown)}, align, color);
}

void PaintContext::text(const RECT& r, const MnemonicText& shown, Align align, Color color) {
    int width = textWidth(shown.text);
    // Centring uses integer division: 41-pixel text in a 100-wide r starts at left + 29. Text
    // wider than r starts left of r.left for Center and Right.
    int x = align == Align::Left     ? r.left
            : align == Align::Center ? r.left + (r.right - r.left - width) / 2
                                     : r.right - width;
    // The line box is centred the same way, rounding toward zero.
    int top = r.top + (r.bottom - r.top - lineHeight()) / 2;
    text(x, top, shown.text, color);
    // An underline index outside the shown text draws no line.
    if (shown.underline >= 0 && shown.underline < static_cast<int>(shown.text.size())) {
        std::u16string_view all(shown.text);
        // The underline spans the pen positions before and after the marked character. It sits one
        // scale unit below the baseline, is one unit thick, and is at least one pixel wide even
        // for a zero-width character.
        int from = x + textWidth(all.substr(0, shown.underline));
        int to = x + textWidth(all.substr(0, shown.underline + 1));
        int y = baseline(top) + m_scale;
        fill({from, y, std::max(to, from + 1), y + m_scale}, color);
    }
}

} // namespace device
