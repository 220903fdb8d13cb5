// Windows: creation and destruction order, links, geometry, text, window longs, classes.

#include <gtest/gtest.h>

#include "platform/win32.h"
#include "tests/device/window/MessageLog.h"
#include "tests/support/DeviceTest.h"

using window_test::Logged;
using window_test::MessageLog;

namespace {

class WindowTest : public testing_support::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        // Empties the process-wide MessageLog so messages from an earlier test do not leak into
        // this test's expectations.
        MessageLog::instance().clear();
    }
};

// Creates a LogWindow at (10,20), 100 by 50 by default, with id passed as the menu handle, which
// for a child window is its control id, then names the handle in MessageLog so entries read as
// names.
HWND makeWindow(const char* name, DWORD style, HWND parent = {}, int id = 0, int x = 10, int y = 20,
                int cx = 100, int cy = 50) {
    HWND h = CreateWindowExW(0, u"LogWindow", u"title", style, x, y, cx, cy, parent,
                             HMENU{static_cast<std::uint32_t>(id)}, HINSTANCE{}, nullptr);
    MessageLog::instance().name(h, name);
    return h;
}

TEST_F(WindowTest, CreationAndDestructionSendTheirMessagesInOrder) {
    std::vector<Logged> created, destroyed;
    runInProcess([&] {
        window_test::registerLoggingClass();
        HWND top = makeWindow("top", WS_POPUP | WS_VISIBLE);
        HWND child = makeWindow("child", WS_CHILD | WS_VISIBLE, top, 5);
        // Taking here splits the trace, so the next take holds only what DestroyWindow sent.
        created = MessageLog::instance().take();
        ASSERT_TRUE(IsWindow(child));
        DestroyWindow(top);
        destroyed = MessageLog::instance().take();
        EXPECT_FALSE(IsWindow(top));
        EXPECT_FALSE(IsWindow(child));
    });
    std::vector<Logged> expectedCreated = {
        {"top", WM_NCCREATE}, {"top", WM_CREATE},     {"top", WM_SIZE},
        {"top", WM_MOVE},     {"top", WM_SHOWWINDOW}, {"top", WM_ACTIVATE},
        {"top", WM_SETFOCUS}, {"child", WM_NCCREATE}, {"child", WM_CREATE},
        {"child", WM_SIZE},   {"child", WM_MOVE},     {"child", WM_SHOWWINDOW},
    };
    EXPECT_EQ(created, expectedCreated) << window_test::describe(created);
    // WM_DESTROY goes parent first but WM_NCDESTROY children first, so the top window's nonclient
    // teardown comes last.
    std::vector<Logged> expectedDestroyed = {
        {"top", WM_DESTROY},
        {"child", WM_DESTROY},
        {"child", WM_NCDESTROY},
        {"top", WM_NCDESTROY},
    };
    EXPECT_EQ(destroyed, expectedDestroyed) << window_test::describe(destroyed);
}

} // namespace
