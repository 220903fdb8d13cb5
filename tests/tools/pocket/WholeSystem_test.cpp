// The three programs on one device, driven from pocket as a user would, with the same step
// scripts as the README's main job (scripts/main/): switch to YQ mode, install the shim from the
// Control Panel, play the demo game doubled by the LCD controller through a notification, a
// suspend and the closing of its display, remove the shim, play it on the ROM driver, switch
// back to SE mode.

#include <fstream>
#include <regex>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/tools/pocket/PocketRunner.h"

namespace {

using testing_support::PocketRunner;

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class WholeSystemTest : public ::testing::Test {
protected:
    // Runs a program with one of the main job's step scripts; returns what run printed last.
    std::string runScript(const std::string& script, std::vector<std::string> program) {
        std::string steps =
            readFile(std::filesystem::path(POCKET_SOURCE_DIR) / "scripts/main" / script);
        steps = std::regex_replace(steps, std::regex("@SHOTS@"), pocket.dir().string());
        const auto file = pocket.dir() / script;
        std::ofstream(file) << steps;
        std::vector<std::string> args = {"run", "--timeout", "60", "--script", file.string()};
        args.insert(args.end(), program.begin(), program.end());
        auto r = pocket(args);
        EXPECT_EQ(r.status, 0) << script << ": " << r.err;
        return r.out;
    }
    std::string get(const std::string& key, const std::string& value) {
        return pocket({"reg", "get", key, value}).out;
    }
    std::string driverAttributes() { return pocket({"fs", "attrib", "\\Windows\\gxdma.dll"}).out; }

    PocketRunner pocket;
};

TEST_F(WholeSystemTest, SwitchInstallPlayRemoveSwitchBack) {
    const std::string sip = "HKCU\\ControlPanel\\Sip";
    ASSERT_EQ(pocket({"init"}).status, 0);
    ASSERT_EQ(get(sip, "MenuBarHeight"), "52\n");
    ASSERT_NE(driverAttributes().find("INROM"), std::string::npos);

    EXPECT_EQ(pocket({"run", "YqVGA", "-reset"}).out, "soft reset\n");
    EXPECT_EQ(get(sip, "MenuBarHeight"), "26\n");

    EXPECT_EQ(runScript("install.txt", {"ctlpnl"}), "exited 0\n");
    EXPECT_EQ(driverAttributes().find("INROM"), std::string::npos) << driverAttributes();
    EXPECT_EQ(pocket({"fs", "cat", "\\Windows\\gxdma.dll"}).out,
              pocket({"fs", "cat", "\\Windows\\quadel.dll"}).out);

    EXPECT_EQ(runScript("game-shim.txt", {"gapidemo"}), "exited 0\n");
    for (const char* shot : {"3-game-qvga.png", "4-popup.png", "5-display-closed.png"})
        EXPECT_TRUE(std::filesystem::exists(pocket.dir() / shot)) << shot;

    EXPECT_EQ(runScript("remove.txt", {"ctlpnl", "pixset.cpl,0"}), "exited 0\n");
    EXPECT_NE(driverAttributes().find("INROM"), std::string::npos) << driverAttributes();
    EXPECT_EQ(runScript("game-rom.txt", {"gapidemo"}), "exited 0\n");

    EXPECT_EQ(pocket({"run", "YqVGA", "-reset"}).out, "soft reset\n");
    EXPECT_EQ(get(sip, "MenuBarHeight"), "52\n");
}

} // namespace
