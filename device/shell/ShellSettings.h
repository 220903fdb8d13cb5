#pragma once

// The display settings the shell reads at boot (and after every soft reset), so that a switch of
// display mode shows once the device is up again. Missing or unusable values fall back to the
// ROM's SE-mode defaults, scaled to the logical DPI where that makes sense.
//
// Font heights are kept as the registry holds them, in hundredths of a point (900 is the 9-point
// system font); fontPixels turns one into pixels at a DPI: height * dpi / 7200, so 900 gives 24
// pixels at 192 DPI and 12 at 96.

#include <string>

namespace device {

class Display;
class Registry;

struct ShellSettings {
    int menuBarHeight = 52;      // panel pixels: the taskbar and the menu bar
    int logicalDpi = 192;        // the display's (HKLM\Drivers\Display\GPE LogicalPixelsX)
    int todayDpi = 192;          // HKCU\Software\Microsoft\Today DPI
    int watermarkDpi = 192;      // ... WatermarkDPI
    int systemFontHeight = 900;  // HKLM\System\GDI\SysFnt Ht
    bool systemFontBold = false; // ... Wt 700 (400 is regular)
    int barFontHeight = 800;     // HKLM\System\GWE\Menu\BarFnt Ht
    bool barFontBold = true;     // ... Wt
    int rotation = 0;            // the display's, in degrees: 0, 90, 180 or 270
    std::u16string ownerName;    // HKCU\ControlPanel\Owner Name, or ""

    // The display's settings come from its snapshot, the shell's own from the registry.
    static ShellSettings read(Registry& registry, const Display& display);
    // Pixels of a font height (hundredths of a point) at a DPI, at least 6.
    static int fontPixels(int height, int dpi);
};

} // namespace device
