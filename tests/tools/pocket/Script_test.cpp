// `pocket run --script`: steps drive a dialog program as a user would; a failing step names
// its line and what it found, and the run ends with "script failed".

#include <fstream>

#include <gtest/gtest.h>

#include "tests/tools/pocket/PocketRunner.h"

using testing_support::PocketResult;
using testing_support::PocketRunner;

namespace {

// Before each test, the fixture puts scriptprobe.exe on a fresh device. Every script then drives
// that program.
class PocketScript : public ::testing::Test {
protected:
    void SetUp() override {
        auto module = std::string(POCKET_TEST_MODULES) + "/scriptprobe.exe";
        auto r = pocket({"fs", "put", module, "\\Windows\\scriptprobe.exe"});
        ASSERT_EQ(r.status, 0) << r.err;
    }

    // Each call overwrites the same steps.txt. The default timeout of 20 seconds bounds the whole
    // run, and tests that expect a wait to fail pass a shorter timeout.
    PocketResult runScript(const std::string& script, const std::string& timeout = "20") {
        auto file = pocket.dir() / "steps.txt";
        std::ofstream(file, std::ios::binary) << script;
        return pocket({"run", "--timeout", timeout, "--script", file.string(), "scriptprobe"});
    }

    PocketRunner pocket;
};

// Each successful script ends with the program's own exit line and status 0. As these cases show,
// ok exits 11 after the check box 1004 is ticked and 10 without it. ESC gives 20.
TEST_F(PocketScript, StepsDriveTheDialogToItsEnd) {
    struct Case {
        const char* name;
        std::string script;
        const char* out;
    } cases[] = {
        {"ok after checking",
         "# comments and blank lines are skipped\n\n"
         "wait \"Probe\"\n"
         "expect text 1001 \"Hello \"\"world\"\"\"\n"
         "expect enabled 1003\n"
         "expect disabled 1005\n"
         "expect unchecked 1004\n"
         "tap 1004\n"
         "expect checked 1004\n"
         "tap 1003\n"
         "expect message \"Shown \"\"here\"\"\"\n"
         "wait \"Probe\"\n"
         "ok\n",
         "exited 11\n"},
        {"cancel by key", "wait \"Probe\"\nkey ESC\n", "exited 20\n"},
        // The default range runs from 100 down to 0: down raises the position.
        {"spin and tabs",
         "wait \"Probe\"\n"
         "spin 1008 down\nexpect text 1001 \"pos 1\"\n"
         "spin 1008 down\nexpect text 1001 \"pos 2\"\n"
         "spin 1008 up\nexpect text 1001 \"pos 1\"\n"
         "tab \"Second\"\nexpect text 1001 \"tab 1\"\n"
         "key ESC\n",
         "exited 20\n"},
        {"lists",
         "wait \"Probe\"\n"
         "expect items 1006 \"Apple\" \"banana\" \"pear\"\n"
         "expect items 1007 \"One\" \"Two\" \"Three\"\n"
         "expect text 1007 \"\"\n"
         "select 1007 \"two\"\n"
         "expect text 1007 \"Two\"\n"
         "select 1006 \"BANANA\"\n"
         "ok\n",
         "exited 210\n"},
        // The focus is on the check box, no push button: Enter is the default button's.
        {"enter presses the default button", "wait \"Probe\"\ntap 1004\nkey ENTER\n",
         "exited 11\n"},
    };
    // Every case must also leave standard error empty, so a step that fails silently or warns is
    // caught.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = runScript(c.script);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, "");
    }
}

// Every failure prints "script failed" on standard output with status 1. Standard error gets
// "pocket: script line N: <the step as written>: found <what was there>". Line numbers count from
// 1, and the first line here is always the wait.
TEST_F(PocketScript, FailingStepNamesItsLineAndWhatItFound) {
    struct Case {
        std::string script;
        const char* err;
    } cases[] = {
        {"wait \"Probe\"\nexpect text 1001 \"Bye\"\n",
         "pocket: script line 2: expect text 1001 \"Bye\": found \"Hello \"world\"\"\n"},
        {"wait \"Probe\"\nexpect checked 1004\n",
         "pocket: script line 2: expect checked 1004: found unchecked\n"},
        {"wait \"Probe\"\nexpect enabled 1005\n",
         "pocket: script line 2: expect enabled 1005: found disabled\n"},
        {"wait \"Probe\"\ntap 4242\n",
         "pocket: script line 2: tap 4242: found no control 4242 in \"Probe\"\n"},
        {"wait \"Probe\"\nexpect message \"Hi\"\n",
         "pocket: script line 2: expect message \"Hi\": found window \"Probe\" in front, no "
         "message box\n"},
        {"wait \"Probe\"\nselect 1006 \"kiwi\"\n",
         "pocket: script line 2: select 1006 \"kiwi\": found entries \"Apple\" \"banana\" "
         "\"pear\"\n"},
        {"wait \"Probe\"\nselect 1004 \"x\"\n",
         "pocket: script line 2: select 1004 \"x\": found control 1004 is not a list box or "
         "combo box\n"},
        {"wait \"Probe\"\nexpect items 1007\n",
         "pocket: script line 2: expect items 1007: found \"One\" \"Two\" \"Three\"\n"},
        {"wait \"Probe\"\ntab \"Third\"\n",
         "pocket: script line 2: tab \"Third\": found no tab \"Third\"\n"},
        {"wait \"Probe\"\ncancel\n",
         "pocket: script line 2: cancel: found no Cancel in the command bar of \"Probe\"\n"},
        {"wait \"Probe\"\nspin 1004 up\n",
         "pocket: script line 2: spin 1004 up: found control 1004 is not an up-down control\n"},
        {"wait \"Probe\"\nexpect checked 1001\n",
         "pocket: script line 2: expect checked 1001: found not a check box or radio button\n"},
        {"wait \"Probe\"\nok\nexpect text 1001 \"x\"\n",
         "pocket: script line 3: expect text 1001 \"x\": found the program has ended (exited "
         "10)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        auto r = runScript(c.script);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "script failed\n");
        EXPECT_EQ(r.err, c.err);
    }
}

// The shot step writes a PNG at the given host path in the middle of the run. suspend followed by
// resume lets the script carry on. resume without an earlier suspend fails.
TEST_F(PocketScript, ShotAndPowerSteps) {
    auto png = pocket.dir() / "step.png";
    auto r = runScript("wait \"Probe\"\nshot " + png.string() + "\nsuspend\nresume\nkey ESC\n");
    EXPECT_EQ(r.out, "exited 20\n") << r.err;
    EXPECT_TRUE(std::filesystem::exists(png));

    r = runScript("wait \"Probe\"\nresume\n");
    EXPECT_EQ(r.out, "script failed\n");
    EXPECT_EQ(r.err, "pocket: script line 2: resume: found the device not suspended\n");
}

TEST_F(PocketScript, LcdBubbleLaunchAndMenuSteps) {
    // The steps that hold, with launch's program coming and going while the script goes on.
    auto r = runScript("wait \"Probe\"\n"
                       "expect lcd vga\n"
                       "wait lcd vga\n"
                       "popup \"Low \"\"battery\"\"\"\n"
                       "wait \"Probe\"\n" // the bubble never takes the front
                       "dismiss\n"
                       "launch ctlpnl\n"
                       "wait \"Settings\"\n"
                       "ok\n"
                       "wait \"Probe\"\n"
                       "key ESC\n");
    EXPECT_EQ(r.out, "exited 20\n") << r.err;
    EXPECT_EQ(r.err, "");

    // This is the LCD state text printed when a vga or qvga check fails. It is compared verbatim
    // and its numbers are not interpreted here.
    const std::string vga = "vga (size 0x000EFA7F, control 0x00000000, start 0x00010000, pitch "
                            "0x0EC00000)";
    struct Case {
        std::string script;
        std::string err;
    } cases[] = {
        {"wait \"Probe\"\nexpect lcd qvga\n",
         "pocket: script line 2: expect lcd qvga: found " + vga + "\n"},
        {"wait \"Probe\"\nwait lcd qvga\n",
         "pocket: script line 2: wait lcd qvga: found " + vga + "\n"},
        {"wait \"Probe\"\ndismiss\n", "pocket: script line 2: dismiss: found no bubble shown\n"},
        {"wait \"Probe\"\nmenu \"About\"\n",
         "pocket: script line 2: menu \"About\": found no menu bar on \"Probe\"\n"},
        {"launch nothing 1 2\n",
         "pocket: script line 1: launch nothing 1 2: found \"\\Windows\\nothing.exe\" no such "
         "program\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        // A two-second timeout keeps the wait lcd qvga case short, because that wait can only end
        // by giving up.
        auto failed = runScript(c.script, "2");
        EXPECT_EQ(failed.status, 1);
        EXPECT_EQ(failed.out, "script failed\n");
        EXPECT_EQ(failed.err, c.err);
    }
}

// cplprobe.cpl is added next to scriptprobe. Choosing "Probe Two" in list 100 of ctlpnl's window
// must open the item that shows "Probe item 1".
TEST_F(PocketScript, ControlPanelOpensTheItemChosenInItsList) {
    auto put = pocket({"fs", "put", std::string(POCKET_TEST_MODULES) + "/cplprobe.cpl",
                       "\\Windows\\cplprobe.cpl"});
    ASSERT_EQ(put.status, 0) << put.err;
    auto file = pocket.dir() / "panel.txt";
    std::ofstream(file, std::ios::binary) << "wait \"Settings\"\n"
                                             "select 100 \"Probe Two\"\n"
                                             "expect message \"Probe item 1\"\n"
                                             "wait \"Settings\"\n"
                                             "ok\n";
    auto r = pocket({"run", "--timeout", "20", "--script", file.string(), "ctlpnl"});
    EXPECT_EQ(r.out, "exited 0\n") << r.err;
    // One item at once; a bad item ends the host with a code.
    std::ofstream(file, std::ios::binary) << "expect message \"Probe item 0\"\n";
    // The argument "file,index" opens one item directly, here item 0, with no list involved.
    r = pocket({"run", "--timeout", "20", "--script", file.string(), "ctlpnl", "cplprobe.cpl,0"});
    EXPECT_EQ(r.out, "exited 0\n") << r.err;
    r = pocket({"run", "--timeout", "20", "ctlpnl", "cplprobe.cpl,7"});
    EXPECT_EQ(r.out, "exited 4\n") << r.err;
}

TEST_F(PocketScript, WaitGivesUpWhenTheTimeOutExpires) {
    // A one-second timeout makes the wait give up. The failure reports which window was in front
    // instead.
    auto r = runScript("wait \"Somebody else\"\n", "1");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "script failed\n");
    EXPECT_EQ(r.err, "pocket: script line 1: wait \"Somebody else\": found window \"Probe\" in "
                     "front\n");
}

TEST_F(PocketScript, AScriptThatDoesNotParseStartsNothing) {
    struct Case {
        std::string script;
        const char* where;
    } cases[] = {
        {"wait Probe\n", ":1: expected a caption in double quotes"},
        {"\n\nexpect text 1001 \"open\n", ":3: a string is not closed"},
        {"spin 1001 sideways\n", ":1: spin goes up or down, not sideways"},
        {"key PAGEUP\n", ":1: not a key: PAGEUP"},
        {"frobnicate\n", ":1: unknown step \"frobnicate\""},
        {"tap x\n", ":1: not a control ID: x"},
        {"sleep -5\n", ":1: not a number of milliseconds: -5"},
        {"ok now\n", ":1: unexpected \"now\""},
        {"expect lcd xga\n", ":1: the LCD is in vga or qvga, not xga"},
        {"wait lcd\n", ":1: expected vga or qvga"},
        {"wait lcd vga now\n", ":1: unexpected \"now\""},
        {"wait screen\n", ":1: expected a caption in double quotes"},
        {"popup hello\n", ":1: expected the text in double quotes"},
        {"dismiss it\n", ":1: unexpected \"it\""},
        {"launch\n", ":1: expected a program"},
        {"menu About\n", ":1: expected a button label in double quotes"},
        {"menu \"About\" \"Help\"\n", ":1: unexpected \"Help\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        auto r = runScript(c.script);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.where), std::string::npos) << r.err;
    }
    // A script file that does not exist is also refused with status 2.
    auto missing = pocket({"run", "--script", (pocket.dir() / "none.txt").string(), "scriptprobe"});
    EXPECT_EQ(missing.status, 2);
}

} // namespace
