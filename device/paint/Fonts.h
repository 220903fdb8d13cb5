#pragma once

// The faces the panel draws its text with: DejaVu Sans and DejaVu Sans Bold through FreeType,
// loaded once per host process. When the font files are missing the faces fall back to cairo's
// own "sans" face (what fontconfig finds), with one warning on standard error: the panel then
// looks different but still shows every text.

#include <cairo.h>

namespace device {

class Fonts {
public:
    // Where the DejaVu fonts are installed (Debian's fonts-dejavu-core).
    static constexpr const char* kRegularPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    static constexpr const char* kBoldPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

    // The faces of this host process (thread safe; made on first use, never released).
    static Fonts& instance();

    cairo_font_face_t* regular() const { return m_regular; }
    cairo_font_face_t* bold() const { return m_bold; }
    // False when the fallback faces are in use.
    bool dejaVu() const { return m_dejaVu; }

private:
    Fonts();

    cairo_font_face_t* m_regular = nullptr;
    cairo_font_face_t* m_bold = nullptr;
    bool m_dejaVu = false;
};

} // namespace device
