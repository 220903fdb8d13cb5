// The taskbar: the shell's process makes it across the top of the panel, MenuBarHeight high,
// above every other window and without taking the foreground.

#include "device/shell/Taskbar.h"
#include "tests/device/controls/CommonControlsFixture.h"

namespace {

using namespace controls2_test;

class TaskbarTest : public CommonControlsTest {
protected:
    HWND findTaskbar() {
        for (HWND h : automation().topLevelWindows()) {
            if (automation().snapshot(h).className == device::Taskbar::kClassName)
                return h;
        }
        return {};
    }
};

TEST_F(TaskbarTest, ShellProcessOwnsATopmostStripAsHighAsTheMenuBar) {
    struct Case {
        DWORD dpi;
        DWORD menuBarHeight;
    };
    for (const Case c : {Case{192, 52}, Case{96, 26}}) {
        SCOPED_TRACE(c.dpi);
        setDisplay(c.dpi, c.menuBarHeight);
        std::uint32_t shell = device::Taskbar::startShell(dev());
        ASSERT_NE(shell, 0u);
        HWND taskbar;
        ASSERT_TRUE(waitUntil([&] { return bool(taskbar = findTaskbar()); }));
        ASSERT_TRUE(waitUntil([&] { return automation().snapshot(taskbar).visible; }));
        auto snap = automation().snapshot(taskbar);
        EXPECT_EQ(snap.rect.left, 0);
        EXPECT_EQ(snap.rect.top, 0);
        EXPECT_EQ(snap.rect.right, 480);
        EXPECT_EQ(snap.rect.bottom, static_cast<LONG>(c.menuBarHeight));
        EXPECT_TRUE(snap.exStyle & WS_EX_TOPMOST);
        EXPECT_NE(automation().foreground(), taskbar);

        // A program's window comes to the front below it.
        std::uint32_t pid = start([] {
            makeParent();
            runMessageLoop();
            return 0;
        });
        HWND parent = waitForForeground(u"Parent");
        ASSERT_TRUE(parent);
        EXPECT_EQ(automation().topLevelWindows().front(), taskbar);
        dev().windows().postMessage(parent, WM_CLOSE, 0, 0);
        finish(pid);

        dev().kernel().stopProcess(shell);
        EXPECT_FALSE(automation().snapshot(taskbar).exists);
    }
}

} // namespace
