// The command bar: built from a toolbar resource and its bitmap, taps that reach the owner,
// disabled buttons, bad input, and automation's Cancel.

#include <fstream>
#include <iterator>

#include "device/controls/CommandBar.h"
#include "device/files/FileSystem.h"
#include "tests/device/controls/CommonControlsFixture.h"

namespace {

using namespace controls2_test;

// The command id carried by the single button of toolbar resource 133. barFromToolbarResource
// gives that button the resource's first item as its command, and the tap test then expects this
// id in WM_COMMAND.
constexpr int kCancelCommand = 32772;
constexpr WORD kToolbarId = 133;

class CommandBarTest : public CommonControlsTest {
protected:
    void SetUp() override {
        CommonControlsTest::SetUp();
        // The module is built on the host under POCKET_TEST_MODULES and copied into the device's
        // \Windows folder before each test, because the tests load it by bare name. A missing
        // build stops the test here rather than later inside the device.
        std::ifstream in(std::string(POCKET_TEST_MODULES) + "/shellres.dll", std::ios::binary);
        ASSERT_TRUE(in) << "the shellres test module is not built";
        std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                        std::istreambuf_iterator<char>()};
        ASSERT_EQ(dev().files().writeFile(u"\\Windows\\shellres.dll", bytes), 0u);
    }
};

// What the class library does with a toolbar resource: one bitmap, one button a command.
HWND barFromToolbarResource(HWND parent, HMODULE module) {
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(kToolbarId), RT_TOOLBAR);
    // EXPECT is used rather than ASSERT because gtest's ASSERT macros only work in functions
    // returning void. The empty handle returned below lets the caller's ASSERT_TRUE(bar) stop the
    // test.
    EXPECT_TRUE(found);
    if (!found)
        return {};
    auto* header =
        static_cast<const TOOLBAR_RESOURCE_HEADER*>(LockResource(LoadResource(module, found)));
    EXPECT_EQ(header->wVersion, 1);
    EXPECT_EQ(header->wItemCount, 1);
    // The command ids follow the fixed header, one WORD per item, so header + 1 skips exactly one
    // TOOLBAR_RESOURCE_HEADER.
    auto* items = reinterpret_cast<const WORD*>(header + 1);
    HWND bar = CommandBar_Create(module, parent, AFX_IDW_TOOLBAR);
    EXPECT_TRUE(bar);
    EXPECT_EQ(CommandBar_AddBitmap(bar, module, kToolbarId, header->wItemCount, header->wWidth,
                                   header->wHeight),
              0);
    // The button uses image 0 of the bitmap just added, takes command items[0], is an enabled push
    // button, carries no data and has iString -1.
    TBBUTTON button{0, items[0], TBSTATE_ENABLED, TBSTYLE_BUTTON, {0, 0}, 0, -1};
    EXPECT_TRUE(CommandBar_AddButtons(bar, 1, &button));
    EXPECT_TRUE(CommandBar_Show(bar, TRUE));
    return bar;
}

TEST_F(CommandBarTest, ButtonFromTheToolbarResourceSendsItsCommandToTheOwner) {
    // 192 is twice 96, so the 26-pixel bar doubles to 26 × 2 = 52, the height checked below.
    setDisplay(192, 52);
    runInProcess([] {
        markHiResAware();
        HMODULE module = LoadLibraryW(u"shellres.dll");
        ASSERT_TRUE(module);
        HWND parent = makeParent();
        HWND bar = barFromToolbarResource(parent, module);
        ASSERT_TRUE(bar);
        EXPECT_TRUE(CommandBar_IsVisible(bar));
        EXPECT_EQ(GetDlgCtrlID(bar), AFX_IDW_TOOLBAR);

        // Along the top of the parent, across it; 26 pixels a 96 DPI, room for 28-pixel images.
        EXPECT_EQ(CommandBar_Height(bar), 52);
        RECT r, p;
        GetWindowRect(bar, &r);
        GetWindowRect(parent, &p);
        EXPECT_EQ(r.left, 0);
        EXPECT_EQ(r.top, p.top);
        // 240 is the width makeParent gives the parent, so the bar spans all of it.
        EXPECT_EQ(r.right, 240);
        EXPECT_EQ(SendMessageW(bar, TB_BUTTONCOUNT, 0, 0), 1);
        RECT item;
        ASSERT_TRUE(SendMessageW(bar, TB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item)));
        EXPECT_EQ(item.right - item.left, 35);
        EXPECT_EQ(item.bottom - item.top, 35);

        // The centre of the button's rect, in the bar's client coordinates, is used by tapClient
        // as both the down and the up point.
        int x = (item.left + item.right) / 2, y = (item.top + item.bottom) / 2;
        tapClient(bar, x, y);
        std::vector<Note> tapped = {command(kCancelCommand)};
        EXPECT_EQ(NoteLog::instance().take(), tapped);

        // Down on the button, up elsewhere: nothing. A disabled button: nothing.
        SendMessageW(bar, WM_LBUTTONDOWN, MK_LBUTTON, point(x, y));
        // The up lands at x 200, outside the button rect measured above, so this press must not
        // produce a command.
        SendMessageW(bar, WM_LBUTTONUP, 0, point(200, y));
        SendMessageW(bar, TB_ENABLEBUTTON, kCancelCommand, FALSE);
        EXPECT_EQ(SendMessageW(bar, TB_ISBUTTONENABLED, kCancelCommand, 0), FALSE);
        tapClient(bar, x, y);
        // Both the abandoned press and the tap on the disabled button must leave the log empty.
        EXPECT_TRUE(NoteLog::instance().take().empty());

        // The label comes from the command's string ("Cancel\nCancel").
        auto& ws = *device::bootedParts()->windows;
        // The lookup ignores case here: "cancel" finds the button labelled Cancel.
        EXPECT_EQ(device::CommandBar::commandByLabel(ws, bar, u"cancel"), kCancelCommand);
        EXPECT_FALSE(device::CommandBar::commandByLabel(ws, bar, u"OK"));

        CommandBar_Destroy(bar);
        EXPECT_FALSE(IsWindow(bar));
        FreeLibrary(module);
    });
}

TEST_F(CommandBarTest, BadInputFailsWithAnError) {
    runInProcess([] {
        HMODULE module = LoadLibraryW(u"shellres.dll");
        ASSERT_TRUE(module);
        HWND parent = makeParent();
        HWND bar = CommandBar_Create(module, parent, 1);
        ASSERT_TRUE(bar);
        TBBUTTON button{0, 7, TBSTATE_ENABLED, TBSTYLE_BUTTON, {0, 0}, 0, -1};

        // 0x4321 is not a window, so creation fails and sets ERROR_INVALID_WINDOW_HANDLE.
        EXPECT_FALSE(CommandBar_Create(module, HWND{0x4321u}, 1));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
        EXPECT_EQ(CommandBar_AddBitmap(bar, module, 999, 1, 16, 16), -1); // no such bitmap
        // A bitmap of zero images is rejected with ERROR_INVALID_PARAMETER even though resource
        // 133 exists.
        EXPECT_EQ(CommandBar_AddBitmap(bar, module, kToolbarId, 0, 16, 16), -1);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
        EXPECT_FALSE(CommandBar_AddButtons(parent, 1, &button)); // not a command bar
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
        EXPECT_FALSE(CommandBar_AddButtons(bar, 1, nullptr));
        EXPECT_FALSE(CommandBar_InsertButton(bar, -1, &button));
        EXPECT_EQ(CommandBar_Height(parent), 0);
        // Every failed call above left the bar without buttons.
        EXPECT_EQ(SendMessageW(bar, TB_BUTTONCOUNT, 0, 0), 0);

        // Insertion keeps order; a separator takes no command.
        TBBUTTON sep{6, 0, 0, TBSTYLE_SEP, {0, 0}, 0, -1};
        EXPECT_TRUE(CommandBar_AddButtons(bar, 1, &button));
        EXPECT_TRUE(CommandBar_InsertButton(bar, 0, &sep));
        // The separator inserted at index 0 pushes the button with command 7 to index 1.
        EXPECT_EQ(SendMessageW(bar, TB_COMMANDTOINDEX, 7, 0), 1);
        FreeLibrary(module);
    });
}

TEST_F(CommandBarTest, AutomationsCancelTapsTheButtonLabelledCancel) {
    // The bar lives in its own device process running a message loop, so automation's tap arrives
    // as input while this thread waits.
    std::uint32_t pid = start([] {
        HMODULE module = LoadLibraryW(u"shellres.dll");
        barFromToolbarResource(makeParent(), module);
        runMessageLoop();
        return 0;
    });
    // "Parent" is the title makeParent gives its window.
    HWND parent = waitForForeground(u"Parent");
    ASSERT_TRUE(parent);
    auto& ws = dev().windows();
    std::optional<POINT> cancel;
    ASSERT_TRUE(
        waitUntil([&] { return bool(cancel = device::CommandBar::cancelPoint(ws, parent)); }));
    automation().tap(*cancel);
    ASSERT_TRUE(automation().waitIdle(kTimeout));
    std::vector<Note> expected = {command(kCancelCommand)};
    EXPECT_EQ(NoteLog::instance().take(), expected);
    // WM_CLOSE makes parentProc destroy the window, and its WM_DESTROY posts quit, which ends
    // runMessageLoop. The process then returns 0 and finish sees it exit.
    dev().windows().postMessage(parent, WM_CLOSE, 0, 0);
    finish(pid);
}

} // namespace
