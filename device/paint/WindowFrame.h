#pragma once

// What the system draws of every window it paints besides the class's own routine: a dialog's
// white background, and the non-client area of a window that has one: the border and the title
// bar (blue, the caption in white bold, and the OK button for WS_EX_CAPTIONOKBTN).

#include "platform/window.h"

namespace device {

class PaintContext;
class WindowSystem;
struct Window;

class WindowFrame {
public:
    // Before the class's routine: the dialog background.
    static void paintBackground(PaintContext& context);
    // After it: border and title bar.
    static void paintNonClient(PaintContext& context);
    // The title bar's OK button relative to the window's rectangle; empty when it has none.
    static RECT okButtonRect(WindowSystem& windows, const Window& window);
};

} // namespace device
