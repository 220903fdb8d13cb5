// The launcher: the Start button shows the programs of \Windows; a tap on one starts it through
// the loader and hides the list.

#include <fstream>
#include <iterator>

#include "device/files/FileSystem.h"
#include "device/kernel/Kernel.h"
#include "platform/win32.h"
#include "tests/device/shell/ShellFixture.h"

namespace {

using shell_test::ShellTest;

class LauncherTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // A program that ends at once with 42.
        std::ifstream in(std::string(POCKET_TEST_MODULES) + "/lowres.exe", std::ios::binary);
        ASSERT_TRUE(in) << "the program test module is not built";
        std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                        std::istreambuf_iterator<char>()};
        ASSERT_EQ(dev().files().writeFile(u"\\Windows\\lowres.exe", bytes), 0u);
        // Neither a program nor a file of another kind is listed.
        ASSERT_EQ(dev().files().writeFile(u"\\Windows\\notes.txt", {'x'}), 0u);
        ASSERT_EQ(dev().files().writeFile(u"\\Windows\\.exe", {'x'}), 0u);
    }

    bool launcherVisible() { return automation().snapshot(launcher()).visible; }
    void tapStart() { automation().tap(device::Taskbar::startButtonPoint(windows())); }
};

TEST_F(LauncherTest, StartButtonListsTheProgramsAndATapStartsOne) {
    ASSERT_FALSE(launcherVisible());
    tapStart();
    ASSERT_TRUE(waitUntil([&] { return launcherVisible(); }));
    auto snap = automation().snapshot(launcher());
    ASSERT_TRUE(snap.items);
    EXPECT_EQ(*snap.items,
              (std::vector<std::u16string>{u"Control Panel", u"gapidemo", u"lowres", u"YqVGA"}));
    EXPECT_EQ(snap.rect.top, automation().snapshot(taskbar()).rect.bottom);

    // The Start button again closes the list; a third tap opens it.
    tapStart();
    ASSERT_TRUE(waitUntil([&] { return !launcherVisible(); }));
    tapStart();
    ASSERT_TRUE(waitUntil([&] { return launcherVisible(); }));

    POINT entry = device::Launcher::entryPoint(windows(), u"LOWRES");
    ASSERT_GE(entry.x, 0);
    automation().tap(entry);
    ASSERT_TRUE(waitUntil([&] { return record<device::LauncherState>(launcher()).lastStarted; }));
    EXPECT_FALSE(launcherVisible());
    std::int32_t code = 0;
    EXPECT_EQ(dev().kernel().waitProcess(record<device::LauncherState>(launcher()).lastStarted,
                                         std::chrono::seconds(10), code),
              device::ProcessWait::Exited);
    EXPECT_EQ(code, 42);
}

TEST_F(LauncherTest, TapElsewhereClosesTheListAndAHiddenListHasNoEntries) {
    EXPECT_EQ(device::Launcher::entryPoint(windows(), u"lowres").x, -1);
    tapStart();
    ASSERT_TRUE(waitUntil([&] { return launcherVisible(); }));
    EXPECT_EQ(device::Launcher::entryPoint(windows(), u"nothing").x, -1);

    // A program's window takes the activation from the list, which closes.
    std::uint32_t pid = 0;
    ASSERT_EQ(dev().kernel().startProcess(
                  u"\\Windows\\program.exe", u"",
                  [] {
                      CreateWindowExW(0, u"Static", u"Program", WS_POPUP | WS_VISIBLE, 0,
                                      testing_support::taskbarBottom(), 240, 200, HWND{}, HMENU{},
                                      HINSTANCE{}, nullptr);
                      MSG msg;
                      while (GetMessageW(&msg, HWND{}, 0, 0))
                          DispatchMessageW(&msg);
                      return 0;
                  },
                  pid),
              0u);
    ASSERT_TRUE(waitUntil([&] { return !launcherVisible(); }));
    dev().kernel().stopProcess(pid);
}

} // namespace
