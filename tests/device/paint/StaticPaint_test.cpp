// How a static draws its text: broken at spaces to fit its width unless SS_LEFTNOWORDWRAP.

#include <algorithm>

#include <gtest/gtest.h>

#include "device/controls/Static.h"
#include "device/paint/PaintContext.h"
#include "device/window/WindowSystem.h"
#include "tests/device/paint/PaintFixture.h"

namespace paint_test {

namespace {

class StaticPaint : public PaintFixture {};

// Statics break their text at spaces to fit their width, except SS_LEFTNOWORDWRAP ones.
TEST_F(StaticPaint, TextWrapsAtSpaces) {
    const std::u16string text = u"alpha bravo charlie delta";
    constexpr int kHeight = 91, kLine = 13;
    // Pixels of the static drawn width pixels wide.
    auto draw = [&](DWORD style, int width, auto&& measure) {
        std::vector<std::uint16_t> pixels(static_cast<std::size_t>(width * kHeight), kWhite);
        cairo_surface_t* surface =
            cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels.data()),
                                                CAIRO_FORMAT_RGB16_565, width, kHeight, width * 2);
        cairo_t* cr = cairo_create(surface);
        device::Window window;
        window.rect = {0, 0, width, kHeight};
        window.style = WS_CHILD | WS_VISIBLE | style;
        window.text = text;
        {
            std::lock_guard lock(dev().windows().lock());
            device::PaintContext context(cr, dev().windows(), window, 96);
            measure(context);
            device::Static::paint(context);
        }
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        cairo_surface_destroy(surface);
        return pixels;
    };
    // Wide enough for the longest word, too narrow for any two.
    int width = 0;
    draw(SS_LEFT, 8, [&](device::PaintContext& c) {
        width = c.textWidth(u"charlie") + 4;
        EXPECT_GT(c.textWidth(u"alpha bravo"), width);
    });
    struct Case {
        DWORD style;
        int lines; // text lines with ink
    } cases[] = {{SS_LEFT, 4}, {SS_CENTER, 4}, {SS_RIGHT, 4}, {SS_LEFTNOWORDWRAP, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        auto pixels = draw(c.style, width, [](device::PaintContext&) {});
        int inked = 0;
        for (int top = 0; top + kLine <= kHeight; top += kLine)
            inked +=
                std::any_of(pixels.begin() + top * width, pixels.begin() + (top + kLine) * width,
                            [](std::uint16_t p) { return p != kWhite; });
        EXPECT_EQ(inked, c.lines);
    }
}

} // namespace

} // namespace paint_test
