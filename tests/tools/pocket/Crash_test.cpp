// pocket killed (SIGKILL) at many points of its work: what the device holds afterwards. The kill
// points are spread evenly over the time a whole run takes on this machine, measured in the same
// test, so that they fall into every phase of the work whatever the machine's speed.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "tests/tools/pocket/PocketRunner.h"

using testing_support::PocketResult;
using testing_support::PocketRunner;
using testing_support::TempDir;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Starts pocket with these arguments, kills it after delay (unless it ended before), and reaps
// it. True when the kill came before the end.
bool runKilledAfter(const std::vector<std::string>& args, std::chrono::microseconds delay) {
    pid_t child = ::fork();
    if (child == 0) {
        ::freopen("/dev/null", "w", stdout);
        ::freopen("/dev/null", "w", stderr);
        std::vector<std::string> copy = args;
        std::string program = POCKET_BINARY;
        std::vector<char*> argv{program.data()};
        for (auto& a : copy)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    std::this_thread::sleep_for(delay);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFSIGNALED(status);
}

std::vector<std::string> withDevice(const fs::path& device, std::vector<std::string> args) {
    args.insert(args.begin(), {"--device", device.string()});
    return args;
}

// The delay of kill point k of n: evenly over [0.1, 1.1] times a whole run.
std::chrono::microseconds killDelay(Clock::duration whole, int k, int n) {
    const double share = 0.1 + double(k) / double(n - 1);
    return std::chrono::microseconds(
        std::int64_t(std::chrono::duration<double, std::micro>(whole).count() * share));
}

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeFile(const fs::path& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

// The values of every key as `reg export` prints them: key -> name -> data as written
// (strings without their quotes).
using Exported = std::map<std::string, std::map<std::string, std::string>>;
Exported exported(const std::string& text) {
    Exported keys;
    static const std::regex value("^\"([^\"]*)\"=\"?([^\"\r]*)\"?\r?$");
    std::istringstream in(text);
    std::string key;
    for (std::string l; std::getline(in, l);) {
        std::smatch m;
        if (!l.empty() && l[0] == '[')
            key = l.substr(1, l.find(']') - 1);
        else if (std::regex_match(l, m, value))
            keys[key][m[1]] = m[2];
    }
    return keys;
}

// --- The switch ---

constexpr int kBranchValues = 3000;
constexpr int kFiles = 6;
constexpr std::size_t kFileBytes = 2u << 20;

const char* const kLive = "HKEY_CURRENT_USER\\Software\\Big";
const char* const kBackupSe =
    "HKEY_LOCAL_MACHINE\\Software\\Yq\\VGA\\Registry\\DAdev\\Software\\Big";
const char* const kBackupYq =
    "HKEY_LOCAL_MACHINE\\Software\\Yq\\VGA\\Registry\\yqVGA\\Software\\Big";

// A mode's version of value i and of file i: one letter of the mode's own, so that every
// version can be told from the other mode's.
std::string valueOf(char mode, int i) {
    return std::string(1, mode) + std::to_string(i);
}
std::string fileOf(char mode, int i) {
    std::string head = std::string(1, mode) + "-file-" + std::to_string(i) + "|";
    std::string content;
    content.reserve(kFileBytes);
    while (content.size() + head.size() <= kFileBytes)
        content += head;
    return content;
}
std::string devFile(int i) {
    return "\\crash" + std::to_string(i) + ".dat";
}

// The branch in live form, holding mode's version of every value.
std::string branchReg(char mode) {
    std::string text = "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Big]\r\n";
    for (int i = 0; i < kBranchValues; ++i)
        text += "\"v" + std::to_string(i) + "\"=\"" + valueOf(mode, i) + "\"\r\n";
    return text;
}

class SwitchCrash : public ::testing::Test {
protected:
    PocketResult pocketOn(const fs::path& device, const std::vector<std::string>& args) {
        return PocketRunner::raw(withDevice(device, args));
    }
    void ok(const fs::path& device, const std::vector<std::string>& args) {
        auto r = pocketOn(device, args);
        ASSERT_EQ(r.status, 0) << args[0] << " " << r.err;
    }

    // The device in YQ mode after one clean switch: the branch live holds the YQ values, the
    // SE backup the SE values; every listed file is its YQ version, its .~SE backup the SE one.
    void buildTemplate(const fs::path& device) {
        ok(device, {"init"});
        std::string files;
        for (int i = 0; i < kFiles; ++i)
            files += (i ? ";" : "") + std::string("\\\\crash") + std::to_string(i) + ".dat";
        writeFile(m_io.path() / "lists.reg",
                  "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Yq\\VGA\\Registry]\r\n"
                  "\"BranchesArray\"=\"HKCU\\\\Software\\\\Big\"\r\n\r\n"
                  "[HKEY_LOCAL_MACHINE\\Software\\Yq\\VGA\\Files]\r\n\"FilesArray\"=\"" +
                      files + "\"\r\n");
        ok(device, {"reg", "import", (m_io.path() / "lists.reg").string()});
        setVersion(device, 'S');
        const auto start = Clock::now();
        ok(device, {"run", "YqVGA", "-reset"});
        m_wholeSwitch = Clock::now() - start;
        setVersion(device, 'Y');
    }

    // Gives the live branch and the listed files mode's version.
    void setVersion(const fs::path& device, char mode) {
        writeFile(m_io.path() / "branch.reg", branchReg(mode));
        ok(device, {"reg", "import", (m_io.path() / "branch.reg").string()});
        for (int i = 0; i < kFiles; ++i) {
            writeFile(m_io.path() / "file", fileOf(mode, i));
            ok(device, {"fs", "put", (m_io.path() / "file").string(), devFile(i)});
        }
    }

    // Every version of every value and file is where the mode the device is in puts it (the
    // listed files are read from the device folder, where RAM files keep their names).
    void expectEveryVersion(const fs::path& device) {
        auto registry = exported(pocketOn(device, {"reg", "export"}).out);
        const auto& height = registry["HKEY_CURRENT_USER\\ControlPanel\\Sip"]["MenuBarHeight"];
        ASSERT_FALSE(height.empty());
        const char mode = height == "dword:00000034" ? 'S' : 'Y';
        const char other = mode == 'S' ? 'Y' : 'S';
        const auto& live = registry[kLive];
        const auto& backup = registry[other == 'S' ? kBackupSe : kBackupYq];
        int wrong = 0;
        for (int i = 0; i < kBranchValues; ++i) {
            const std::string name = "v" + std::to_string(i);
            auto l = live.find(name), b = backup.find(name);
            if (l == live.end() || l->second != valueOf(mode, i) || b == backup.end() ||
                b->second != valueOf(other, i)) {
                if (++wrong <= 3)
                    ADD_FAILURE() << name << " in mode " << mode << ": live "
                                  << (l == live.end() ? "none" : l->second) << ", backup "
                                  << (b == backup.end() ? "none" : b->second);
            }
        }
        EXPECT_EQ(wrong, 0);
        const std::string ext = other == 'S' ? ".~SE" : ".~YQ";
        for (int i = 0; i < kFiles; ++i) {
            const fs::path file = device / "files" / ("crash" + std::to_string(i) + ".dat");
            EXPECT_TRUE(slurp(file) == fileOf(mode, i))
                << file << " is not the " << mode << " version";
            EXPECT_TRUE(slurp(file.string() + ext) == fileOf(other, i))
                << file << ext << " is not the " << other << " version";
        }
    }

    TempDir m_io;
    Clock::duration m_wholeSwitch{};
};

TEST_F(SwitchCrash, AKillAtAnyPointOfASwitchThenMoreSwitchesLoseNoVersion) {
    const fs::path prepared = m_io.path() / "prepared";
    ASSERT_NO_FATAL_FAILURE(buildTemplate(prepared));
    expectEveryVersion(prepared);

    constexpr int kPoints = 16;
    int killed = 0;
    for (int k = 0; k < kPoints && !HasFailure(); ++k) {
        SCOPED_TRACE("kill point " + std::to_string(k));
        const fs::path device = m_io.path() / "device";
        fs::remove_all(device);
        fs::copy(prepared, device, fs::copy_options::recursive);
        killed += runKilledAfter(withDevice(device, {"run", "YqVGA", "-reset"}),
                                 killDelay(m_wholeSwitch, k, kPoints));
        // The next switch completes or undoes nothing by halves; so does the one after it.
        for (int again = 0; again < 2; ++again) {
            ok(device, {"run", "YqVGA", "-reset"});
            expectEveryVersion(device);
        }
    }
    // The kill points are spread over a switch as long as the one measured; on a loaded machine
    // (or a sanitizer build) runs vary, but a good share of them still lands inside a run.
    EXPECT_GE(killed, kPoints / 4);
}

// --- reg import and fs put ---

TEST(ImportCrash, AKilledRegImportLeavesAllOrNothing) {
    PocketRunner pocket;
    ASSERT_EQ(pocket({"init"}).status, 0);
    constexpr int kValues = 20000;
    std::string text = "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Import]\r\n";
    for (int i = 0; i < kValues; ++i)
        text += "\"n" + std::to_string(i) + "\"=\"" + std::to_string(i) + "\"\r\n";
    const fs::path file = pocket.dir() / "big.reg";
    writeFile(file, text);

    const fs::path prepared = pocket.dir() / "prepared";
    fs::copy(pocket.device(), prepared, fs::copy_options::recursive);
    const auto start = Clock::now();
    ASSERT_EQ(pocket({"reg", "import", file.string()}).status, 0);
    const auto whole = Clock::now() - start;

    constexpr int kPoints = 10;
    for (int k = 0; k < kPoints; ++k) {
        SCOPED_TRACE("kill point " + std::to_string(k));
        fs::remove_all(pocket.device());
        fs::copy(prepared, pocket.device(), fs::copy_options::recursive);
        runKilledAfter(withDevice(pocket.device(), {"reg", "import", file.string()}),
                       killDelay(whole, k, kPoints));
        const auto values =
            exported(pocket({"reg", "export"}).out)["HKEY_CURRENT_USER\\Software\\Import"];
        EXPECT_TRUE(values.empty() || values.size() == std::size_t(kValues)) << values.size();
    }
}

TEST(ImportCrash, AKilledFsPutLeavesTheOldFileOrTheNewOne) {
    PocketRunner pocket;
    ASSERT_EQ(pocket({"init"}).status, 0);
    const std::string oldContent(1 << 20, 'o'), newContent(24u << 20, 'n');
    writeFile(pocket.dir() / "old", oldContent);
    writeFile(pocket.dir() / "new", newContent);
    ASSERT_EQ(pocket({"fs", "put", (pocket.dir() / "old").string(), "\\put.dat"}).status, 0);

    const fs::path prepared = pocket.dir() / "prepared";
    fs::copy(pocket.device(), prepared, fs::copy_options::recursive);
    const auto start = Clock::now();
    ASSERT_EQ(pocket({"fs", "put", (pocket.dir() / "new").string(), "\\put.dat"}).status, 0);
    const auto whole = Clock::now() - start;

    constexpr int kPoints = 10;
    for (int k = 0; k < kPoints; ++k) {
        SCOPED_TRACE("kill point " + std::to_string(k));
        fs::remove_all(pocket.device());
        fs::copy(prepared, pocket.device(), fs::copy_options::recursive);
        runKilledAfter(withDevice(pocket.device(),
                                  {"fs", "put", (pocket.dir() / "new").string(), "\\put.dat"}),
                       killDelay(whole, k, kPoints));
        ASSERT_EQ(pocket({"fs", "get", "\\put.dat", (pocket.dir() / "got").string()}).status, 0);
        const std::string got = slurp(pocket.dir() / "got");
        EXPECT_TRUE(got == oldContent || got == newContent) << got.size() << " bytes";
        fs::remove(pocket.dir() / "got");
    }
}

} // namespace
