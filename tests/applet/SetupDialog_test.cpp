// The setup dialog opened the way the Control Panel opens it: the choice it shows for what is
// on disk, what Apply does with each choice, leaving without a change, the About box from the
// menu bar, and a second opening while the dialog is up.

#include "device/files/FileSystem.h"
#include "device/kernel/Kernel.h"
#include "device/shell/MenuBar.h"
#include "device/shell/ShellMetrics.h"
#include "device/window/WindowSystem.h"
#include "tests/applet/PixsetTest.h"

namespace applet_test {
namespace {

constexpr int kOriginal = 1001, kQvga = 1002, kApply = 1003, kAbout = 40002;

class SetupDialogTest : public PixsetTest {
protected:
    device::FileSystem& files() { return dev().files(); }
    void putRamDriver(const std::vector<std::uint8_t>& bytes) {
        ASSERT_EQ(files().writeFile(kDriver, bytes), 0u);
    }
};

// What the dialog shows when it opens: the RAM copy that hides the ROM driver is the shim;
// the ROM driver alone, or no driver at all, is the original.
TEST_F(SetupDialogTest, ShowsTheChoiceThatIsOnDisk) {
    struct Case {
        const char* name;
        Rom rom;
        bool ramCopy;
        int selected;
    } cases[] = {
        {"ROM driver only", {}, false, kOriginal},
        {"RAM copy over the ROM driver", {}, true, kQvga},
        {"RAM copy, no ROM driver", {.driver = false}, true, kQvga},
        {"no driver at all", {.driver = false}, false, kOriginal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bootWith(c.rom);
        if (c.ramCopy)
            putRamDriver(kOldShim);
        FileState before = Observe(kDriver);
        EXPECT_EQ(openSetup([&](User& u) {
                      EXPECT_EQ(u.selected(), c.selected);
                      EXPECT_TRUE(u.automation().titleBarOk(u.dialog()));
                  }),
                  0);
        EXPECT_EQ(Observe(kDriver), before);
    }
}

TEST_F(SetupDialogTest, HasTheHandheldLookAndAMenuBar) {
    openSetup([&](User& u) {
        auto& a = u.automation();
        auto s = a.snapshot(u.dialog());
        EXPECT_TRUE(s.exStyle & WS_EX_CAPTIONOKBTN);
        RECT work = device::ShellMetrics::workArea(dev().windows());
        EXPECT_EQ(std::tuple(s.rect.left, s.rect.top, s.rect.right, s.rect.bottom),
                  std::tuple(work.left, work.top, work.right, work.bottom));
        HWND bar = device::MenuBar::find(dev().windows(), u.dialog());
        ASSERT_TRUE(bar);
        EXPECT_EQ(a.snapshot(bar).items, std::vector<std::u16string>{u"About"});
        EXPECT_TRUE(a.snapshot(bar).visible);
        EXPECT_EQ(a.text(a.findControl(u.dialog(), kApply)), u"Apply");
        EXPECT_TRUE(u.automation().titleBarOk(u.dialog()));
        // The bar goes with the dialog.
        EXPECT_TRUE(u.waitGone(bar));
    });
}

// Apply carries out the choice and closes the dialog; a change that the file system refuses
// is left undone without a word, and the next opening shows what is really there.
TEST_F(SetupDialogTest, ApplyCarriesOutTheChoice) {
    struct Case {
        const char* name;
        Rom rom;
        std::optional<std::vector<std::uint8_t>> ramCopy;
        int choose;
        FileState after;
        int shownNext;
    } cases[] = {
        {"install", {}, std::nullopt, kQvga, RamFile(kRomShim), kQvga},
        {"replace an older copy", {}, kOldShim, kQvga, RamFile(kRomShim), kQvga},
        {"remove the copy", {}, kOldShim, kOriginal, RomFile(kRomDriver), kOriginal},
        {"remove with no ROM driver", {.driver = false}, kOldShim, kOriginal, {}, kOriginal},
        {"original while the ROM driver is in force",
         {},
         std::nullopt,
         kOriginal,
         RomFile(kRomDriver),
         kOriginal},
        {"install with no ROM driver",
         {.driver = false},
         std::nullopt,
         kQvga,
         RamFile(kRomShim),
         kQvga},
        {"install without the shim",
         {.shim = false},
         std::nullopt,
         kQvga,
         RomFile(kRomDriver),
         kOriginal},
        {"replace without the shim", {.shim = false}, kOldShim, kQvga, RamFile(kOldShim), kQvga},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bootWith(c.rom);
        if (c.ramCopy)
            putRamDriver(*c.ramCopy);
        FileState shim = Observe(kShim);
        EXPECT_EQ(openSetup([&](User& u) {
                      HWND dialog = u.dialog();
                      ASSERT_TRUE(u.tap(c.choose));
                      ASSERT_TRUE(u.tap(kApply));
                      EXPECT_TRUE(u.waitGone(dialog));
                  }),
                  0);
        EXPECT_EQ(Observe(kDriver), c.after);
        EXPECT_EQ(Observe(kShim), shim) << "the shim is never touched";
        openSetup([&](User& u) {
            EXPECT_EQ(u.selected(), c.shownNext);
            u.automation().titleBarOk(u.dialog());
        });
    }
}

// A game that runs has its display driver loaded: the RAM copy can be neither removed nor
// replaced until the game ends, and the dialog closes as after any Apply. The build's ROM driver
// stands in for the shim, since the game runtime must be able to load the copy.
TEST_F(SetupDialogTest, ADriverARunningGameHasLoadedStaysUntilTheGameEnds) {
    bootWith({.buildDriver = true});
    std::vector<std::uint8_t> copy;
    ASSERT_EQ(files().readFile(kDriver, copy), 0u);
    putRamDriver(copy);
    std::uint32_t game = 0;
    ASSERT_EQ(dev().kernel().startProcess(u"\\Windows\\gapidemo.exe", u"", game), 0u);
    device::Automation a(dev().windows());
    User watcher(a, HWND{});
    ASSERT_TRUE(watcher.waitForeground(u"GAPI Demo"));

    for (int choice : {kOriginal, kQvga}) {
        SCOPED_TRACE(choice);
        EXPECT_EQ(openSetup([&](User& u) {
                      EXPECT_EQ(u.selected(), kQvga);
                      ASSERT_TRUE(u.tap(choice));
                      ASSERT_TRUE(u.tap(kApply));
                      EXPECT_TRUE(u.waitGone(u.dialog()));
                  }),
                  0);
        EXPECT_EQ(Observe(kDriver), RamFile(copy));
    }

    dev().kernel().stopProcess(game);
    std::int32_t code = 0;
    dev().kernel().waitProcess(game, kTimeout, code);
    openSetup([&](User& u) {
        ASSERT_TRUE(u.tap(kOriginal));
        ASSERT_TRUE(u.tap(kApply));
    });
    EXPECT_TRUE(Observe(kDriver).inRom);
}

// OK in the title bar and WM_CLOSE leave the disk as it was, whatever the user selected.
TEST_F(SetupDialogTest, LeavingWithoutApplyChangesNothing) {
    enum class Leave { Ok, Close };
    struct Case {
        const char* name;
        bool ramCopy;
        int choose;
        Leave leave;
    } cases[] = {
        {"OK after choosing QVGA", false, kQvga, Leave::Ok},
        {"OK after choosing the original", true, kOriginal, Leave::Ok},
        {"WM_CLOSE after choosing QVGA", false, kQvga, Leave::Close},
        {"WM_CLOSE after choosing the original", true, kOriginal, Leave::Close},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bootWith({});
        if (c.ramCopy)
            putRamDriver(kOldShim);
        FileState before = Observe(kDriver);
        EXPECT_EQ(openSetup([&](User& u) {
                      ASSERT_TRUE(u.tap(c.choose));
                      EXPECT_EQ(u.selected(), c.choose);
                      if (c.leave == Leave::Ok)
                          EXPECT_TRUE(u.automation().titleBarOk(u.dialog()));
                      else
                          dev().windows().postMessage(u.dialog(), WM_CLOSE, 0, 0);
                      EXPECT_TRUE(u.waitGone(u.dialog()));
                  }),
                  0);
        EXPECT_EQ(Observe(kDriver), before);
    }
}

TEST_F(SetupDialogTest, AboutBoxFromTheMenuBar) {
    bootWith({});
    openSetup([&](User& u) {
        auto& a = u.automation();
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            ASSERT_TRUE(u.tapMenuBar(kAbout));
            HWND about = u.waitForeground(u"Pixdub About");
            ASSERT_TRUE(about);
            std::vector<std::u16string> texts;
            for (HWND child : a.children(about))
                texts.push_back(a.text(child));
            ASSERT_EQ(texts.size(), 4u);
            EXPECT_EQ(texts[0], u"D50a Pixdub v1.07");
            auto s = a.snapshot(about);
            EXPECT_TRUE(s.exStyle & WS_EX_CAPTIONOKBTN);
            EXPECT_EQ(std::tuple(s.rect.left, s.rect.right), std::tuple(0, 480));
            // One at a time: the setup dialog waits under it.
            EXPECT_FALSE(a.snapshot(u.dialog()).enabled);
            EXPECT_TRUE(a.titleBarOk(about));
            EXPECT_TRUE(u.waitGone(about));
            EXPECT_EQ(u.waitForeground(u"Pixdub Setup"), u.dialog());
            EXPECT_TRUE(a.snapshot(u.dialog()).enabled);
        }
        EXPECT_TRUE(a.titleBarOk(u.dialog()));
    });
    EXPECT_EQ(Observe(kDriver), RomFile(kRomDriver));
}

// Opening the item again while the dialog is up shows that dialog and brings it to the front;
// no second one is made. Once it has closed, the next opening makes a new one.
TEST_F(SetupDialogTest, OpeningAgainBringsTheSameDialogForward) {
    bootWith({});
    HWND first;
    openSetup([&](User& u) {
        auto& a = u.automation();
        first = u.dialog();
        ASSERT_TRUE(u.tap(kQvga));
        EXPECT_EQ(u.doubleClickAgain(), 0);
        EXPECT_EQ(a.foreground(), u.dialog());
        EXPECT_TRUE(a.snapshot(u.dialog()).visible);
        int dialogs = 0;
        for (HWND w : a.topLevelWindows())
            dialogs += a.snapshot(w).text == u"Pixdub Setup";
        EXPECT_EQ(dialogs, 1);
        // The same dialog, as the user left it.
        EXPECT_EQ(u.selected(), kQvga);
        ASSERT_TRUE(u.tap(kApply));
    });
    EXPECT_EQ(Observe(kDriver), RamFile(kRomShim));
    openSetup([&](User& u) {
        EXPECT_NE(u.dialog(), first);
        EXPECT_EQ(u.selected(), kQvga);
        u.automation().titleBarOk(u.dialog());
    });
}

// The Control Panel alone lists the item by its name, with the icon handle the applet gave.
TEST_F(SetupDialogTest, TheControlPanelListsPixdubWithItsIcon) {
    std::uint32_t host = 0;
    ASSERT_EQ(dev().kernel().startProcess(u"\\Windows\\ctlpnl.exe", u"", host), 0u);
    device::Automation a(dev().windows());
    User user(a, HWND{});
    HWND settings = user.waitForeground(u"Settings");
    ASSERT_TRUE(settings);
    HWND list = a.findControl(settings, 100);
    ASSERT_TRUE(list);
    EXPECT_EQ(a.snapshot(list).items, std::vector<std::u16string>{u"Pixdub"});
    runInProcess([&] {
        LRESULT icon = SendMessageW(list, LB_GETITEMDATA, 0, 0);
        EXPECT_NE(icon, 0);
        EXPECT_NE(icon, LB_ERR);
    });
    EXPECT_TRUE(a.titleBarOk(settings));
    std::int32_t code = -1;
    EXPECT_EQ(dev().kernel().waitProcess(host, kTimeout, code), device::ProcessWait::Exited);
    EXPECT_EQ(code, 0);
}

} // namespace
} // namespace applet_test
