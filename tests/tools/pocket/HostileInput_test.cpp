// pocket run given hostile scripts and time-outs: every parse error is one short line naming
// FILE:LINE with status 2, echoed input is an escaped excerpt, and the time-out bounds the whole
// run. Each pocket here runs under a watchdog, so that a run that would never end (or grow
// without bound) fails the test instead of stalling it.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/tools/pocket/PocketRunner.h"

using testing_support::PocketResult;
using testing_support::PocketRunner;
using testing_support::TempDir;
namespace fs = std::filesystem;

namespace {

constexpr unsigned kWatchdogSeconds = 20;

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// As PocketRunner::raw, but the program is killed (status 128 + SIGALRM) when it runs longer
// than the watchdog allows.
PocketResult runGuarded(const std::vector<std::string>& args) {
    TempDir io;
    const fs::path out = io.path() / "out", err = io.path() / "err";
    pid_t child = ::fork();
    if (child == 0) {
        ::freopen(out.c_str(), "w", stdout);
        ::freopen(err.c_str(), "w", stderr);
        ::alarm(kWatchdogSeconds); // survives the exec
        std::string program = POCKET_BINARY;
        std::vector<std::string> copy = args;
        std::vector<char*> argv{program.data()};
        for (auto& a : copy)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    PocketResult result;
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = slurp(out);
    result.err = slurp(err);
    return result;
}

// Nothing a terminal would act on: no control character but the line's end, no invalid byte.
bool harmless(const std::string& line) {
    for (unsigned char c : line) {
        if ((c < 0x20 && c != '\n') || c == 0x7f)
            return false;
    }
    return true;
}

class HostileRun : public ::testing::Test {
protected:
    void SetUp() override {
        auto module = std::string(POCKET_TEST_MODULES) + "/runprobe.exe";
        auto r = pocket({"fs", "put", module, "\\Windows\\runprobe.exe"});
        ASSERT_EQ(r.status, 0) << r.err;
    }
    std::vector<std::string> withDevice(std::vector<std::string> args) const {
        args.insert(args.begin(), {"--device", pocket.device().string()});
        return args;
    }
    std::string script(const std::string& text) {
        const fs::path file = pocket.dir() / "hostile.script";
        std::ofstream(file, std::ios::binary) << text;
        return file.string();
    }
    PocketRunner pocket;
};

TEST_F(HostileRun, EveryScriptThatDoesNotParseIsOneShortEscapedLineWithItsFileAndLine) {
    const std::string longWord(1 << 20, 'w');
    const struct {
        const char* what;
        std::string text;
        int line;
        const char* says; // a part of the message, as it must appear
    } cases[] = {
        {"invalid UTF-8 among the items", "wait \"Probe\"\nexpect items 1007 \"One\" \"\xff\"\n", 2,
         "not valid UTF-8"},
        {"a terminal escape as a step", "\x1b]2;pwned\x07\x1b[31m\n", 1, "\\x1b]2;pwned\\x07"},
        {"a NUL in a control ID", std::string("tap 1\0x\n", 8), 1, "not a control ID: 1\\x00x"},
        {"a megabyte word", "ok " + longWord + "\n", 1, "unexpected \"www"},
        {"invalid bytes in a key name", "key \xc3\x28\xfe\n", 1, "not a key: \\xc3(\\xfe"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = script(c.text);
        auto r = runGuarded(withDevice({"run", "--script", file, "runprobe", "exit", "1"}));
        EXPECT_EQ(r.status, 2) << r.err.substr(0, 200);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind("pocket: " + file + ":" + std::to_string(c.line) + ": ", 0), 0u)
            << r.err.substr(0, 200);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err.substr(0, 200);
        EXPECT_LT(r.err.size(), 400u);
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1);
        EXPECT_TRUE(harmless(r.err)) << r.err.substr(0, 200);
    }
}

TEST_F(HostileRun, TheTimeOutBoundsSleepsAndAnyValueOfItIsSafe) {
    // A sleep longer than the time-out ends the run when the time-out expires.
    const auto start = std::chrono::steady_clock::now();
    auto r = runGuarded(withDevice(
        {"run", "--timeout", "0.5", "--script", script("sleep 600000\n"), "runprobe", "hang"}));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(kWatchdogSeconds / 2));
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("time-out"), std::string::npos) << r.err;

    // Values too large for a deadline mean no limit; NaN and negatives are refused.
    const struct {
        const char* timeout;
        int status;
        const char* out;
    } cases[] = {
        {"1e10", 0, "exited 7\n"},
        {"inf", 0, "exited 7\n"},
        {"1e308", 0, "exited 7\n"},
        {"nan", 2, ""},
        {"-1", 2, ""},
        {"-inf", 2, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.timeout);
        r = runGuarded(withDevice({"run", "--timeout", c.timeout, "runprobe", "exit", "7"}));
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.out, c.out);
    }
}

} // namespace
