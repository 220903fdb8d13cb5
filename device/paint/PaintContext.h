#pragma once

// What a paint routine gets: a cairo context on the frame buffer whose origin is the window's
// top-left corner in panel pixels, clipped to the part of the window that needs drawing, the
// window's record (the window system's lock is held: read records, call no window procedure
// and no platform function), and helpers that draw with exact pixel edges in the platform's
// look.
//
// Every coordinate here is in panel pixels relative to the window's rectangle. Sizes that the
// look gives at 96 DPI are multiplied by scale() (2 at 192 DPI, for hi-res aware programs and
// doubled ones alike: a doubled program's rectangles are already doubled).

#include <string_view>

#include <cairo.h>

#include "device/paint/MnemonicText.h"
#include "device/paint/Theme.h"
#include "platform/window.h"

namespace device {

class DibImage;
class WindowSystem;
struct Window;

enum class Align { Left, Center, Right };
enum class Arrow { Up, Down, Left, Right };

class PaintContext {
public:
    PaintContext(cairo_t* cr, WindowSystem& windows, const Window& window, int logicalDpi);

    cairo_t* cairo() const { return m_cr; }
    WindowSystem& windows() const { return m_windows; }
    const Window& window() const { return m_window; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    RECT bounds() const { return {0, 0, m_width, m_height}; }
    // The client area, relative to the window's rectangle.
    RECT client() const { return m_client; }
    // 1 at 96 DPI, 2 at 192.
    int scale() const { return m_scale; }
    // A length given at 96 DPI, in panel pixels.
    int px(int at96) const { return at96 * m_scale; }
    bool enabled() const;

    // --- Shapes (exact edges, no smoothing) ---
    void fill(const RECT& r, Color color);
    // A frame of the given thickness inside r.
    void frame(const RECT& r, Color color, int thickness = 1);
    // The focus cue: a dotted frame one pixel wide (scale() at 192 DPI) inside r.
    void focusFrame(const RECT& r, Color color);
    // A raised (or pressed) button face with a black frame: push buttons, arrow buttons.
    void button(const RECT& r, bool pressed, int frameThickness = 1);
    // A filled triangle pointing in a direction, centred in box.
    void arrow(const RECT& box, Arrow direction, Color color);
    // A tick filling most of box.
    void tick(const RECT& box, Color color);
    // A filled circle inside box (radio buttons).
    void disc(const RECT& box, Color color);
    void circle(const RECT& box, Color color);
    // A triangle standing on box's bottom edge with its apex at the top centre, filled and
    // outlined (the warning sign).
    void triangle(const RECT& box, Color fill, Color edge);
    // Part of a bitmap (source pixels from, clipped to the image) with its top-left corner at
    // at, each source pixel a scale x scale block.
    void image(const DibImage& image, const RECT& from, POINT at, int scale);
    // The whole image scaled into to (nearest pixel).
    void image(const DibImage& image, const RECT& to);

    // --- Text (the dialog font: 13-pixel lines at 96 DPI) ---
    void setFont(bool bold = false);
    int lineHeight() const { return px(Theme::kLineHeight96); }
    int textWidth(std::u16string_view text);
    // One line whose line box has its top-left corner at (x, top).
    void text(int x, int top, std::u16string_view text, Color color);
    // One line, aligned in r horizontally and centred vertically; "&x" underlines x.
    void text(const RECT& r, std::u16string_view text, Align align, Color color);
    void text(const RECT& r, const MnemonicText& text, Align align, Color color);

private:
    void setColor(Color color);
    int baseline(int top);

    cairo_t* m_cr;
    WindowSystem& m_windows;
    const Window& m_window;
    int m_width = 0;
    int m_height = 0;
    RECT m_client{};
    int m_scale = 1;
};

} // namespace device
