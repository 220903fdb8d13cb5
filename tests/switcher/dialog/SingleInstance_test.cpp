// Only one YqVGA.exe runs at a time: a second start brings the first one's dialog to the front
// and ends with -1; a start that finds the program's mutex but no window of it goes on after
// three searches a second apart.

#include <atomic>
#include <chrono>

#include "device/kernel/Kernel.h"
#include "platform/win32.h"
#include "switcher/res/resource.h"
#include "tests/switcher/dialog/SwitchProgram.h"

namespace switcher_dialog_test {
namespace {

using device::ProcessWait;
using Clock = std::chrono::steady_clock;

class SingleInstanceTest : public testing_support::DeviceTest {
protected:
    SwitchProgram program{*this};

    // A process of another program that holds a message box in front until it is dismissed.
    std::uint32_t startOtherWindow() {
        std::uint32_t pid = 0;
        EXPECT_EQ(dev().kernel().startProcess(
                      u"\\Windows\\other.exe", u"",
                      [] { return MessageBoxW(HWND{}, u"In front", u"Other", MB_OK); }, pid),
                  0u);
        return pid;
    }
};

TEST_F(SingleInstanceTest, SecondStartBringsTheFirstToTheFrontAndEnds) {
    std::uint32_t first = program.start();
    HWND dialog = program.waitDialog();
    ASSERT_TRUE(dialog);
    std::uint32_t other = startOtherWindow();
    HWND box = program.waitMessageBox();
    ASSERT_TRUE(box);
    ASSERT_EQ(program.automation().foreground(), box);

    auto started = Clock::now();
    std::uint32_t second = program.start(u"-reset");
    std::int32_t code = 0;
    EXPECT_EQ(program.finish(second, code), ProcessWait::Exited);
    EXPECT_EQ(code, -1);
    // Found at the first search: no waiting.
    EXPECT_LT(Clock::now() - started, std::chrono::milliseconds(900));
    EXPECT_EQ(program.waitDialog(), dialog);
    // The second start's "-reset" did nothing.
    EXPECT_EQ(MenuBarHeight(), 52u);

    dev().kernel().stopProcess(other);
    ASSERT_TRUE(program.waitDialog());
    ASSERT_TRUE(program.tap(IDC_CANCELBTN));
    EXPECT_EQ(program.finish(first, code), ProcessWait::Exited);
    EXPECT_EQ(code, 0);

    // With the first one gone, a new start runs as usual.
    std::uint32_t third = program.start();
    ASSERT_TRUE(program.waitDialog());
    ASSERT_TRUE(program.tap(IDC_CANCELBTN));
    EXPECT_EQ(program.finish(third, code), ProcessWait::Exited);
    EXPECT_EQ(code, 0);
}

TEST_F(SingleInstanceTest, StaleMutexWithoutAWindowLetsTheStartGoOnAfterThreeSearches) {
    // Another process holds the program's mutex and shows no window.
    std::atomic<bool> holding{false}, release{false};
    std::uint32_t holder = 0;
    ASSERT_EQ(dev().kernel().startProcess(
                  u"\\Windows\\holder.exe", u"",
                  [&] {
                      HANDLE m = CreateMutexW(nullptr, TRUE, u"/Windows/YqVGA.exe");
                      holding = bool(m);
                      while (!release)
                          Sleep(10);
                      CloseHandle(m);
                      return 0;
                  },
                  holder),
              0u);
    while (!holding)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));

    auto started = Clock::now();
    std::uint32_t pid = program.start();
    ASSERT_TRUE(program.waitDialog());
    auto waited = Clock::now() - started;
    // Three searches one second apart: two seconds of waiting, and not a third.
    EXPECT_GE(waited, std::chrono::milliseconds(1900));
    EXPECT_LT(waited, std::chrono::milliseconds(2900));
    ASSERT_TRUE(program.tap(IDC_CANCELBTN));
    std::int32_t code = -100;
    EXPECT_EQ(program.finish(pid, code), ProcessWait::Exited);
    EXPECT_EQ(code, 0);
    release = true;
    dev().kernel().waitProcess(holder, kTimeout, code);
}

} // namespace
} // namespace switcher_dialog_test
