// Statics: shown lines and alignment styles, images named by the template, STN_CLICKED.

#include <gtest/gtest.h>

#include "device/controls/Static.h"
#include "device/window/WindowSystem.h"
#include "platform/win32.h"
#include "tests/device/controls/ControlsFixture.h"

using controls_test::Note;

namespace {

// The fixture needs no helpers. The first test does not use the device process at all.
class StaticTest : public controls_test::ControlsTest {};

TEST_F(StaticTest, LinesBreakAtNewlinesAndShowOneAmpersand) {
    struct Case {
        std::u16string raw;
        DWORD style;
        std::vector<std::u16string> lines;
    };
    // The cases cover these rules: "\n" and "\r\n" each break one line; "&&" is shown as one "&"
    // unless SS_NOPREFIX is set; empty text still gives one empty line; SS_ICON gives no lines at
    // all.
    const Case cases[] = {
        {u"yqVGA Switcher v.0.5\nWARNING: Soft Reset will happen!",
         SS_LEFT,
         {u"yqVGA Switcher v.0.5", u"WARNING: Soft Reset will happen!"}},
        {u"Menu&&Bar Font", SS_RIGHT, {u"Menu&Bar Font"}},
        {u"a&&b\r\nc", SS_CENTER | SS_NOPREFIX, {u"a&&b", u"c"}},
        {u"", SS_LEFT, {u""}},
        {u"icon", SS_ICON, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::u16string> got;
        // Static::lines is called directly, and only the text of each MnemonicText is compared.
        for (const device::MnemonicText& m : device::Static::lines(c.raw, c.style))
            got.push_back(m.text);
        EXPECT_EQ(got, c.lines);
    }
}

TEST_F(StaticTest, OnlyNotifyingStaticsReportTaps) {
    runInProcess([&] {
        HWND parent = makeParent();
        HWND plain = makeControl(u"Static", u"DAdev", SS_LEFT, 10, 10, 60, 16, parent, 10);
        // The class name is given in lower case here and must still find the static class.
        HWND notifying =
            makeControl(u"static", u"yqVGA", SS_CENTER | SS_NOTIFY, 10, 40, 60, 16, parent, 11);
        tapCentre(plain);
        EXPECT_TRUE(notes().empty());
        // Only the static with SS_NOTIFY reports the tap, with STN_CLICKED and its id 11.
        tapCentre(notifying);
        EXPECT_EQ(notes(), (std::vector<Note>{{11, STN_CLICKED}}));
        EXPECT_EQ(SendMessageW(plain, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
        EXPECT_EQ(text(notifying), u"yqVGA");
    });
}

TEST_F(StaticTest, AnIconStaticKeepsItsResourceAndNoText) {
    runInProcess([&] {
        HWND parent = makeParent();
        // 0xFFFF followed by a number is the template form of a resource ordinal. The static must
        // keep the ordinal 128 and show no text.
        const char16_t ordinal[] = {0xFFFF, 128, 0};
        HWND icon = makeControl(u"Static", ordinal, SS_ICON, 10, 10, 32, 32, parent, 12);
        ASSERT_TRUE(icon);
        EXPECT_EQ(text(icon), u"");
        device::WindowSystem& ws = dev().windows();
        {
            std::lock_guard lock(ws.lock());
            auto* s = ws.stateLocked<device::Static::State>(icon);
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->imageOrdinal, 128);
        }
        // With wParam IMAGE_ICON, STM_SETIMAGE returns the previous image, which is none here.
        // STM_GETIMAGE then returns the value that was just set.
        EXPECT_EQ(SendMessageW(icon, STM_SETIMAGE, 1, 0x1234), 0);
        EXPECT_EQ(SendMessageW(icon, STM_GETIMAGE, 1, 0), 0x1234);
    });
}

} // namespace
