#include "device/paint/Fonts.h"

#include <cstdio>
#include <mutex>

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

namespace device {

namespace {

const cairo_user_data_key_t kFaceKey{};

// A cairo face over a FreeType face; the FreeType face goes with the cairo face.
cairo_font_face_t* loadFace(FT_Library library, const char* path) {
    FT_Face face = nullptr;
    if (FT_New_Face(library, path, 0, &face) != 0)
        return nullptr;
    cairo_font_face_t* cairoFace = cairo_ft_font_face_create_for_ft_face(face, 0);
    if (cairo_font_face_status(cairoFace) != CAIRO_STATUS_SUCCESS ||
        cairo_font_face_set_user_data(cairoFace, &kFaceKey, face, [](void* f) {
            FT_Done_Face(static_cast<FT_Face>(f));
        }) != CAIRO_STATUS_SUCCESS) {
        cairo_font_face_destroy(cairoFace);
        FT_Done_Face(face);
        return nullptr;
    }
    return cairoFace;
}

} // namespace

Fonts& Fonts::instance() {
    // Leaked on purpose: cairo's caches may hold the faces until the process ends.
    static Fonts* fonts = new Fonts();
    return *fonts;
}

Fonts::Fonts() {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) == 0) {
        m_regular = loadFace(library, kRegularPath);
        m_bold = loadFace(library, kBoldPath);
        // The library stays: the faces made from it live as long as the process.
    }
    m_dejaVu = m_regular && m_bold;
    if (!m_dejaVu) {
        if (m_regular)
            cairo_font_face_destroy(m_regular);
        if (m_bold)
            cairo_font_face_destroy(m_bold);
        std::fprintf(stderr,
                     "pocket: the DejaVu fonts (%s) are missing; the panel's text uses the "
                     "system's sans face\n",
                     kRegularPath);
        m_regular =
            cairo_toy_font_face_create("sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        m_bold =
            cairo_toy_font_face_create("sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    }
}

} // namespace device
