// The Control Panel host ctlpnl.exe: the CPlApplet protocol in its order, one item opened from
// the command line and handed over to the host that has it open, broken applets, and the
// "Settings" list.

#include <algorithm>

#include "device/controls/ListBox.h"
#include "device/core/Text.h"
#include "device/display/Display.h"
#include "device/files/FileSystem.h"
#include "device/kernel/Kernel.h"
#include "device/shell/ControlPanel.h"
#include "device/shell/ControlPanelWindow.h"
#include "device/window/DialogManager.h"
#include "platform/win32.h"
#include "tests/device/loader/ModuleFiles.h"
#include "tests/device/shell/ShellFixture.h"

namespace {

using loader_test::moduleBytes;
using loader_test::takeModuleLog;
using shell_test::ShellTest;

constexpr const char* kApplets[] = {"cplprobe", "cplnoentry", "cplrefuse", "cplnone",
                                    "cplmany",  "cplblank",   "cplnoterm"};

// The protocol lines of one visit, as an applet named tag logs them.
std::string visit(const std::string& tag, const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& line : lines)
        out += (out.empty() ? "" : "\n") + tag + " " + line;
    return out;
}

class ControlPanelTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        for (const char* name : kApplets) {
            std::u16string path = u"\\Windows\\" + device::toUtf16(name) + u".cpl";
            ASSERT_EQ(dev().files().writeFile(path, moduleBytes(std::string(name) + ".cpl")), 0u);
        }
        takeModuleLog();
    }

    std::uint32_t startHost(const std::u16string& commandLine) {
        std::uint32_t pid = 0;
        EXPECT_EQ(dev().kernel().startProcess(device::ControlPanel::kPath, commandLine, pid), 0u);
        return pid;
    }
    std::int32_t exitCode(std::uint32_t pid) {
        std::int32_t code = -12345;
        EXPECT_EQ(dev().kernel().waitProcess(pid, kTimeout, code), device::ProcessWait::Exited);
        return code;
    }
    // The message box in front with this text, or null once the time-out passed.
    HWND messageBox(const std::u16string& text) {
        HWND found;
        waitUntil([&] {
            HWND front = automation().foreground();
            auto s = automation().snapshot(front);
            HWND body = automation().findControl(front, device::DialogManager::kMessageBoxTextId);
            if (s.messageBox && body && automation().text(body) == text)
                found = front;
            return bool(found);
        });
        return found;
    }
    void dismiss(HWND box) {
        HWND ok = automation().findControl(box, IDOK);
        ASSERT_TRUE(ok);
        ASSERT_TRUE(automation().tap(ok));
    }
};

TEST_F(ControlPanelTest, OneItemIsOpenedInTheProtocolsOrder) {
    // As the Control Panel applet's users start it: CreateProcessW from a program.
    std::uint32_t pid = 0;
    runInProcess([&] {
        PROCESS_INFORMATION info{};
        WCHAR line[] = u"cplprobe.cpl,1";
        ASSERT_TRUE(CreateProcessW(u"\\Windows\\ctlpnl.exe", line, nullptr, nullptr, FALSE, 0,
                                   nullptr, nullptr, nullptr, &info));
        pid = info.dwProcessId;
        CloseHandle(info.hProcess);
        CloseHandle(info.hThread);
    });
    HWND box = messageBox(u"Probe item 1");
    ASSERT_TRUE(box);
    dismiss(box);
    EXPECT_EQ(exitCode(pid), 0);
    EXPECT_EQ(takeModuleLog(),
              visit("cplprobe", {"attach", "INIT", "GETCOUNT", "NEWINQUIRE 0", "NEWINQUIRE 1",
                                 "DBLCLK 1", "STOP 0", "STOP 1", "EXIT", "detach"}));
}

TEST_F(ControlPanelTest, ASecondHostHandsTheItemToTheOneThatHasItOpen) {
    std::uint32_t first = startHost(u"cplprobe.cpl,0");
    HWND box = messageBox(u"Probe item 0");
    ASSERT_TRUE(box);
    // The same item named another way: the host loads nothing and ends at once.
    std::uint32_t second = startHost(u"  \\WINDOWS\\CPLPROBE.CPL , 0 ");
    EXPECT_EQ(exitCode(second), 0);
    ASSERT_TRUE(waitUntil([&] { return automation().foreground() == box; }));
    ASSERT_TRUE(automation().waitIdle(kTimeout));
    dismiss(box);
    EXPECT_EQ(exitCode(first), 0);
    // One instance of the applet (one attach), and the request came in while it was open.
    EXPECT_EQ(takeModuleLog(),
              visit("cplprobe", {"attach", "INIT", "GETCOUNT", "NEWINQUIRE 0", "NEWINQUIRE 1",
                                 "DBLCLK 0", "again 0", "STOP 0", "STOP 1", "EXIT", "detach"}));

    // Once it is closed, the next host opens the item afresh.
    std::uint32_t third = startHost(u"cplprobe.cpl,0");
    box = messageBox(u"Probe item 0");
    ASSERT_TRUE(box);
    dismiss(box);
    EXPECT_EQ(exitCode(third), 0);
}

TEST_F(ControlPanelTest, HostsOfOneItemStartedTogetherLoadItOnce) {
    std::uint32_t a = startHost(u"cplprobe.cpl,1");
    std::uint32_t b = startHost(u"cplprobe.cpl,1");
    HWND box = messageBox(u"Probe item 1");
    ASSERT_TRUE(box);
    ASSERT_TRUE(waitUntil([&] {
        std::int32_t code = 0;
        return dev().kernel().waitProcess(a, std::chrono::milliseconds(1), code) ==
                   device::ProcessWait::Exited ||
               dev().kernel().waitProcess(b, std::chrono::milliseconds(1), code) ==
                   device::ProcessWait::Exited;
    }));
    ASSERT_TRUE(automation().waitIdle(kTimeout));
    dismiss(box);
    EXPECT_EQ(exitCode(a), 0);
    EXPECT_EQ(exitCode(b), 0);
    EXPECT_EQ(takeModuleLog(),
              visit("cplprobe", {"attach", "INIT", "GETCOUNT", "NEWINQUIRE 0", "NEWINQUIRE 1",
                                 "DBLCLK 1", "again 1", "STOP 0", "STOP 1", "EXIT", "detach"}));
}

TEST_F(ControlPanelTest, BrokenAppletsAndBadItemsEndTheHostWithACode) {
    const std::vector<std::string> listed = {"attach",       "INIT",         "GETCOUNT",
                                             "NEWINQUIRE 0", "NEWINQUIRE 1", "STOP 0",
                                             "STOP 1",       "EXIT",         "detach"};
    struct Case {
        std::u16string line;
        int code;
        std::string log;
    } cases[] = {
        {u"cplnoentry.cpl,0", device::ControlPanel::kExitBadApplet,
         visit("cplnoentry", {"attach", "detach"})},
        {u"cplrefuse.cpl,0", device::ControlPanel::kExitBadApplet,
         visit("cplrefuse", {"attach", "INIT", "detach"})},
        {u"cplnone.cpl,0", device::ControlPanel::kExitBadApplet,
         visit("cplnone", {"attach", "INIT", "GETCOUNT", "EXIT", "detach"})},
        {u"cplmany.cpl,0", device::ControlPanel::kExitBadApplet,
         visit("cplmany", {"attach", "INIT", "GETCOUNT", "EXIT", "detach"})},
        {u"cplblank.cpl,1", device::ControlPanel::kExitBadItem, visit("cplblank", listed)},
        {u"cplprobe.cpl,2", device::ControlPanel::kExitBadItem, visit("cplprobe", listed)},
        {u"missing.cpl,0", device::ControlPanel::kExitBadApplet, ""},
        {u"cplprobe.cpl", device::ControlPanel::kExitBadArguments, ""},
        {u"cplprobe.cpl,x", device::ControlPanel::kExitBadArguments, ""},
        {u",0", device::ControlPanel::kExitBadArguments, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(device::toUtf8(c.line));
        EXPECT_EQ(exitCode(startHost(c.line)), c.code);
        EXPECT_EQ(takeModuleLog(), c.log);
    }
}

TEST_F(ControlPanelTest, SettingsListsEveryItemAndATapOpensOne) {
    std::uint32_t pid = startHost(u"");
    ASSERT_TRUE(waitUntil([&] {
        return automation().text(automation().foreground()) == device::ControlPanelWindow::kCaption;
    }));
    HWND settings = automation().foreground();
    HWND list = automation().findControl(settings, device::ControlPanelWindow::kListId);
    ASSERT_TRUE(list);
    // Files by name; broken files and items are left out; an unterminated name is cut at its
    // field's end. The ROM may bring applets of its own: only the probes' entries are compared.
    const std::u16string longName(32, u'N');
    std::vector<std::u16string> probes;
    auto shown = automation().snapshot(list).items;
    ASSERT_TRUE(shown);
    for (const auto& item : *shown) {
        if (item == u"Probe One" || item == u"Probe Two" || item == longName)
            probes.push_back(item);
    }
    EXPECT_EQ(probes, (std::vector<std::u16string>{u"Probe One", longName, longName, u"Probe One",
                                                   u"Probe Two"}));
    // Each entry shows its applet's icon at its left: red with a blue centre.
    std::vector<std::uint16_t> image;
    dev().display().composePanel(image);
    RECT r = automation().snapshot(list).rect;
    int red = 0, blue = 0;
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.left + 48; ++x) {
            std::uint16_t p = image[static_cast<std::size_t>(y) * 480 + x];
            red += p == 0xF800;
            blue += p == 0x001F;
        }
    }
    EXPECT_GT(red, 5 * blue);
    EXPECT_GT(blue, 0);
    takeModuleLog();

    // The script step `select 100 "Probe Two"` chooses it as a tap does.
    ASSERT_TRUE(device::ListBox::chooseByTap(windows(), list, u"Probe Two", kTimeout));
    HWND box = messageBox(u"Probe item 1");
    ASSERT_TRUE(box);
    dismiss(box);
    ASSERT_TRUE(waitUntil([&] { return automation().foreground() == settings; }));
    EXPECT_EQ(takeModuleLog(), "cplprobe DBLCLK 1");

    // The title bar's "ok" closes it; every applet is told and freed.
    EXPECT_TRUE(automation().titleBarOk(settings));
    EXPECT_EQ(exitCode(pid), 0);
    std::string log = takeModuleLog();
    for (const char* tag : {"cplblank", "cplnoterm", "cplprobe"}) {
        SCOPED_TRACE(tag);
        EXPECT_NE(log.find(std::string(tag) + " EXIT\n" + tag + " detach"), std::string::npos)
            << log;
    }
}

TEST_F(ControlPanelTest, TheHostIsAFileOfTheRomAndTheLauncherOffersIt) {
    runInProcess([] {
        DWORD attributes = GetFileAttributesW(u"\\Windows\\ctlpnl.exe");
        ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
        EXPECT_TRUE(attributes & FILE_ATTRIBUTE_INROM);
        // A program, not a library.
        EXPECT_FALSE(LoadLibraryW(u"ctlpnl.exe"));
    });
    automation().tap(device::Taskbar::startButtonPoint(windows()));
    POINT entry{-1, -1};
    ASSERT_TRUE(waitUntil([&] {
        entry = device::Launcher::entryPoint(windows(), device::Launcher::kControlPanelName);
        return entry.x >= 0;
    }));
    automation().tap(entry);
    ASSERT_TRUE(waitUntil([&] {
        return automation().text(automation().foreground()) == device::ControlPanelWindow::kCaption;
    }));
    EXPECT_TRUE(automation().titleBarOk(automation().foreground()));
    std::uint32_t pid = record<device::LauncherState>(launcher()).lastStarted;
    EXPECT_EQ(exitCode(pid), 0);
}

} // namespace
