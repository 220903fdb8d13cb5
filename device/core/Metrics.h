#pragma once

// The device's metrics: the panel's size in pixels, and the system's sizes in 96-DPI units,
// which scaled() turns into panel pixels at the logical DPI (96 or 192). A component keeps
// sizes of its own beside its code; the ones the system shares are here.

namespace device::metrics {

// The panel, in pixels, whatever the frame buffer or the logical DPI.
inline constexpr int kPanelWidth = 480;
inline constexpr int kPanelHeight = 640;

// In 96-DPI units.
inline constexpr int kCaptionHeight = 13;  // a title bar
inline constexpr int kCaptionOkWidth = 25; // the title bar's OK button
inline constexpr int kTaskbarHeight = 26;  // the shell's taskbar, left free by full-screen dialogs
inline constexpr int kBorder = 1;          // a window's border line
inline constexpr int kArrowWidth = 13;     // the arrow button at the right end of a combo box
inline constexpr int kBarSeparator = 6;    // a separator between a command or menu bar's buttons
// Dialog base units: the 8-point dialog font measures 6 x 13 pixels at 96 DPI.
inline constexpr int kDialogBaseX = 6;
inline constexpr int kDialogBaseY = 13;

// A size in 96-DPI units in pixels at dpi.
constexpr int scaled(int units, int dpi) {
    return units * dpi / 96;
}

} // namespace device::metrics
