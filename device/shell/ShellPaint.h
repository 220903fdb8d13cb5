#pragma once

// How the shell's windows look: the taskbar a band in the title-bar colour with the Start
// button at its left and the clock at its right, the Today screen white with its lines, the
// launcher a framed list. Their text is drawn at the sizes the shell worked out from the display
// settings, not in the dialog font.

#include <string_view>

#include "device/paint/PaintContext.h"

namespace device {

class ShellPaint {
public:
    static void taskbar(PaintContext& c);
    // The taskbar's Start button (flag and word) in start.
    static void startButton(PaintContext& c, const RECT& start, int fontPixels);
    static void today(PaintContext& c);
    static void launcher(PaintContext& c);
    // One line in DejaVu Sans of this many pixels, aligned in r and centred vertically.
    static void text(PaintContext& c, const RECT& r, std::u16string_view text, int pixels,
                     bool bold, Align align, Color color);
};

} // namespace device
