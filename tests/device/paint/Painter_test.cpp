// The painter: controls drawn where their templates put them, at 96 and 192 DPI; only what
// changed is drawn again; hidden windows leave nothing; a program's own window is never drawn
// over.

#include <algorithm>
#include <cstring>

#include <gtest/gtest.h>

#include "device/controls/ComboBox.h"
#include "device/core/Text.h"
#include "device/display/Display.h"
#include "device/memory/Memory.h"
#include "device/paint/PaintContext.h"
#include "device/paint/Painter.h"
#include "device/window/WindowSystem.h"
#include "tests/device/paint/PaintFixture.h"
#include "tests/modules/dialogprobe/dialogprobe_ids.h"

namespace paint_test {

namespace {

int dialogUnits(int v, int base, int per) {
    return (v * base + per / 2) / per;
}

bool inside(const RECT& r, int x, int y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

class PainterAtDpi : public PaintFixture, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        PaintFixture::SetUp();
        setLogicalDpi(static_cast<DWORD>(GetParam()));
        m_scale = GetParam() / 96;
    }
    int m_scale = 1;
};

TEST_P(PainterAtDpi, PushButtonFramesAreWhereTheTemplateSays) {
    HWND dialog = startProbe();
    ASSERT_TRUE(dialog);
    RECT client = clientOf(dialog);
    auto image = panel();
    // The probe is not hi-res aware: at 192 DPI the system doubles its 96-DPI layout.
    struct Case {
        int id;
        int x, y, cx, cy; // dialog units, from dialogprobe.rc
        int frame;        // frame thickness at 96 DPI
    } cases[] = {{IDC_SWITCH, 7, 97, 71, 14, 2}, {IDCANCEL, 83, 97, 69, 14, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        int s = m_scale;
        RECT want{client.left + dialogUnits(c.x, 6, 4) * s,
                  client.top + dialogUnits(c.y, 13, 8) * s, 0, 0};
        want.right = want.left + dialogUnits(c.cx, 6, 4) * s;
        want.bottom = want.top + dialogUnits(c.cy, 13, 8) * s;
        RECT got = rectOf(control(dialog, c.id));
        ASSERT_EQ(got.left, want.left);
        ASSERT_EQ(got.top, want.top);
        ASSERT_EQ(got.right, want.right);
        ASSERT_EQ(got.bottom, want.bottom);
        int midX = (want.left + want.right) / 2, midY = (want.top + want.bottom) / 2;
        int t = c.frame * s;
        // Each edge: black for exactly the frame's thickness, the dialog's white just outside.
        struct Probe {
            int x, y;
            std::uint16_t colour;
        } probes[] = {
            {want.left, midY, kBlack},      {want.left + t - 1, midY, kBlack},
            {want.left + t, midY, kWhite},  {want.left - 1, midY, kWhite},
            {want.right - 1, midY, kBlack}, {want.right - t, midY, kBlack},
            {want.right, midY, kWhite},     {midX, want.top, kBlack},
            {midX, want.top - 1, kWhite},   {midX, want.bottom - 1, kBlack},
            {midX, want.bottom, kWhite},
        };
        for (const Probe& p : probes)
            EXPECT_EQ(at(image, p.x, p.y), p.colour) << "at " << p.x << "," << p.y;
        // Inside the frame: the button's grey face, not the dialog's white.
        EXPECT_NE(at(image, want.left + t + 2 * s, want.bottom - t - 3 * s), kWhite);
    }
}

TEST_P(PainterAtDpi, CheckingABoxChangesOnlyTheBox) {
    HWND dialog = startProbe();
    ASSERT_TRUE(dialog);
    HWND check = control(dialog, IDC_CHECK);
    RECT r = rectOf(check);
    RECT client = clientOf(dialog);
    // A pixel of the dialog's background far from the box, changed behind the painter's back:
    // it stays as it is unless the painter draws that area again.
    int poisonX = client.right - 3, poisonY = client.top + 3;
    auto before = panel();
    ASSERT_EQ(at(before, poisonX, poisonY), kWhite);
    poke(poisonX, poisonY, 0x1234);

    ASSERT_TRUE(automation().tap(check));
    dev().windows().waitIdle(std::chrono::seconds(10));
    ASSERT_EQ(automation().snapshot(check).checkState, BST_CHECKED);
    auto after = panel();

    EXPECT_EQ(at(after, poisonX, poisonY), 0x1234);
    // The tap took the focus from the first push button: its focus frame goes.
    RECT hadFocus = rectOf(control(dialog, IDC_SWITCH));
    int box = 11 * m_scale;
    RECT square{r.left, r.top + (r.bottom - r.top - box) / 2, r.left + box, 0};
    square.bottom = square.top + box;
    int changed = 0;
    for (int y = 0; y < 640; ++y)
        for (int x = 0; x < 480; ++x) {
            if ((x == poisonX && y == poisonY) || at(before, x, y) == at(after, x, y))
                continue;
            ++changed;
            EXPECT_TRUE(inside(square, x, y) || inside(hadFocus, x, y))
                << "changed outside the box at " << x << "," << y;
        }
    EXPECT_GT(changed, 0);
}

TEST_P(PainterAtDpi, StaticTextsWrapAtWordBoundariesUnlessTheStyleSaysNot) {
    HWND dialog = startProbe();
    ASSERT_TRUE(dialog);
    HWND label = nullptr;
    {
        std::lock_guard lock(dev().windows().lock());
        label = dev().windows().findDescendantLocked(
            dialog, [](const device::Window& w) { return w.text.starts_with(u"Probe v.1"); });
    }
    ASSERT_TRUE(label);
    RECT r = rectOf(label); // two lines high, 182 pixels wide at 96 DPI
    struct Case {
        DWORD type;
        bool wraps;
    } cases[] = {{SS_LEFT, true}, {SS_CENTER, true}, {SS_RIGHT, true}, {SS_LEFTNOWORDWRAP, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        {
            std::lock_guard lock(dev().windows().lock());
            device::Window* w = dev().windows().windowLocked(label);
            w->style = (w->style & ~SS_TYPEMASK) | c.type;
        }
        dev().windows().setWindowText(label, u"Settings are disabled while the display mode is "
                                             u"being changed");
        auto image = panel();
        auto inkIn = [&](int top, int bottom) {
            int ink = 0;
            for (int y = top; y < bottom; ++y)
                for (int x = r.left; x < r.right; ++x)
                    ink += at(image, x, y) == kBlack ? 1 : 0;
            return ink;
        };
        int line = 13 * m_scale;
        EXPECT_GT(inkIn(r.top, r.top + line), 0);
        EXPECT_EQ(inkIn(r.top + line, r.top + 2 * line) > 0, c.wraps);
        // Broken between words: the first line ends in the blank that a space leaves, not on a
        // letter cut at the edge.
        if (c.type == SS_LEFT) {
            int lastInk = r.left;
            for (int y = r.top; y < r.top + line; ++y)
                for (int x = r.left; x < r.right; ++x)
                    if (at(image, x, y) == kBlack)
                        lastInk = std::max(lastInk, x);
            EXPECT_LT(lastInk, r.right - 2 * m_scale);
        }
    }
}

TEST_P(PainterAtDpi, TheWarningIconIsAYellowTriangleWithABlackMark) {
    constexpr int kShow = 1003; // tests/modules/scriptprobe: a warning message box
    HWND dialog = startProbe("scriptprobe");
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(automation().tap(control(dialog, kShow)));
    HWND box = nullptr, icon = nullptr;
    for (int i = 0; i < 200 && !icon; ++i) {
        dev().windows().waitIdle(std::chrono::seconds(10));
        box = dev().windows().foreground();
        std::lock_guard lock(dev().windows().lock());
        if (box && box != dialog)
            icon = dev().windows().findDescendantLocked(
                box, [](const device::Window& w) { return (w.style & SS_TYPEMASK) == SS_ICON; });
    }
    ASSERT_TRUE(icon);
    RECT r = rectOf(icon);
    int size = std::min(r.right - r.left, r.bottom - r.top);
    auto image = panel();
    constexpr std::uint16_t kYellow = 0xFEC0; // 0xFFD800 in RGB565
    int midX = r.left + size / 2;
    // The top corners are the dialog's white, outside the triangle; near the base, left and
    // right of the mark, it is yellow; the mark's column is black in the lower half; the base
    // line is black.
    EXPECT_EQ(at(image, r.left + 1, r.top + 1), kWhite);
    EXPECT_EQ(at(image, r.left + size - 2, r.top + 1), kWhite);
    EXPECT_EQ(at(image, r.left + size / 4, r.top + size - 3 * m_scale), kYellow);
    EXPECT_EQ(at(image, r.left + 3 * size / 4, r.top + size - 3 * m_scale), kYellow);
    EXPECT_EQ(at(image, midX, r.top + size - 1), kBlack);
    int mark = 0;
    for (int y = r.top + size / 2; y < r.top + size - 2 * m_scale; ++y)
        for (int x = midX - 2 * m_scale; x <= midX + 2 * m_scale; ++x)
            mark += at(image, x, y) == kBlack ? 1 : 0;
    EXPECT_GT(mark, 3 * m_scale);
    automation().key(VK_RETURN, u'\r');
}

TEST_P(PainterAtDpi, TheFocusedPushButtonShowsAFocusFrame) {
    HWND dialog = startProbe();
    ASSERT_TRUE(dialog);
    // Dots of the frame down the left side, three pixels (at 96 DPI) inside the button.
    auto cue = [&](const std::vector<std::uint16_t>& image, int id) {
        RECT r = rectOf(control(dialog, id));
        int dots = 0;
        for (int y = r.top + 3 * m_scale; y < r.bottom - 3 * m_scale; ++y)
            dots += at(image, r.left + 3 * m_scale, y) == kBlack ? 1 : 0;
        return dots;
    };
    ASSERT_TRUE(
        automation().focusAndSelectAll(control(dialog, IDC_SWITCH), std::chrono::seconds(10)));
    auto first = panel();
    EXPECT_GT(cue(first, IDC_SWITCH), 2 * m_scale);
    EXPECT_EQ(cue(first, IDCANCEL), 0);
    ASSERT_TRUE(
        automation().focusAndSelectAll(control(dialog, IDCANCEL), std::chrono::seconds(10)));
    auto second = panel();
    EXPECT_EQ(cue(second, IDC_SWITCH), 0);
    EXPECT_GT(cue(second, IDCANCEL), 2 * m_scale);
}

TEST_P(PainterAtDpi, ListEntriesAndTheirHighlightEndAtTheScrollBar) {
    constexpr int kList = 1006; // the list box of tests/modules/scriptprobe
    HWND dialog = startProbe("scriptprobe");
    ASSERT_TRUE(dialog);
    HWND list = control(dialog, kList);
    ASSERT_TRUE(list);
    RECT client = clientOf(list);
    int barLeft = client.right - 13 * m_scale;
    // The scroll bar, drawn once beside 31 short entries and once beside 31 long ones, the
    // first selected: the same pixels.
    auto bar = [&](const char16_t* entry) {
        dev().windows().sendMessage(list, LB_RESETCONTENT, 0, 0);
        for (int i = 0; i < 31; ++i)
            dev().windows().sendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
        dev().windows().sendMessage(list, LB_SETCURSEL, 0, 0);
        auto image = panel();
        std::vector<std::uint16_t> pixels;
        for (int y = client.top; y < client.bottom; ++y)
            for (int x = barLeft; x < client.right; ++x)
                pixels.push_back(at(image, x, y));
        return pixels;
    };
    auto beside = bar(u"W");
    auto under = bar(u"HKLM\\SOFTWARE\\Spb Software House\\Pocket Plus\\Today Items WWWWWWWW");
    EXPECT_TRUE(beside == under);
}

TEST_P(PainterAtDpi, AComboBoxWithAnEditFieldFramesItsEmptyField) {
    constexpr int kField = 1010; // tests/modules/scriptprobe: CBS_DROPDOWN, empty
    HWND dialog = startProbe("scriptprobe");
    ASSERT_TRUE(dialog);
    RECT r = rectOf(control(dialog, kField));
    auto image = panel();
    int t = m_scale, midY = (r.top + r.bottom) / 2, fieldX = r.left + (r.right - r.left) / 3;
    // The frame all round the field, joined to the arrow button at the right; white inside.
    EXPECT_EQ(at(image, r.left, midY), kBlack);
    EXPECT_EQ(at(image, r.left + t - 1, midY), kBlack);
    EXPECT_EQ(at(image, r.left + t, midY), kWhite);
    EXPECT_EQ(at(image, fieldX, r.top), kBlack);
    EXPECT_EQ(at(image, fieldX, r.top + t), kWhite);
    EXPECT_EQ(at(image, fieldX, r.bottom - 1), kBlack);
    EXPECT_EQ(at(image, fieldX, r.bottom - t - 1), kWhite);
    EXPECT_EQ(at(image, r.right - 1, midY), kBlack);
    EXPECT_NE(at(image, r.right - 3 * m_scale, r.bottom - 3 * m_scale), kWhite); // the button
}

INSTANTIATE_TEST_SUITE_P(Dpi, PainterAtDpi, ::testing::Values(96, 192));

class Painter : public PaintFixture {};

TEST_F(Painter, TheFrameBufferIsCurrentOnceTheWindowSystemIsIdle) {
    HWND dialog = startProbe();
    ASSERT_TRUE(dialog);
    HWND check = control(dialog, IDC_CHECK);
    // The frame buffer as a program reading it directly sees it: no composition asks for it.
    auto frame = [&] {
        std::vector<std::uint16_t> out(480 * 640);
        for (int y = 0; y < 640; ++y)
            std::memcpy(out.data() + y * 480,
                        dev().memory().base() + device::Display::kFrameBuffer +
                            static_cast<std::size_t>(y) * dev().display().geometry().pitch,
                        480 * 2);
        return out;
    };
    ASSERT_TRUE(dev().windows().waitIdle(std::chrono::seconds(10)));
    auto before = frame();
    ASSERT_TRUE(automation().tap(check));
    ASSERT_TRUE(dev().windows().waitIdle(std::chrono::seconds(10)));
    auto after = frame();
    EXPECT_NE(before, after);
    // What the panel shows now needs no drawing: the idle point drew it already.
    auto composed = panel();
    EXPECT_EQ(dev().painter().lastPaintedWindows(), 0);
    EXPECT_EQ(after, composed);
}

TEST_F(Painter, HiddenWindowsLeaveNothing) {
    struct Case {
        const char* what;
        bool wholeDialog;
        std::uint16_t left; // what the area shows afterwards
    } cases[] = {{"a button shows the dialog under it", false, kWhite},
                 {"a dialog shows the desktop under it", true, kBlack}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HWND dialog = startProbe();
        ASSERT_TRUE(dialog);
        HWND target = c.wholeDialog ? dialog : control(dialog, IDCANCEL);
        RECT r = rectOf(target);
        auto shown = panel();
        ASSERT_NE(std::count(shown.begin(), shown.end(), kBlack), 480 * 640);
        dev().windows().showWindow(target, SW_HIDE);
        auto image = panel();
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                ASSERT_EQ(at(image, x, y), c.left) << "at " << x << "," << y;
        stopProbe();
    }
}

TEST_F(Painter, AProgramsOwnWindowIsNeverDrawnOver) {
    HWND dialog = startProbe();
    ASSERT_TRUE(dialog);
    // The probe's text control is of a class the program registered: the program draws its
    // client area (the system draws its border).
    RECT own = clientOf(control(dialog, IDC_TEXT));
    ASSERT_GT(own.right - own.left, 0);
    panel();
    for (int y = own.top; y < own.bottom; ++y)
        for (int x = own.left; x < own.right; ++x)
            poke(x, y, static_cast<std::uint16_t>(0x0841 * (x + y)));
    dev().painter().invalidateAll();
    dev().windows().setWindowText(dialog, u"Probe, renamed");
    auto image = panel();
    for (int y = own.top; y < own.bottom; ++y)
        for (int x = own.left; x < own.right; ++x)
            ASSERT_EQ(at(image, x, y), static_cast<std::uint16_t>(0x0841 * (x + y)))
                << "at " << x << "," << y;
    // Around it the dialog was drawn again.
    RECT outer = rectOf(control(dialog, IDC_TEXT));
    EXPECT_EQ(at(image, outer.left, (own.top + own.bottom) / 2), kBlack);
    EXPECT_EQ(at(image, outer.left - 1, (own.top + own.bottom) / 2), kWhite);
}

TEST_F(Painter, ADroppedListIsDrawnAndClosingItGivesBackThePanel) {
    constexpr int kCombo = 1007; // the combo box of tests/modules/scriptprobe
    HWND dialog = startProbe("scriptprobe");
    ASSERT_TRUE(dialog);
    HWND combo = control(dialog, kCombo);
    ASSERT_TRUE(combo);
    auto before = panel();

    dev().windows().sendMessage(combo, CB_SHOWDROPDOWN, TRUE, 0);
    HWND list;
    {
        std::lock_guard lock(dev().windows().lock());
        if (auto* s = dev().windows().stateLocked<device::ComboBox::State>(combo))
            list = s->list;
    }
    ASSERT_TRUE(list);
    RECT r = rectOf(list);
    auto dropped = panel();
    // Its border, and the first entry in the dialog font.
    EXPECT_EQ(at(dropped, r.left, (r.top + r.bottom) / 2), kBlack);
    int ink = 0;
    for (int y = r.top + 2; y < r.bottom - 2; ++y)
        for (int x = r.left + 2; x < r.right - 2; ++x)
            ink += at(dropped, x, y) == kBlack ? 1 : 0;
    EXPECT_GT(ink, 10);

    dev().windows().sendMessage(combo, CB_SHOWDROPDOWN, FALSE, 0);
    auto closed = panel();
    EXPECT_TRUE(closed == before);
}

// The "&" rule: "&x" underlines x, "&&" shows one "&".
class MnemonicPaint : public PaintFixture {
protected:
    // The pixels of text drawn in a 120 x 20 white area.
    std::vector<std::uint16_t> draw(const device::MnemonicText& text) {
        std::vector<std::uint16_t> pixels(120 * 20, kWhite);
        cairo_surface_t* surface = cairo_image_surface_create_for_data(
            reinterpret_cast<unsigned char*>(pixels.data()), CAIRO_FORMAT_RGB16_565, 120, 20, 240);
        cairo_t* cr = cairo_create(surface);
        device::Window window;
        window.rect = {0, 0, 120, 20};
        {
            std::lock_guard lock(dev().windows().lock());
            device::PaintContext context(cr, dev().windows(), window, 96);
            context.text(RECT{0, 0, 120, 20}, text, device::Align::Left, device::Theme::kText);
        }
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        cairo_surface_destroy(surface);
        return pixels;
    }
};

TEST_F(MnemonicPaint, AnAmpersandUnderlinesTheNextCharacter) {
    struct Case {
        const char16_t* raw;
        const char16_t* shown;
        bool underlined;
    } cases[] = {
        {u"&Save", u"Save", true},
        {u"Sa&ve", u"Save", true},
        {u"Save && Load", u"Save & Load", false},
        {u"Save", u"Save", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(device::toUtf8(c.raw));
        auto parsed = device::MnemonicText::parse(c.raw);
        ASSERT_EQ(parsed.text, c.shown);
        auto withRule = draw(parsed);
        auto plain = draw(device::MnemonicText{c.shown});
        int top = 20, bottom = -1, changed = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 120; ++x)
                if (withRule[y * 120 + x] != plain[y * 120 + x]) {
                    ++changed;
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        if (!c.underlined) {
            EXPECT_EQ(changed, 0);
            continue;
        }
        // One line of one pixel under one character.
        EXPECT_EQ(top, bottom);
        EXPECT_GT(changed, 2);
        EXPECT_LT(changed, 12);
    }
}

} // namespace

} // namespace paint_test
