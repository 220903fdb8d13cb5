// The Today screen: the date and the owner in the system font at the Today DPI, laid out along
// the panel as it is turned.

#include "device/kernel/Kernel.h"
#include "tests/device/shell/ShellFixture.h"

namespace {

using shell_test::ShellTest;
using TodayScreenTest = ShellTest;

TEST_F(TodayScreenTest, LinesFollowTheOwnerAndTheRotation) {
    struct Case {
        DWORD angle;
        const char16_t* owner; // null: none set
        std::size_t lines;
        LONG lineRight; // the text's room: across the screen as turned, less the margin
    };
    // SE defaults: the system font at 192 DPI is 24 pixels, the margin half of it; turned by a
    // quarter, the lines run along the screen's height below the 52-pixel taskbar.
    for (const Case c : {Case{0, nullptr, 1, 480 - 12}, Case{90, u"Ada Lovelace", 2, 588 - 12},
                         Case{270, u"Ada", 2, 588 - 12}, Case{180, u"", 1, 480 - 12},
                         Case{45, nullptr, 1, 480 - 12}}) {
        SCOPED_TRACE(c.angle);
        setDword(HKEY_LOCAL_MACHINE, u"System\\GDI\\ROTATION", u"Angle", c.angle);
        setSz(HKEY_CURRENT_USER, u"ControlPanel\\Owner", u"Name", c.owner ? c.owner : u"");
        dev().kernel().softReset();
        auto state = record<device::TodayState>(today());
        EXPECT_EQ(state.rotation, c.angle == 45 ? 0 : static_cast<int>(c.angle));
        ASSERT_EQ(state.lines.size(), c.lines);
        EXPECT_FALSE(state.lines[0].text.empty());
        if (c.lines > 1) {
            EXPECT_EQ(state.lines[1].text, c.owner);
        }
        for (const auto& line : state.lines) {
            EXPECT_EQ(line.rect.right, c.lineRight);
            EXPECT_EQ(line.rect.bottom - line.rect.top, 36);
        }
    }
}

TEST_F(TodayScreenTest, DateLine) {
    struct Case {
        int year, month, day, weekday;
        const char16_t* text;
    };
    for (const Case c : {Case{2026, 1, 5, 1, u"Monday, 5 January 2026"},
                         Case{1999, 12, 31, 5, u"Friday, 31 December 1999"},
                         Case{2024, 2, 29, 4, u"Thursday, 29 February 2024"},
                         Case{2024, 13, 1, 0, u""}, Case{2024, 1, 1, 7, u""}})
        EXPECT_EQ(device::TodayScreen::formatDate(c.year, c.month, c.day, c.weekday), c.text);
}

TEST_F(TodayScreenTest, UnusableSettingsFallBackToTheDefaults) {
    setDword(HKEY_CURRENT_USER, u"Software\\Microsoft\\Today", u"DPI", 7);
    setDword(HKEY_LOCAL_MACHINE, u"System\\GDI\\SysFnt", u"Ht", 0xFFFFFFFF);
    setSz(HKEY_LOCAL_MACHINE, u"System\\GDI\\SysFnt", u"Wt", u"bold");
    setDword(HKEY_CURRENT_USER, u"ControlPanel\\Sip", u"MenuBarHeight", 5000);
    dev().kernel().softReset();
    auto state = record<device::TodayState>(today());
    // The logical DPI (192) for the Today DPI, the 9-point font, regular weight.
    EXPECT_EQ(state.todayDpi, 192);
    EXPECT_EQ(state.fontPixels, 24);
    EXPECT_FALSE(state.fontBold);
    EXPECT_EQ(automation().snapshot(taskbar()).rect.bottom, 52);
}

} // namespace
