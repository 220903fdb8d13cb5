/*
 * Paints the shell's taskbar, Today screen and launcher with cairo, using each window's state read
 * under the window lock. All of their text goes through text, which centres the glyph box
 * vertically in a rect and aligns horizontally by the string's advance width. startButton draws a
 * highlight while the launcher window is visible, four coloured panes and the word Start. today
 * rotates the canvas so lines laid out for a turned screen land on the panel.
 */
#include "device/shell/ShellPaint.h"

#include <cmath>
#include <numbers>
#include <string>

#include "device/core/Text.h"
#include "device/shell/Launcher.h"
#include "device/shell/Taskbar.h"
#include "device/shell/TodayScreen.h"
#include "device/window/WindowSystem.h"

namespace device {

namespace {

void setColor(cairo_t* cr, Color c) {
    // The colour is read as 0xRRGGBB, with each 8-bit channel scaled to cairo's 0..1 range.
    cairo_set_source_rgb(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0,
                         (c & 0xFF) / 255.0);
}

bool launcherShown(WindowSystem& windows) {
    Window* w = windows.windowLocked(Launcher::findLocked(windows), false);
    return w && (w->style & WS_VISIBLE);
}

} // namespace

void ShellPaint::startButton(PaintContext& c, const RECT& start, int fontPixels) {
    // The Start button looks pressed while the launcher is open.
    if (launcherShown(c.windows()))
        c.fill(start, Theme::kHighlight);
    // The platform's flag: four panes, then the word.
    int pane = std::max(2, (start.bottom - start.top) / 6);
    // The 2x2 grid is 2*pane+1 high, so top starts it about that much above the middle. With a
    // height of 26: 13 - 4 - 1 = 8.
    int left = start.left + c.px(3), top = (start.bottom - start.top) / 2 - pane - 1;
    constexpr Color kPanes[] = {0xF25022, 0x7FBA00, 0x00A4EF, 0xFFB900};
    for (int i = 0; i < 4; ++i) {
        int x = left + (i % 2) * (pane + 1), y = top + (i / 2) * (pane + 1);
        c.fill({x, y, x + pane, y + pane}, kPanes[i]);
    }
    RECT label{left + 2 * pane + c.px(3), start.top, start.right, start.bottom};
    text(c, label, u"Start", fontPixels, true, Align::Left, Theme::kCaptionText);
}

void ShellPaint::text(PaintContext& c, const RECT& r, std::u16string_view shown, int pixels,
                      bool bold, Align align, Color color) {
    // An empty string returns before the font is touched.
    if (shown.empty())
        return;
    cairo_t* cr = c.cairo();
    c.setFont(bold);
    cairo_set_font_size(cr, pixels);
    std::string utf8 = toUtf8(shown);
    cairo_font_extents_t f;
    cairo_font_extents(cr, &f);
    cairo_text_extents_t e;
    cairo_text_extents(cr, utf8.c_str(), &e);
    int width = static_cast<int>(std::lround(e.x_advance));
    int x = align == Align::Left     ? r.left
            : align == Align::Center ? r.left + (r.right - r.left - width) / 2
                                     : r.right - width;
    double glyphs = f.ascent + f.descent;
    // The baseline is placed so the ascent+descent box sits centred in the rect. With a height of
    // 26, an ascent of 11 and a descent of 3: (26 - 14)/2 + 11 = 17.
    int baseline =
        r.top + static_cast<int>(std::lround((r.bottom - r.top - glyphs) / 2 + f.ascent));
    // save/restore keeps this call's colour and antialias setting from affecting later drawing.
    cairo_save(cr);
    setColor(cr, color);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
    cairo_move_to(cr, x, baseline);
    cairo_show_text(cr, utf8.c_str());
    cairo_restore(cr);
}

void ShellPaint::taskbar(PaintContext& c) {
    c.fill(c.bounds(), Theme::kCaption);
    auto* state = c.windows().stateLocked<TaskbarState>(c.window().handle);
    if (!state)
        return;
    if (!state->startIconHidden)
        startButton(c, state->startButton, state->fontPixels);
    RECT clock = state->clock;
    // The inset keeps the right-aligned clock off the bar's edge.
    clock.right -= c.px(3);
    text(c, clock, state->clockText, state->fontPixels, state->fontBold, Align::Right,
         Theme::kCaptionText);
}

void ShellPaint::today(PaintContext& c) {
    c.fill(c.bounds(), Theme::kWindow);
    auto* state = c.windows().stateLocked<TodayState>(c.window().handle);
    if (!state)
        return;
    cairo_t* cr = c.cairo();
    cairo_save(cr);
    // The lines were laid out on the screen as turned; turn them onto the panel.
    switch (state->rotation) {
    case 90:
        // Rotating by 90 degrees turns a point (x, y) into (width - y, x), and the translation
        // keeps the rotated lines inside the surface. 180 and 270 degrees follow the same pattern.
        cairo_translate(cr, c.width(), 0);
        cairo_rotate(cr, std::numbers::pi / 2);
        break;
    case 180:
        cairo_translate(cr, c.width(), c.height());
        cairo_rotate(cr, std::numbers::pi);
        break;
    case 270:
        cairo_translate(cr, 0, c.height());
        cairo_rotate(cr, -std::numbers::pi / 2);
        break;
    default:
        break;
    }
    for (std::size_t i = 0; i < state->lines.size(); ++i) {
        // The date in the system font's weight, the owner below it in the accent colour.
        Color color = i == 0 ? Theme::kText : Theme::kCaption;
        text(c, state->lines[i].rect, state->lines[i].text, state->fontPixels, state->fontBold,
             Align::Left, color);
    }
    cairo_restore(cr);
}

void ShellPaint::launcher(PaintContext& c) {
    c.fill(c.bounds(), Theme::kWindow);
    auto* state = c.windows().stateLocked<LauncherState>(c.window().handle);
    if (state) {
        for (std::size_t i = 0; i < state->entries.size(); ++i) {
            // Rows are stacked from the window's top, each rowHeight high, with no gaps.
            int top = static_cast<int>(i) * state->rowHeight;
            RECT row{c.px(4), top, c.width() - c.px(4), top + state->rowHeight};
            text(c, row, state->entries[i].name, state->fontPixels, state->fontBold, Align::Left,
                 Theme::kText);
        }
    }
    // The frame is drawn last, so it stays on top of any row that reaches the edge.
    c.frame(c.bounds(), Theme::kFrame, c.scale());
}

} // namespace device
