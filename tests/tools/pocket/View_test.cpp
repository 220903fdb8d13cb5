// `pocket view`: without a display it refuses in one line; on an X server of the test's own it
// opens the panel at the zoomed size and real mouse and keyboard input reaches a device program,
// the screenshot key writes the panel, and closing powers the device off cleanly.

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "tests/tools/pocket/PocketRunner.h"
#include "tests/tools/pocket/XTestClient.h"
#include "tests/tools/pocket/XvfbServer.h"

// Declared so the constructor below can walk the test's own environment.
extern char** environ;

using testing_support::PocketResult;
using testing_support::PocketRunner;
using testing_support::TempDir;
using testing_support::XTestClient;
using testing_support::XvfbServer;

namespace {

// Reads a whole file as bytes. A missing file gives an empty string.
std::string slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// pocket running in the background, in a folder of the test's choosing and with the display
// variables it is given (the others are dropped, so the test never reaches the user's desktop).
class PocketProcess {
public:
    // A display of nullopt leaves DISPLAY unset. An empty string sets "DISPLAY=" with no value.
    // Any other string names that server. Either way, the test's own display variables never reach
    // pocket.
    PocketProcess(const std::vector<std::string>& args, const std::optional<std::string>& display,
                  const std::filesystem::path& folder)
        : m_out(m_io.path() / "out"), m_err(m_io.path() / "err") {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            std::string_view v = *e;
            if (!v.starts_with("DISPLAY=") && !v.starts_with("WAYLAND_DISPLAY=") &&
                !v.starts_with("SDL_VIDEODRIVER="))
                env.emplace_back(v);
        }
        if (display)
            env.push_back("DISPLAY=" + *display);
        // argv and env are built before the fork, so the child only turns them into pointer
        // arrays.
        std::vector<std::string> argv = {POCKET_BINARY};
        argv.insert(argv.end(), args.begin(), args.end());
        m_pid = ::fork();
        if (m_pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL); // it goes with the test, even one that dies
            int null = ::open("/dev/null", O_RDONLY);
            int out = ::open(m_out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int err = ::open(m_err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(null, 0);
            ::dup2(out, 1);
            ::dup2(err, 2);
            // pocket runs in the chosen folder, so relative outputs such as pocket-shot-N.png land
            // there. Exit code 126 marks a failed chdir, apart from 127 for a failed exec.
            if (::chdir(folder.c_str()) != 0)
                ::_exit(126);
            std::vector<char*> a, e;
            for (auto& s : argv)
                a.push_back(s.data());
            a.push_back(nullptr);
            for (auto& s : env)
                e.push_back(s.data());
            e.push_back(nullptr);
            ::execve(a[0], a.data(), e.data());
            ::_exit(127);
        }
    }
    // A process still running, for example after a failed assertion or a wait timeout, is killed
    // and reaped so it cannot outlive the test.
    ~PocketProcess() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }

    pid_t pid() const { return m_pid; }

    // Its exit status, or nothing when it is still running after the timeout (it is killed).
    std::optional<int> wait(std::chrono::seconds timeout) {
        auto deadline = std::chrono::steady_clock::now() + timeout;
        int status = 0;
        // With WNOHANG, waitpid returns 0 while the child still runs, so this loop polls every 20
        // ms until the deadline.
        while (::waitpid(m_pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline)
                return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // The pid is cleared once the child is reaped, so the destructor does not signal a pid
        // that may already belong to another process.
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    std::string out() const { return slurp(m_out); }
    std::string err() const { return slurp(m_err); }

private:
    TempDir m_io;
    std::filesystem::path m_out, m_err;
    pid_t m_pid = -1;
};

// Expects status 2, nothing on standard output and exactly one line on standard error. The newline
// test works as in the command tests.
void expectOneErrorLine(int status, const std::string& out, const std::string& err) {
    EXPECT_EQ(status, 2) << out << err;
    EXPECT_EQ(out, "");
    ASSERT_FALSE(err.empty());
    EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
}

// No DISPLAY, an empty DISPLAY, and a display number with no server behind it must each fail in
// one line mentioning "display". The absent device folder shows nothing was booted.
TEST(PocketView, WithoutADisplayItSaysSoInOneLineAndBootsNothing) {
    struct Case {
        const char* name;
        std::optional<std::string> display;
    } cases[] = {
        {"no DISPLAY", std::nullopt}, {"empty DISPLAY", ""}, {"no server there", ":65000"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        PocketProcess pocket({"--device", (dir.path() / "device").string(), "view"}, c.display,
                             dir.path());
        auto status = pocket.wait(std::chrono::seconds(60));
        ASSERT_TRUE(status);
        expectOneErrorLine(*status, pocket.out(), pocket.err());
        EXPECT_NE(pocket.err().find("display"), std::string::npos) << pocket.err();
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "device"));
    }
}

// Each rejected zoom value must fail before the device folder is created.
TEST(PocketView, ZoomIsOneOrTwo) {
    for (const char* zoom : {"0", "3", "-1", "two", "1.5"}) {
        SCOPED_TRACE(zoom);
        PocketRunner pocket;
        auto r = pocket({"view", "--zoom", zoom});
        expectOneErrorLine(r.status, r.out, r.err);
        EXPECT_FALSE(std::filesystem::exists(pocket.device()));
    }
}

// The PNG's width and height from its header; {0, 0} when it is no PNG.
std::pair<unsigned, unsigned> pngSize(const std::filesystem::path& file) {
    std::string data = slurp(file);
    // The file must be at least 24 bytes and start with the PNG signature, with the IHDR chunk
    // type at offset 12. Only then are width and height read.
    if (data.size() < 24 || data.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 ||
        data.compare(12, 4, "IHDR") != 0)
        return {0, 0};
    // Reads four bytes big-endian: bytes 00 00 01 e0 give 480.
    auto word = [&](std::size_t at) {
        unsigned v = 0;
        for (std::size_t i = 0; i < 4; ++i)
            v = v << 8 | static_cast<unsigned char>(data[at + i]);
        return v;
    };
    return {word(16), word(20)};
}

TEST(PocketView, RealInputReachesTheDeviceAndClosingPowersOff) {
    if (!XvfbServer::available())
        GTEST_SKIP() << "Xvfb is not installed";
    // The 1024×1344 screen is large enough to hold the 960×1280 window used at zoom 2.
    XvfbServer server(1024, 1344);
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
    XTestClient x(server.display());
    if (!x.ok())
        GTEST_SKIP() << "no X client library with XTEST in this build";

    struct Case {
        int zoom;
        // Window clicks are divided by the zoom: at zoom 2, (241,401) becomes panel pixel
        // (120,200), and (959,1279) becomes (479,639), the panel's last pixel.
        int clickX, clickY; // in the window
        const char* tap;    // what the program got, in panel pixels
        bool shotExists;    // a pocket-shot-1.png is there already and must be kept
        bool closeByKey;    // Ctrl+Q, else the window manager's close
    } cases[] = {
        {1, 120, 200, "down 120,200;up 120,200;", false, false},
        {2, 241, 401, "down 120,200;up 120,200;", true, true},
        {2, 959, 1279, "down 479,639;up 479,639;", false, false},
    };
    // The keys pressed, and what the program's window procedure saw (hex).
    struct Key {
        const char* keysym;
        const char* with;
        const char* seen;
    } keys[] = {
        {"a", "", "down 41;char 61;up 41;"},
        {"b", "Shift_L", "down 42;char 42;up 42;"},
        {"period", "", "down be;char 2e;up be;"},
        {"space", "", "down 20;char 20;up 20;"},
        {"Return", "", "down d;char d;up d;"},
        {"Escape", "", "down 1b;char 1b;up 1b;"}, // a device key: the viewer stays open
        {"BackSpace", "", "down 8;char 8;up 8;"},
        {"Left", "", "down 25;up 25;"},
    };
    // The expected key log is every entry's seen text joined in the order the keys are pressed, so
    // reordering the table changes it too.
    std::string seen;
    for (const auto& k : keys)
        seen += k.seen;

    for (const auto& c : cases) {
        SCOPED_TRACE("zoom " + std::to_string(c.zoom) + " click " + std::to_string(c.clickX) + "," +
                     std::to_string(c.clickY));
        PocketRunner pocket;
        auto module = std::string(POCKET_TEST_MODULES) + "/viewprobe.exe";
        ASSERT_EQ(pocket({"fs", "put", module, "\\Windows\\viewprobe.exe"}).status, 0);
        // The case with shotExists puts a pocket-shot-1.png in the folder first. The screenshot
        // must then go to pocket-shot-2.png and the first file must keep its content.
        if (c.shotExists)
            std::ofstream(pocket.dir() / "pocket-shot-1.png") << "keep";

        PocketProcess viewer({"--device", pocket.device().string(), "view", "--zoom",
                              std::to_string(c.zoom), "--start", "viewprobe"},
                             server.display(), pocket.dir());
        // The viewer's window is found by its process id, with up to a minute allowed for it to
        // appear.
        auto window = x.waitForWindow(viewer.pid(), std::chrono::seconds(60));
        ASSERT_NE(window, 0u) << viewer.err();
        int width = 0, height = 0;
        x.size(window, width, height);
        EXPECT_EQ(width, 480 * c.zoom);
        EXPECT_EQ(height, 640 * c.zoom);

        x.focus(window);
        x.click(window, c.clickX, c.clickY);
        for (const auto& k : keys)
            x.key(k.keysym, k.with);
        // F12 writes the screenshot. The viewer reports it on standard output as "screenshot
        // <name>".
        x.key("F12");
        // Ctrl+Q and the window manager's close must each end the viewer with status 0 and nothing
        // on standard error.
        if (c.closeByKey)
            x.key("q", "Control_L");
        else
            x.close(window);
        auto status = viewer.wait(std::chrono::seconds(60));
        ASSERT_TRUE(status) << "the viewer did not close";
        EXPECT_EQ(*status, 0) << viewer.err();
        EXPECT_EQ(viewer.err(), "");

        std::string shot = c.shotExists ? "pocket-shot-2.png" : "pocket-shot-1.png";
        EXPECT_EQ(viewer.out(), "screenshot " + shot + "\n");
        EXPECT_EQ(pngSize(pocket.dir() / shot), std::make_pair(480u, 640u));
        if (c.shotExists) {
            EXPECT_EQ(slurp(pocket.dir() / "pocket-shot-1.png"), "keep");
        }

        // The device was powered off: another pocket can have it, and finds the input there.
        auto stylus = pocket({"reg", "get", "HKCU\\Software\\ViewProbe", "Stylus"});
        // These reads can only succeed once the viewer has powered the device off and let it go.
        // The stylus and key logs are what viewprobe stored in the registry.
        EXPECT_EQ(stylus.status, 0) << stylus.err;
        EXPECT_EQ(stylus.out, std::string(c.tap) + "\n");
        auto keysSeen = pocket({"reg", "get", "HKCU\\Software\\ViewProbe", "Keys"});
        EXPECT_EQ(keysSeen.out, seen + "\n");
    }
}

// F9 toggles suspend, and the window title must show each state.
TEST(PocketView, TitleShowsTheLcdStateAndF9SuspendsAndResumes) {
    if (!XvfbServer::available())
        GTEST_SKIP() << "Xvfb is not installed";
    XvfbServer server(1024, 1344);
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
    XTestClient x(server.display());
    if (!x.ok())
        GTEST_SKIP() << "no X client library with XTEST in this build";
    PocketRunner pocket;
    auto module = std::string(POCKET_TEST_MODULES) + "/viewprobe.exe";
    ASSERT_EQ(pocket({"fs", "put", module, "\\Windows\\viewprobe.exe"}).status, 0);
    PocketProcess viewer({"--device", pocket.device().string(), "view", "--start", "viewprobe"},
                         server.display(), pocket.dir());
    auto window = x.waitForWindow(viewer.pid(), std::chrono::seconds(60));
    ASSERT_NE(window, 0u) << viewer.err();
    // Polls the window title every 20 ms for up to 20 seconds, because the title changes some time
    // after the key press.
    auto titleBecomes = [&](const std::string& want) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            if (x.title(window) == want)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    };
    EXPECT_TRUE(titleBecomes("pocket - VGA")) << x.title(window);
    x.focus(window);
    x.key("F9");
    EXPECT_TRUE(titleBecomes("pocket - VGA (suspended)")) << x.title(window);
    x.key("F9");
    EXPECT_TRUE(titleBecomes("pocket - VGA")) << x.title(window);
    // Ctrl+Q must close the viewer with status 0 after a suspend-and-resume cycle.
    x.key("q", "Control_L");
    auto status = viewer.wait(std::chrono::seconds(60));
    ASSERT_TRUE(status) << "the viewer did not close";
    EXPECT_EQ(*status, 0) << viewer.err();
}

} // namespace
