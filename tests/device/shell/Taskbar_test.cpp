// The shell at boot and after a soft reset: the taskbar across the top, MenuBarHeight high and
// above everything, the Today screen below it at the bottom of the Z order, both shown without
// taking the foreground; the clock.

#include <chrono>
#include <ctime>

#include <atomic>

#include "device/core/Text.h"
#include "device/display/Display.h"
#include "device/kernel/Kernel.h"
#include "device/paint/Theme.h"
#include "platform/win32.h"
#include "tests/device/shell/ShellFixture.h"

namespace {

using shell_test::ShellTest;
using TaskbarTest = ShellTest;

TEST_F(TaskbarTest, ModeWrittenBeforeTheSoftResetShowsAfterIt) {
    struct Case {
        const char* mode;
        DWORD dpi, menuBarHeight, todayDpi, fontHeight, fontWeight;
        int todayFontPixels;
        bool bold;
    };
    // Each case is written to the registry and takes effect only on the soft reset. The same Ht of
    // 900 gives 24 pixels at Today DPI 192 and 12 at 96, so the Today font follows the Today DPI
    // rather than the display's. A weight of 700 is bold, 400 is not.
    for (const Case c : {Case{"YQ", 96, 26, 96, 1000, 700, 13, true},
                         Case{"SE", 192, 52, 192, 900, 400, 24, false},
                         Case{"SE with a quarter-VGA theme", 192, 52, 96, 900, 400, 12, false}}) {
        SCOPED_TRACE(c.mode);
        setDword(HKEY_LOCAL_MACHINE, u"Drivers\\Display\\GPE", u"LogicalPixelsX", c.dpi);
        setDword(HKEY_CURRENT_USER, u"ControlPanel\\Sip", u"MenuBarHeight", c.menuBarHeight);
        setDword(HKEY_CURRENT_USER, u"Software\\Microsoft\\Today", u"DPI", c.todayDpi);
        setDword(HKEY_LOCAL_MACHINE, u"System\\GDI\\SysFnt", u"Ht", c.fontHeight);
        setDword(HKEY_LOCAL_MACHINE, u"System\\GDI\\SysFnt", u"Wt", c.fontWeight);
        dev().kernel().softReset();

        // Up as soon as the reset is: nothing to wait for.
        HWND bar = taskbar();
        ASSERT_TRUE(bar);
        auto snap = automation().snapshot(bar);
        EXPECT_EQ(snap.className, u"HHTaskbar");
        EXPECT_TRUE(snap.visible);
        EXPECT_EQ(snap.rect.left, 0);
        EXPECT_EQ(snap.rect.top, 0);
        // The panel is 480 pixels wide at both DPIs, and the bar is exactly MenuBarHeight high.
        EXPECT_EQ(snap.rect.right, 480);
        EXPECT_EQ(snap.rect.bottom, static_cast<LONG>(c.menuBarHeight));
        EXPECT_TRUE(snap.exStyle & WS_EX_TOPMOST);
        auto tb = record<device::TaskbarState>(bar);
        EXPECT_EQ(tb.startButton.bottom, static_cast<LONG>(c.menuBarHeight));
        EXPECT_EQ(tb.clock.right, 480);
        // The Start button fills the bar's height at the left, the clock ends at the right edge,
        // and there is a gap between them.
        EXPECT_LT(tb.startButton.right, tb.clock.left);

        HWND screen = today();
        ASSERT_TRUE(screen);
        auto todaySnap = automation().snapshot(screen);
        EXPECT_TRUE(todaySnap.visible);
        EXPECT_EQ(todaySnap.rect.top, static_cast<LONG>(c.menuBarHeight));
        EXPECT_EQ(todaySnap.rect.bottom, 640);
        EXPECT_EQ(todaySnap.rect.right, 480);
        auto td = record<device::TodayState>(screen);
        EXPECT_EQ(td.todayDpi, static_cast<int>(c.todayDpi));
        EXPECT_EQ(td.fontPixels, c.todayFontPixels);
        EXPECT_EQ(td.fontBold, c.bold);

        auto order = automation().topLevelWindows();
        // The Today screen is last in Z order, and nothing holds the foreground after a reset.
        EXPECT_EQ(order.back(), screen);
        EXPECT_FALSE(automation().foreground());
        EXPECT_FALSE(automation().snapshot(launcher()).visible);
    }
}

// Packs a Color into 5-6-5 form: the top five bits of bits 16 to 23, the top six of bits 8 to 15
// and the top five of bits 0 to 7. 0xFFFFFF gives 0xFFFF, and 0 gives 0, the value the dark count
// below looks for.
std::uint16_t rgb565(device::Color c) {
    return static_cast<std::uint16_t>(((c >> 19) & 0x1F) << 11 | ((c >> 10) & 0x3F) << 5 |
                                      ((c >> 3) & 0x1F));
}

TEST_F(TaskbarTest, PanelShowsTheBandMenuBarHeightHighAndTodayBelowIt) {
    for (DWORD height : {26u, 52u}) {
        SCOPED_TRACE(height);
        // Height 52 goes with 192 DPI, 26 with 96.
        setDword(HKEY_LOCAL_MACHINE, u"Drivers\\Display\\GPE", u"LogicalPixelsX",
                 height == 52 ? 192 : 96);
        setDword(HKEY_CURRENT_USER, u"ControlPanel\\Sip", u"MenuBarHeight", height);
        dev().kernel().softReset();
        std::vector<std::uint16_t> panel;
        dev().display().composePanel(panel);
        // The composed panel is stored row by row, 480 pixels to a row: (240, 10) is panel[4800 +
        // 240].
        auto at = [&](int x, int y) { return panel[static_cast<std::size_t>(y) * 480 + x]; };
        const std::uint16_t band = rgb565(device::Theme::kCaption);
        const std::uint16_t white = rgb565(device::Theme::kWindow);
        // Between the Start button and the clock: the band, then the Today screen's white.
        for (int y = 0; y < static_cast<int>(height); ++y)
            ASSERT_EQ(at(240, y), band) << "at " << y;
        // The row just below the band, and the last row, 639, already belong to the Today screen.
        EXPECT_EQ(at(240, static_cast<int>(height)), white);
        EXPECT_EQ(at(240, 639), white);

        // The Start label and the clock put ink on the band.
        auto bar = record<device::TaskbarState>(taskbar());
        // Counts the pixels in a rectangle that differ from the band colour; more than 20 means
        // something was drawn there.
        auto ink = [&](const RECT& r) {
            int n = 0;
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x)
                    n += at(x, y) != band;
            return n;
        };
        EXPECT_GT(ink(bar.startButton), 20);
        EXPECT_GT(ink(bar.clock), 20);
        // The date on the Today screen.
        auto screen = record<device::TodayState>(today());
        ASSERT_FALSE(screen.lines.empty());
        // The Today line rectangles are in the screen's own coordinates, so each row is shifted
        // down by the band height to index the panel.
        RECT line = screen.lines[0].rect;
        int dark = 0;
        for (int y = line.top; y < line.bottom; ++y)
            for (int x = line.left; x < line.right; ++x)
                dark += at(x, static_cast<int>(height) + y) == 0;
        EXPECT_GT(dark, 20);
    }
}

TEST_F(TaskbarTest, ProgramsComeToTheFrontBetweenTaskbarAndToday) {
    std::uint32_t pid = 0;
    // Written by the program's thread and read by the test's; it stays 0 until the window exists.
    std::atomic<std::uint32_t> made{0};
    ASSERT_EQ(dev().kernel().startProcess(
                  u"\\Windows\\program.exe", u"",
                  [&] {
                      HWND w = CreateWindowExW(0, u"Static", u"Program", WS_POPUP | WS_VISIBLE, 0,
                                               testing_support::taskbarBottom(), 240, 200, HWND{},
                                               HMENU{}, HINSTANCE{}, nullptr);
                      made = w.value;
                      MSG msg;
                      while (GetMessageW(&msg, HWND{}, 0, 0))
                          DispatchMessageW(&msg);
                      return 0;
                  },
                  pid),
              0u);
    // Waits until the window exists and holds the foreground.
    ASSERT_TRUE(
        waitUntil([&] { return made.load() && automation().foreground() == HWND{made.load()}; }));
    auto order = automation().topLevelWindows();
    ASSERT_GE(order.size(), 3u);
    // Z order from the top: the hidden launcher, the taskbar, the program, and the Today screen at
    // the bottom.
    EXPECT_EQ(order[0], launcher()); // topmost, hidden
    EXPECT_EQ(order[1], taskbar());
    EXPECT_EQ(order[2], HWND{made.load()});
    EXPECT_EQ(order.back(), today());

    // A tap on the taskbar or the Today screen leaves the program in front.
    automation().tap(POINT{240, 10});
    automation().tap(POINT{240, 400});
    // Up to two seconds for the taps to be handled before checking that the foreground has not
    // moved.
    windows().waitIdle(std::chrono::seconds(2));
    EXPECT_EQ(automation().foreground(), HWND{made.load()});
    dev().kernel().stopProcess(pid);
}

TEST_F(TaskbarTest, ClockShowsTheLocalTime) {
    auto now = [] {
        std::time_t t = std::time(nullptr);
        std::tm local{};
        localtime_r(&t, &local);
        return device::Taskbar::formatClock(local.tm_hour, local.tm_min);
    };
    // The shown text is read between two readings of the local time, so it still matches one of
    // them if the minute changes during the test.
    std::u16string before = now();
    std::u16string shown = device::Taskbar::clockText(windows());
    std::u16string after = now();
    EXPECT_TRUE(shown == before || shown == after) << "shown: " << device::toUtf8(shown);

    struct Case {
        int hour, minute;
        const char16_t* text;
    };
    // Hours have no leading zero and run from 0 to 23; minutes always have two digits.
    for (const Case c :
         {Case{0, 0, u"0:00"}, Case{9, 5, u"9:05"}, Case{23, 59, u"23:59"}, Case{12, 30, u"12:30"}})
        EXPECT_EQ(device::Taskbar::formatClock(c.hour, c.minute), c.text);
}

TEST_F(TaskbarTest, DeviceWithoutShellHasNoTaskbar) {
    // The configuration is copied before power-off, then the device boots again with the shell
    // turned off.
    auto config = dev().config();
    device::Device::powerOff();
    config.options.shell = false;
    device::Device::boot(config);
    EXPECT_FALSE(taskbar());
    EXPECT_TRUE(automation().topLevelWindows().empty());
    // After a soft reset there are still no top-level windows.
    dev().kernel().softReset();
    EXPECT_TRUE(automation().topLevelWindows().empty());
}

} // namespace
