// `pocket run --script`: steps drive a dialog program as a user would; a failing step names
// its line and what it found, and the run ends with "script failed".

#include <fstream>

#include <gtest/gtest.h>

#include "tests/tools/pocket/PocketRunner.h"

using testing_support::PocketResult;
using testing_support::PocketRunner;

namespace {

class PocketScript : public ::testing::Test {
protected:
    // Copies the probe program onto the device before each test so the runs below can start
    // "scriptprobe". A failing copy stops the test.
    void SetUp() override {
        auto module = std::string(POCKET_TEST_MODULES) + "/scriptprobe.exe";
        auto r = pocket({"fs", "put", module, "\\Windows\\scriptprobe.exe"});
        ASSERT_EQ(r.status, 0) << r.err;
    }

    // Writes the script in binary so its bytes reach pocket untranslated. Each call replaces
    // steps.txt in the runner's directory. The timeout defaults to 20.
    PocketResult runScript(const std::string& script, const std::string& timeout = "20") {
        auto file = pocket.dir() / "steps.txt";
        std::ofstream(file, std::ios::binary) << script;
        return pocket({"run", "--timeout", timeout, "--script", file.string(), "scriptprobe"});
    }

    PocketRunner pocket;
};

// Inside a quoted string a doubled quote stands for one quote, so "Hello ""world""" expects the
// text Hello "world". Comment lines and blank lines are skipped.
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
        // The focus is on the check box, no push button: Enter is the default button's.
        {"enter presses the default button", "wait \"Probe\"\ntap 1004\nkey ENTER\n",
         "exited 11\n"},
    };
    // SCOPED_TRACE tags each failure with the case name. A script that finishes exits with status
    // 0, prints only the program's exit line and writes nothing to stderr.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = runScript(c.script);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, "");
    }
}

// A failing step gives status 1, "script failed" on stdout, and on stderr the step's line number,
// its text and what was found. The last case shows a step that runs after ok reporting that the
// program has ended.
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

TEST_F(PocketScript, WaitGivesUpWhenTheTimeOutExpires) {
    // With a 1 s timeout, a wait for a caption that never appears fails and names the window that
    // is in front instead.
    auto r = runScript("wait \"Somebody else\"\n", "1");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "script failed\n");
    EXPECT_EQ(r.err, "pocket: script line 1: wait \"Somebody else\": found window \"Probe\" in "
                     "front\n");
}

// Parse errors give status 2 with nothing on stdout, and the ":line: reason" part is matched
// within stderr. Blank lines count toward the line number: the unclosed string after two blank
// lines is reported at :3.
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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        auto r = runScript(c.script);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.where), std::string::npos) << r.err;
    }
    // A script file that does not exist is also a usage error, status 2.
    auto missing = pocket({"run", "--script", (pocket.dir() / "none.txt").string(), "scriptprobe"});
    EXPECT_EQ(missing.status, 2);
}

} // namespace
