// Property sheets of the class library, driven in a probe program: pages made when first shown,
// values shown and taken when pages change, a failed check keeping its page, OK applying the
// made pages in tab order, the command bar's Cancel taking nothing; combo boxes filled from the
// template's initialisation data.

#include <filesystem>
#include <fstream>
#include <thread>

#include "device/controls/CommandBar.h"
#include "device/controls/TabControl.h"
#include "device/files/FileSystem.h"
#include "device/kernel/Kernel.h"
#include "device/registry/Registry.h"
#include "device/window/Automation.h"
#include "device/window/DialogManager.h"
#include "device/window/WindowSystem.h"
#include "platform/commctrl.h"
#include "tests/modules/afxprobe/afxprobe_ids.h"
#include "tests/support/DeviceTest.h"
#include "tests/support/Wait.h"

namespace {

using device::ProcessWait;
constexpr auto kTimeout = std::chrono::seconds(10);

// Each test gets a fresh probe: SetUp reads afxprobe.exe from the host's module directory, writes
// it into the device's Windows folder, starts it and waits for its sheet to come to the front.
class PropertySheetTest : public testing_support::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        std::ifstream in(std::filesystem::path(POCKET_TEST_MODULES) / "afxprobe.exe",
                         std::ios::binary);
        std::vector<std::uint8_t> image{std::istreambuf_iterator<char>(in),
                                        std::istreambuf_iterator<char>()};
        // An empty image means the module could not be read from the host.
        ASSERT_FALSE(image.empty());
        ASSERT_EQ(dev().files().writeFile(u"\\Windows\\afxprobe.exe", image), 0u);
        ASSERT_EQ(dev().kernel().startProcess(u"\\Windows\\afxprobe.exe", u"", m_pid), 0u);
        // The sheet is the foreground window captioned "Probe Sheet"; a message box in front is
        // passed over.
        m_sheet = waitFor([&]() -> HWND {
            HWND fg = a().foreground();
            return fg && !a().snapshot(fg).messageBox && a().text(fg) == u"Probe Sheet" ? fg
                                                                                        : HWND{};
        });
        ASSERT_TRUE(m_sheet);
    }

    device::Automation a() { return device::Automation(dev().windows()); }

    // Waits until find returns a window and gives it back; after the timeout it gives the last
    // result, which is null.
    HWND waitFor(const std::function<HWND()>& find) {
        HWND found;
        testing_support::waitIdleUntil(
            dev().windows(), [&] { return bool(found = find()); }, kTimeout);
        return found;
    }

    std::u16string text(int id) { return a().text(a().findControl(m_sheet, id)); }

    // Selecting all first makes the typed text replace the content; the idle wait lets the control
    // take it before the next step.
    void type(int id, std::u16string_view value) {
        HWND control = a().findControl(m_sheet, id);
        ASSERT_TRUE(control);
        ASSERT_TRUE(a().focusAndSelectAll(control, kTimeout));
        a().type(value);
        a().waitIdle(kTimeout);
    }

    // Taps the tab with the given caption, then waits for the sheet to settle.
    void tab(std::u16string_view caption) {
        HWND tabs = device::TabControl::find(dev().windows(), m_sheet);
        ASSERT_TRUE(tabs);
        auto point = device::TabControl::tabPoint(dev().windows(), tabs, caption);
        ASSERT_TRUE(point);
        a().tap(*point);
        a().waitIdle(kTimeout);
    }

    // No idle wait after the tap: each caller goes straight on to finish, which waits for the
    // process to exit.
    void barCancel() {
        auto point = device::CommandBar::cancelPoint(dev().windows(), m_sheet);
        ASSERT_TRUE(point);
        a().tap(*point);
    }

    // The text of the message box in front, dismissed with OK.
    std::u16string takeMessage() {
        // An empty string when no message box comes within the timeout.
        HWND box = waitFor([&]() -> HWND {
            HWND fg = a().foreground();
            return fg && a().snapshot(fg).messageBox ? fg : HWND{};
        });
        if (!box)
            return u"";
        std::u16string out =
            a().text(a().findControl(box, device::DialogManager::kMessageBoxTextId));
        a().tap(a().findControl(box, IDOK));
        a().waitIdle(kTimeout);
        return out;
    }

    // The page whose controls are in front: the id of a control only that page has.
    bool pageShows(int id) {
        // True only with an active page and the control existing and visible; a page's controls
        // exist only once it has been shown, as the tests check with IDC_TEXT.
        HWND page = a().activePage(m_sheet);
        HWND control = a().findControl(m_sheet, id);
        return page && control && a().snapshot(control).visible;
    }

    // What the probe leaves under HKEY_CURRENT_USER\Software\AfxProbe: the sheet's result, the
    // first page's number and direction, the other pages' texts and the pages applied, in order.
    struct Outcome {
        DWORD result = 0, number = 0, direction = 0;
        std::string second, third, applied;
    };

    Outcome finish() {
        std::int32_t code = 0;
        EXPECT_EQ(dev().kernel().waitProcess(m_pid, kTimeout, code), ProcessWait::Exited);
        Outcome out;
        auto& registry = dev().registry();
        HKEY key;
        if (registry.openKey(HKEY_CURRENT_USER, u"Software\\AfxProbe", key) != ERROR_SUCCESS) {
            ADD_FAILURE() << "the probe stored nothing";
            return out;
        }
        auto dword = [&](const char16_t* name) {
            // value starts at 0, which is what comes back when queryValue writes nothing.
            DWORD type = 0, value = 0, size = 4;
            registry.queryValue(key, name, &type, reinterpret_cast<BYTE*>(&value), &size);
            return value;
        };
        auto text = [&](const char16_t* name) {
            char16_t buffer[256] = {};
            // The zeroed buffer makes a missing value read as "", and the loop stops at the first
            // zero unit; each unit is cut to a char, which keeps the ASCII texts compared here.
            DWORD type = 0, size = sizeof buffer;
            registry.queryValue(key, name, &type, reinterpret_cast<BYTE*>(buffer), &size);
            std::string out;
            for (char16_t* p = buffer; *p; ++p)
                out += char(*p);
            return out;
        };
        out = {dword(u"Result"), dword(u"Number"), dword(u"Direction"),
               text(u"Second"),  text(u"Third"),   text(u"Applied")};
        registry.closeKey(key);
        return out;
    }

    std::uint32_t m_pid = 0;
    HWND m_sheet;
};

// Geometry first: full panel width down to 640, OK in the caption, tabs along the bottom, the page
// between bar and tabs. Then the first page's values, and Cancel gives IDCANCEL with nothing
// applied.
TEST_F(PropertySheetTest, FirstPageShowsItsValuesInTheSheetsLook) {
    auto sheet = a().snapshot(m_sheet);
    EXPECT_TRUE(sheet.exStyle & WS_EX_CAPTIONOKBTN);
    EXPECT_EQ(sheet.rect.left, 0);
    EXPECT_EQ(sheet.rect.right, 480);
    EXPECT_EQ(sheet.rect.bottom, 640);
    HWND tabs = device::TabControl::find(dev().windows(), m_sheet);
    ASSERT_TRUE(tabs);
    auto tabSnap = a().snapshot(tabs);
    EXPECT_EQ(tabSnap.items, (std::vector<std::u16string>{u"First", u"Second", u"Third"}));
    // Along the bottom edge of the sheet's client area.
    EXPECT_GE(tabSnap.rect.bottom, sheet.rect.bottom - 4);
    EXPECT_TRUE(tabSnap.style & TCS_BOTTOM);
    // The page lies between the command bar and the tabs.
    HWND bar = device::CommandBar::find(dev().windows(), m_sheet);
    ASSERT_TRUE(bar);
    auto page = a().snapshot(a().activePage(m_sheet));
    EXPECT_GE(page.rect.top, a().snapshot(bar).rect.bottom);
    EXPECT_LE(page.rect.bottom, tabSnap.rect.top);

    EXPECT_TRUE(pageShows(IDC_NUMBER));
    EXPECT_EQ(text(IDC_NUMBER), u"7");
    auto combo = a().snapshot(a().findControl(m_sheet, IDC_DIRECTION));
    EXPECT_EQ(combo.items, (std::vector<std::u16string>{u"North", u"East", u"South"}));
    EXPECT_EQ(combo.text, u"East");
    // The second page is not made until its tab is shown.
    EXPECT_FALSE(a().findControl(m_sheet, IDC_TEXT));
    barCancel();
    auto out = finish();
    EXPECT_EQ(out.result, DWORD(IDCANCEL));
    EXPECT_EQ(out.applied, "");
}

// A bad number blocks the change to Second and keeps focus on its edit. A good one lets the change
// through, and the second page appears with its stored text. After edits on both pages, OK applies
// pages 1 and 2 in tab order.
TEST_F(PropertySheetTest, LeavingAPageTakesItsValuesAndAFailedCheckKeepsIt) {
    type(IDC_NUMBER, u"x");
    tab(u"Second");
    EXPECT_EQ(takeMessage(), u"Please enter a positive integer.");
    EXPECT_TRUE(pageShows(IDC_NUMBER));
    EXPECT_FALSE(a().findControl(m_sheet, IDC_TEXT));
    EXPECT_TRUE(a().snapshot(a().findControl(m_sheet, IDC_NUMBER)).focused);

    type(IDC_NUMBER, u"42");
    tab(u"Second");
    ASSERT_TRUE(pageShows(IDC_TEXT));
    EXPECT_EQ(text(IDC_TEXT), u"two");
    type(IDC_TEXT, u"zwei");
    tab(u"First");
    ASSERT_TRUE(pageShows(IDC_NUMBER));
    EXPECT_EQ(text(IDC_NUMBER), u"42");

    a().titleBarOk(m_sheet);
    auto out = finish();
    EXPECT_EQ(out.result, DWORD(IDOK));
    EXPECT_EQ(out.number, 42u);
    EXPECT_EQ(out.direction, 1u);
    EXPECT_EQ(out.second, "zwei");
    // Never shown: never made, never told to apply.
    EXPECT_EQ(out.third, "three");
    EXPECT_EQ(out.applied, "12");
}

// OK with an invalid entry on the active page shows the message and leaves the sheet open. Cancel
// afterwards keeps the stored 7, while the second page's text was already taken when its tab was
// left.
TEST_F(PropertySheetTest, OkChecksTheActivePageAndCancelTakesNothing) {
    tab(u"Second");
    ASSERT_TRUE(pageShows(IDC_TEXT));
    type(IDC_TEXT, u"changed");
    tab(u"First");
    type(IDC_NUMBER, u"-1");
    a().titleBarOk(m_sheet);
    EXPECT_EQ(takeMessage(), u"Please enter a positive integer.");
    EXPECT_TRUE(pageShows(IDC_NUMBER));
    // Still open: Cancel now ends it, taking nothing more.
    barCancel();
    auto out = finish();
    EXPECT_EQ(out.result, DWORD(IDCANCEL));
    EXPECT_EQ(out.number, 7u);
    EXPECT_EQ(out.second, "changed"); // taken when its page was left
    EXPECT_EQ(out.applied, "");
}

} // namespace
