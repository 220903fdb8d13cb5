// pixset.cpl opened from the Control Panel host as a user does, through `pocket run --script`
// on ROM images with stand-in driver and shim files: the choice shown and applied, the About
// box from the menu bar, a second `ctlpnl.exe pixset.cpl,0` while the dialog is open, and the
// Control Panel's list.

#include <fstream>

#include "tests/applet/PixsetTest.h"
#include "tests/tools/pocket/PocketRunner.h"

namespace applet_test {
namespace {

class ControlPanelScriptTest : public ::testing::Test {
protected:
    void SetUp() override { MakeRom(m_rom.path(), {}); }

    // `pocket --rom ROM ARGS...` on the test's device.
    testing_support::PocketResult pocket(std::vector<std::string> args) {
        args.insert(args.begin(), {"--rom", m_rom.path().string()});
        return m_pocket(args);
    }
    // Runs PROGRAM ARGS with the script; the run's closing line and what a failing step said.
    std::string run(const std::string& script, std::vector<std::string> program) {
        auto file = m_pocket.dir() / "steps.txt";
        std::ofstream(file, std::ios::binary) << script;
        std::vector<std::string> args = {"run", "--timeout", "60", "--script", file.string()};
        args.insert(args.end(), program.begin(), program.end());
        auto r = pocket(args);
        return r.out + r.err;
    }
    std::string openItem(const std::string& script) {
        return run(script, {"ctlpnl", "pixset.cpl,0"});
    }
    // `pocket fs attrib` of the driver file: its attribute names, or "absent".
    std::string driver() {
        auto r = pocket({"fs", "attrib", "\\Windows\\gxdma.dll"});
        return r.status == 0 ? r.out : "absent";
    }
    std::string driverBytes() { return pocket({"fs", "cat", "\\Windows\\gxdma.dll"}).out; }

    testing_support::TempDir m_rom;
    testing_support::PocketRunner m_pocket;
};

const std::string kExited = "exited 0\n";

// From the ROM driver to the shim and back, each time as the dialog shows it.
TEST_F(ControlPanelScriptTest, InstallsAndRemovesTheShim) {
    EXPECT_NE(driver().find("INROM"), std::string::npos);
    EXPECT_EQ(openItem("wait \"Pixdub Setup\"\n"
                       "expect checked 1001\nexpect unchecked 1002\n"
                       "tap 1002\ntap 1003\n"),
              kExited);
    EXPECT_EQ(driver().find("INROM"), std::string::npos);
    EXPECT_EQ(driverBytes(), std::string(kRomShim.begin(), kRomShim.end()));

    EXPECT_EQ(openItem("wait \"Pixdub Setup\"\n"
                       "expect checked 1002\nexpect unchecked 1001\n"
                       "tap 1001\ntap 1003\n"),
              kExited);
    EXPECT_NE(driver().find("INROM"), std::string::npos);
    EXPECT_EQ(driverBytes(), std::string(kRomDriver.begin(), kRomDriver.end()));
}

TEST_F(ControlPanelScriptTest, OkLeavesEverythingAsItWas) {
    EXPECT_EQ(openItem("wait \"Pixdub Setup\"\ntap 1002\nexpect checked 1002\nok\n"), kExited);
    EXPECT_NE(driver().find("INROM"), std::string::npos);
}

TEST_F(ControlPanelScriptTest, AboutBoxFromTheMenuBar) {
    EXPECT_EQ(openItem("wait \"Pixdub Setup\"\n"
                       "menu \"About\"\nwait \"Pixdub About\"\n"
                       "ok\n"
                       "wait \"Pixdub Setup\"\nmenu \"About\"\nwait \"Pixdub About\"\nok\n"
                       "wait \"Pixdub Setup\"\nok\n"),
              kExited);
}

// A second host for the same item hands it to the first: the dialog that is open comes to the
// front as the user left it, and no second one opens.
TEST_F(ControlPanelScriptTest, OpeningAgainBringsTheOpenDialogForward) {
    EXPECT_EQ(openItem("wait \"Pixdub Setup\"\n"
                       "tap 1002\n"
                       "launch ctlpnl pixset.cpl,0\nsleep 500\n"
                       "wait \"Pixdub Setup\"\nexpect checked 1002\n"
                       "tap 1003\n"),
              kExited);
    EXPECT_EQ(driverBytes(), std::string(kRomShim.begin(), kRomShim.end()));
}

TEST_F(ControlPanelScriptTest, TheControlPanelListsPixdub) {
    EXPECT_EQ(run("wait \"Settings\"\nexpect items 100 \"Pixdub\"\n"
                  "select 100 \"Pixdub\"\nwait \"Pixdub Setup\"\nok\n"
                  "wait \"Settings\"\nok\n",
                  {"ctlpnl"}),
              kExited);
}

} // namespace
} // namespace applet_test
