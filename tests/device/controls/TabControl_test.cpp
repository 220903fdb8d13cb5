// The tab control: items, selection by tap with refusal, keys, bottom-edge geometry at both
// DPIs, the display area, and automation's tab lookup.

#include "device/controls/TabControl.h"
#include "tests/device/controls/CommonControlsFixture.h"

namespace {

using namespace controls2_test;

// Unlike the other control tests, these tests read notifications from NoteLog rather than from
// notes().
class TabControlTest : public CommonControlsTest {};

const char16_t* const kPages[] = {u"Fonts", u"Registry", u"Files", u"Misc"};

// Each item is inserted at index i, so the four are appended in order, with item data 100 + i.
// Every insert must return the index it was given.
HWND makeTabs(HWND parent, DWORD style, int width = 200, int height = 150) {
    HWND tabs = makeChild(WC_TABCONTROLW, style, parent, 0x3020, 0, 0, width, height);
    for (int i = 0; i < 4; ++i) {
        TCITEMW item{};
        item.mask = TCIF_TEXT | TCIF_PARAM;
        item.pszText = const_cast<LPWSTR>(kPages[i]);
        item.lParam = 100 + i;
        EXPECT_EQ(SendMessageW(tabs, TCM_INSERTITEMW, static_cast<WPARAM>(i),
                               reinterpret_cast<LPARAM>(&item)),
                  i);
    }
    return tabs;
}

// The rect must be returned successfully. tapItem treats its coordinates as the control's client
// coordinates.
RECT itemRect(HWND tabs, int i) {
    RECT r{};
    EXPECT_TRUE(
        SendMessageW(tabs, TCM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r)));
    return r;
}

void tapItem(HWND tabs, int i) {
    RECT r = itemRect(tabs, i);
    tapClient(tabs, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// SETCURSEL 2 returns the previous selection, 0. The out-of-range 9 returns -1 and leaves the
// selection at 2. Deleting item 0 then shifts the selection from 2 to 1.
TEST_F(TabControlTest, ItemsKeepTheirOrderTextAndData) {
    runInProcess([] {
        HWND tabs = makeTabs(makeParent(), 0);
        EXPECT_EQ(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0), 4);
        // The first item inserted becomes the selection.
        EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 0);
        for (int i = 0; i < 4; ++i) {
            WCHAR text[32];
            TCITEMW item{};
            item.mask = TCIF_TEXT | TCIF_PARAM;
            item.pszText = text;
            item.cchTextMax = 32;
            ASSERT_TRUE(SendMessageW(tabs, TCM_GETITEMW, static_cast<WPARAM>(i),
                                     reinterpret_cast<LPARAM>(&item)));
            EXPECT_EQ(std::u16string(text), kPages[i]);
            EXPECT_EQ(item.lParam, 100 + i);
        }
        // Selection by message: no notification, the previous selection returned.
        EXPECT_EQ(SendMessageW(tabs, TCM_SETCURSEL, 2, 0), 0);
        EXPECT_EQ(SendMessageW(tabs, TCM_SETCURSEL, 9, 0), -1);
        EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 2);
        EXPECT_TRUE(NoteLog::instance().take().empty());
        // Deleting before the selection moves it down with its item.
        EXPECT_TRUE(SendMessageW(tabs, TCM_DELETEITEM, 0, 0));
        EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 1);
        EXPECT_FALSE(SendMessageW(tabs, TCM_DELETEITEM, 7, 0));
        EXPECT_TRUE(SendMessageW(tabs, TCM_DELETEALLITEMS, 0, 0));
        EXPECT_EQ(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0), 0);
        EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), -1);
    });
}

TEST_F(TabControlTest, TapAsksTheParentWhoMayRefuse) {
    struct Case {
        const char* name;
        int tapped;
        bool refuse;
        std::vector<Note> expected;
        int selected;
    };
    // Each case uses a new control whose selection is 0. When the parent refuses, only
    // TCN_SELCHANGING is sent and the selection stays. Tapping the tab that is already selected
    // sends nothing.
    const Case cases[] = {
        {"another tab", 2, false, {tabNote(TCN_SELCHANGING), tabNote(TCN_SELCHANGE)}, 2},
        {"refused", 3, true, {tabNote(TCN_SELCHANGING)}, 0},
        {"the selected tab", 0, false, {}, 0},
    };
    runInProcess([&] {
        HWND parent = makeParent();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            HWND tabs = makeTabs(parent, TCS_BOTTOM);
            // The refusal is set for each case. take() then drops the notes from creation before
            // the tap.
            NoteLog::instance().refuse(c.refuse ? std::vector<UINT>{TCN_SELCHANGING}
                                                : std::vector<UINT>{});
            NoteLog::instance().take();
            tapItem(tabs, c.tapped);
            EXPECT_EQ(NoteLog::instance().take(), c.expected);
            EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), c.selected);
            DestroyWindow(tabs);
        }
        // Away from every tab: nothing.
        HWND tabs = makeTabs(parent, TCS_BOTTOM);
        NoteLog::instance().refuse({});
        NoteLog::instance().take();
        // With bottom tabs in a 200 x 150 control, the row lies at 130..150, so (5, 5) hits no
        // tab.
        tapClient(tabs, 5, 5);
        EXPECT_TRUE(NoteLog::instance().take().empty());
        // Arrow keys move the selection the same way.
        SendMessageW(tabs, WM_KEYDOWN, VK_RIGHT, 1);
        SendMessageW(tabs, WM_KEYDOWN, VK_LEFT, 1);
        SendMessageW(tabs, WM_KEYDOWN, VK_LEFT, 1); // already the first
        std::vector<Note> keys = {tabNote(TCN_SELCHANGING), tabNote(TCN_SELCHANGE),
                                  tabNote(TCN_SELCHANGING), tabNote(TCN_SELCHANGE)};
        EXPECT_EQ(NoteLog::instance().take(), keys);
        EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 0);
        // Destroying the parent also removes the last tab control.
        DestroyWindow(parent);
    });
}

// Worked numbers: "Fonts" is 5 × 6 + 12 = 42 and "Registry" is 8 × 6 + 12 = 60. When the program
// is hi-res aware at 192 DPI, everything doubles: 84, 120, and a row 40 high instead of 20.
struct GeometryCase {
    DWORD dpi;
    bool hiResAware;
    // In the program's pixels for a 200 x 150 control: the tabs' row and the first two items'
    // widths ("Fonts", "Registry": 6 pixels a character at 96 DPI and 6 either side).
    int rowTop;
    int rowBottom;
    int firstWidth;
    int secondWidth;
};

class TabGeometryTest : public TabControlTest,
                        public ::testing::WithParamInterface<GeometryCase> {};

TEST_P(TabGeometryTest, BottomTabsRunAlongTheLowerEdge) {
    const GeometryCase c = GetParam();
    // The display is set up before runInProcess, and hi-res awareness is marked before any window
    // is made.
    setDisplay(c.dpi, c.dpi == 192 ? 52 : 26);
    runInProcess([&] {
        if (c.hiResAware)
            markHiResAware();
        HWND tabs = makeTabs(makeParent(), TCS_BOTTOM);
        RECT first = itemRect(tabs, 0), second = itemRect(tabs, 1);
        EXPECT_EQ(first.left, 0);
        EXPECT_EQ(first.top, c.rowTop);
        EXPECT_EQ(first.bottom, c.rowBottom);
        EXPECT_EQ(first.right - first.left, c.firstWidth);
        // The tabs sit edge to edge with no gap between them.
        EXPECT_EQ(second.left, first.right);
        EXPECT_EQ(second.right - second.left, c.secondWidth);
        EXPECT_EQ(second.top, c.rowTop);

        // The display area: above the tabs, with a small margin.
        RECT display{0, 0, 200, 150};
        // With FALSE, the window rect is turned into the display area, which must stay above the
        // tab row. With TRUE, that area must convert back to exactly 0, 0, 200, 150.
        SendMessageW(tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
        EXPECT_LE(display.bottom, c.rowTop);
        EXPECT_GE(display.top, 0);
        EXPECT_LT(display.top, 10);
        RECT back = display;
        SendMessageW(tabs, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&back));
        EXPECT_EQ(back.left, 0);
        EXPECT_EQ(back.top, 0);
        EXPECT_EQ(back.right, 200);
        EXPECT_EQ(back.bottom, 150);

        // Tabs along the top instead.
        HWND top = makeTabs(GetParent(tabs), 0);
        RECT r = itemRect(top, 0);
        EXPECT_EQ(r.top, 0);
        EXPECT_EQ(r.bottom, c.rowBottom - c.rowTop);
    });
}

// A program that is not aware sees 192 DPI exactly as it sees 96. Only the aware case has doubled
// geometry.
INSTANTIATE_TEST_SUITE_P(Dpi, TabGeometryTest,
                         ::testing::Values(GeometryCase{96, false, 130, 150, 42, 60},
                                           GeometryCase{192, false, 130, 150, 42, 60},
                                           GeometryCase{192, true, 110, 150, 84, 120}));

TEST_F(TabControlTest, AutomationFindsATabByItsCaptionAndTapsIt) {
    // Here the program runs under start with its own message loop, and the test side drives it
    // through automation.
    std::uint32_t pid = start([] {
        HWND tabs = makeTabs(makeParent(), TCS_BOTTOM);
        (void)tabs;
        runMessageLoop();
        return 0;
    });
    HWND parent = waitForForeground(u"Parent");
    ASSERT_TRUE(parent);
    auto& ws = dev().windows();
    HWND tabs;
    // The tab control is looked up from the foreground parent. waitUntil retries the lookup until
    // it succeeds, and tabs is assigned inside the predicate.
    ASSERT_TRUE(waitUntil([&] { return bool(tabs = device::TabControl::find(ws, parent)); }));
    EXPECT_FALSE(device::TabControl::tabPoint(ws, tabs, u"Nowhere"));
    // The lookup ignores case, so "files" matches "Files". An unknown caption gives an empty
    // result.
    auto point = device::TabControl::tabPoint(ws, tabs, u"files"); // ignoring case
    ASSERT_TRUE(point);
    automation().tap(*point);
    // Waiting for idle ensures the tap's notifications are logged before they are taken.
    ASSERT_TRUE(automation().waitIdle(kTimeout));
    std::vector<Note> expected = {tabNote(TCN_SELCHANGING), tabNote(TCN_SELCHANGE)};
    EXPECT_EQ(NoteLog::instance().take(), expected);
    auto snap = automation().snapshot(tabs);
    ASSERT_TRUE(snap.items);
    EXPECT_EQ(snap.items->size(), 4u);
    // Posting WM_CLOSE to the parent is how the program's message loop is ended before
    // finish(pid).
    dev().windows().postMessage(parent, WM_CLOSE, 0, 0);
    finish(pid);
}

} // namespace
