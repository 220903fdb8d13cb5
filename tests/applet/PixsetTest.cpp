#include "tests/applet/PixsetTest.h"

#include <atomic>
#include <fstream>
#include <thread>

#include "device/core/Text.h"
#include "device/files/FileSystem.h"
#include "device/kernel/ApiEntry.h"
#include "device/kernel/Kernel.h"
#include "device/shell/MenuBar.h"
#include "device/window/WindowSystem.h"
#include "tests/support/Wait.h"

namespace applet_test {

namespace {

// The device that the last boot made; this holds only after DeviceTest or bootWith has booted one.
device::Device& dev() {
    return *device::bootedParts()->device;
}

// Waits while the window system goes idle until done holds, giving up after kTimeout; callers take
// the answer as whether done came true.
bool WaitFor(const std::function<bool()>& done) {
    return testing_support::waitIdleUntil(dev().windows(), done, kTimeout);
}

// The file is opened in binary mode and truncated, so the result holds exactly these bytes.
void WriteHostFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

} // namespace

// Files are linked, not copied, where the host allows it: the image is made anew for every boot.
void MakeRom(const std::filesystem::path& target, Rom rom) {
    namespace fs = std::filesystem;
    fs::path source = POCKET_TEST_ROM;
    fs::create_directories(target);
    for (const auto& entry : fs::recursive_directory_iterator(source)) {
        fs::path to = target / fs::relative(entry.path(), source);
        if (entry.is_directory()) {
            fs::create_directories(to);
            continue;
        }
        std::error_code ec;
        // The error code is given so that a failed link does not throw; the copy that follows is
        // allowed to throw.
        fs::create_hard_link(entry.path(), to, ec);
        if (ec)
            fs::copy_file(entry.path(), to);
    }
    // The build's own driver and shim are replaced by the stand-ins, or left out. A linked file
    // is removed first: writing into it would write into the build's image.
    fs::create_directories(target / "Windows");
    if (!rom.buildDriver)
        fs::remove(target / "Windows" / "gxdma.dll");
    fs::remove(target / "Windows" / "quadel.dll");
    if (rom.driver && !rom.buildDriver)
        WriteHostFile(target / "Windows" / "gxdma.dll", kRomDriver);
    if (rom.shim)
        WriteHostFile(target / "Windows" / "quadel.dll", kRomShim);
}

namespace {

// The Control Panel's side, for the window procedure of its window.
struct Host {
    FARPROC entry{};
    HWND window; // handed to the applet as hwndCPl
    HWND other;  // another program's window that takes the foreground
    // -100 means the second CPL_DBLCLK has not answered yet.
    std::atomic<LONG> againResult{-100};
    // It is set only after againResult is stored, so a reader that sees true also sees the result.
    std::atomic<bool> againDone{false};
};
// It points at openSetup's Host while the applet is loaded there, and is null at all other times,
// so HostProc ignores kDoubleClickAgain outside it.
Host* g_host = nullptr;

// The player thread posts this to the host window, so that the second CPL_DBLCLK runs on the
// process thread, inside the dialog's message loop.
constexpr UINT kDoubleClickAgain = WM_APP + 1;

// It calls entry as a CPlApplet function: owner window, message, and the two parameters.
LONG CallApplet(FARPROC entry, HWND owner, UINT msg, LPARAM lParam1, LPARAM lParam2) {
    return CallProc<LONG(HWND, UINT, LPARAM, LPARAM)>(entry, owner, msg, lParam1, lParam2);
}

// A second opening of the item while the dialog is up, as when the user starts the item again
// from another program: the dialog is hidden and that program is in front.
LRESULT HostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // HostProc is every test window's procedure, the "Other program" window's too; only
    // kDoubleClickAgain with a Host present is handled here.
    if (msg == kDoubleClickAgain && g_host) {
        if (HWND dialog = FindWindowW(nullptr, u"Pixdub Setup"))
            ShowWindow(dialog, SW_HIDE);
        SetForegroundWindow(g_host->other);
        // This call is made from within the first CPL_DBLCLK, which is still waiting on its
        // dialog.
        g_host->againResult = CallApplet(g_host->entry, g_host->window, CPL_DBLCLK, 0, 0);
        g_host->againDone = true;
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

HWND MakeWindow(const char16_t* caption) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = HostProc;
    wc.lpszClassName = u"PixsetTestHost";
    RegisterClassW(&wc); // the second call finds the class there
    // A visible 240 by 320 popup with no owner, which the window system can put in front.
    return CreateWindowExW(0, u"PixsetTestHost", caption, WS_POPUP | WS_VISIBLE, 0, 0, 240, 320,
                           HWND{}, HMENU{}, HINSTANCE{}, nullptr);
}

} // namespace

std::vector<std::uint8_t> Bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

// Any non-zero status from attributes counts as absent: the state keeps exists false and no bytes.
FileState Observe(std::u16string_view path) {
    FileState state;
    std::uint32_t attributes = 0;
    if (dev().files().attributes(path, attributes) != 0)
        return state;
    state.exists = true;
    state.inRom = attributes & FILE_ATTRIBUTE_INROM;
    // The bytes are read for a RAM file as well as a ROM one, so a test can compare the contents
    // either way.
    dev().files().readFile(path, state.bytes);
    return state;
}

// gtest uses this to print a FileState in a failure: "absent", or ROM or RAM followed by the
// contents in quotes.
void PrintTo(const FileState& state, std::ostream* out) {
    if (!state.exists) {
        *out << "absent";
        return;
    }
    *out << (state.inRom ? "ROM " : "RAM ") << '"'
         << std::string(state.bytes.begin(), state.bytes.end()) << '"';
}

// It returns 1001 or 1002 when exactly that radio button is checked, and 0 when both or neither
// are. A control with no check state counts as unchecked, through value_or(-1).
int User::selected() {
    auto checked = [&](int id) {
        return m_a.snapshot(m_a.findControl(m_dialog, id)).checkState.value_or(-1) == BST_CHECKED;
    };
    bool original = checked(1001), qvga = checked(1002);
    if (original == qvga)
        return 0;
    return original ? 1001 : 1002;
}

// It fails when the control is not in the dialog or the tap does not land. After a tap it waits
// for idle, so the tap's effects can be seen on return.
bool User::tap(int id) {
    HWND control = m_a.findControl(m_dialog, id);
    if (!control || !m_a.tap(control))
        return false;
    m_a.waitIdle(kTimeout);
    return true;
}

// The button is found from the menu bar that belongs to this User's dialog; if there is no bar, or
// no button for command, nothing is tapped.
bool User::tapMenuBar(int command) {
    auto& ws = dev().windows();
    HWND bar = device::MenuBar::find(ws, m_dialog);
    auto point = bar ? device::MenuBar::buttonPoint(ws, bar, command) : std::nullopt;
    if (!point)
        return false;
    m_a.tap(*point);
    m_a.waitIdle(kTimeout);
    return true;
}

// Only a window in front whose text is caption counts; a message box with that caption is passed
// over. On timeout the failure names the caption and class of whatever is in front.
HWND User::waitForeground(const std::u16string& caption) {
    HWND found;
    WaitFor([&] {
        HWND fg = m_a.foreground();
        auto s = m_a.snapshot(fg);
        if (fg && !s.messageBox && s.text == caption)
            found = fg;
        return bool(found);
    });
    if (!found)
        ADD_FAILURE() << "in front: \"" << device::toUtf8(m_a.text(m_a.foreground())) << "\" ("
                      << device::toUtf8(m_a.snapshot(m_a.foreground()).className) << ")";
    return found;
}

// It is true once the window no longer exists, and false when the wait times out first.
bool User::waitGone(HWND window) {
    return WaitFor([&] { return !m_a.snapshot(window).exists; });
}

void PixsetTest::SetUp() {
    DeviceTest::SetUp();
    bootWith({});
}

// Each boot gets new numbered device and ROM folders, so the second boot uses device2 and rom2 and
// none of the first boot's files carry over. The old device is powered off before its config is
// reused.
void PixsetTest::bootWith(Rom rom, const std::u16string& windowsFolder) {
    device::DeviceConfig config = dev().config();
    device::Device::powerOff();
    ++m_boots;
    config.folder = folder() / ("device" + std::to_string(m_boots));
    config.rom = folder() / ("rom" + std::to_string(m_boots));
    MakeRom(config.rom, rom);
    // It passes windowsFolder to the booted device's fault options.
    config.options.faults.windowsFolder = windowsFolder;
    device::Device::boot(config);
}

// An ASSERT failing inside runs only to the end of this lambda, so FreeLibrary is skipped when the
// load or the lookup failed.
void PixsetTest::withApplet(const std::function<void(HMODULE, const Entry&)>& fn) {
    runInProcess([&] {
        HMODULE module = LoadLibraryW(kApplet);
        ASSERT_TRUE(module);
        FARPROC entry = GetProcAddressW(module, u"CPlApplet");
        ASSERT_TRUE(entry);
        HWND owner = MakeWindow(u"Control Panel");
        // fn gets the module and a callable that sends a message to the applet, with the "Control
        // Panel" window as hwndCPl.
        fn(module, [&](UINT msg, LPARAM lParam1, LPARAM lParam2) {
            return CallApplet(entry, owner, msg, lParam1, lParam2);
        });
        FreeLibrary(module);
    });
}

// It returns what CPL_DBLCLK answered, or -100 if it never got that far. user runs on a separate
// thread, while the process thread stays inside CPL_DBLCLK until the dialog ends.
LONG PixsetTest::openSetup(const std::function<void(User&)>& user) {
    std::atomic<std::uint32_t> pid{0};
    std::atomic<bool> dialogEnded{false};
    LONG result = -100;
    Host host;
    std::thread player;
    runInProcess([&] {
        pid = GetCurrentProcessId();
        HMODULE module = LoadLibraryW(kApplet);
        ASSERT_TRUE(module);
        host.entry = GetProcAddressW(module, u"CPlApplet");
        ASSERT_TRUE(host.entry);
        host.other = MakeWindow(u"Other program");
        host.window = MakeWindow(u"Control Panel");
        // g_host is set before any message, so HostProc can reach the applet once the dialog is
        // up.
        g_host = &host;
        auto cpl = [&](UINT msg, LPARAM lParam1, LPARAM lParam2) {
            return CallApplet(host.entry, host.window, msg, lParam1, lParam2);
        };
        // These are the messages a host sends before opening the item, in order; their answers are
        // checked as in CplApplet_test.
        EXPECT_EQ(cpl(CPL_INIT, 0, 0), 1);
        EXPECT_EQ(cpl(CPL_GETCOUNT, 0, 0), 1);
        NEWCPLINFOW info{};
        EXPECT_EQ(cpl(CPL_NEWINQUIRE, 0, reinterpret_cast<LPARAM>(&info)), 0);
        EXPECT_EQ(std::u16string(info.szName), u"Pixdub");

        player = std::thread([&] {
            device::Automation a(dev().windows());
            // The first User has no dialog; it only serves to wait until the setup dialog is in
            // front.
            User u(a, HWND{});
            HWND dialog = u.waitForeground(u"Pixdub Setup");
            EXPECT_TRUE(dialog) << "the setup dialog did not come up";
            if (dialog) {
                User setup(a, dialog);
                // The callback posts kDoubleClickAgain to the host window and waits for HostProc's
                // answer; -100 means the answer did not come in time.
                setup.setDoubleClickAgain([&] {
                    host.againDone = false;
                    dev().windows().postMessage(host.window, kDoubleClickAgain, 0, 0);
                    return WaitFor([&] { return host.againDone.load(); }) ? host.againResult.load()
                                                                          : LONG{-100};
                });
                user(setup);
            }
            // Whatever user did, the dialog must end, or the process would wait for ever.
            if (WaitFor([&] { return dialogEnded.load(); }))
                return;
            ADD_FAILURE() << "the setup dialog is still open";
            dev().kernel().stopProcess(pid);
        });
        // CPL_DBLCLK returns only when the dialog is closed, which the player's taps must bring
        // about.
        result = cpl(CPL_DBLCLK, 0, 0);
        dialogEnded = true;
        EXPECT_EQ(cpl(CPL_STOP, 0, 0), 0);
        EXPECT_EQ(cpl(CPL_EXIT, 0, 0), 0);
        // g_host is cleared before the library is freed, so a late kDoubleClickAgain finds no
        // Host.
        g_host = nullptr;
        FreeLibrary(module);
    });
    // If the player stopped the process, the assignment inside never ran; setting it again here
    // lets the player's wait end so the join below returns.
    dialogEnded = true;
    if (player.joinable())
        player.join();
    return result;
}

// It builds a path of exactly length characters, made of backslash-led names of one repeated
// letter: a, then b, and so on. For 45: "\" and 40 a's make 41, then "\bbb" makes 45. Length 0
// gives an empty path.
std::u16string LongFolder(std::size_t length) {
    std::u16string path;
    char16_t letter = u'a';
    while (path.size() < length) {
        std::size_t left = length - path.size();
        // Names of up to 40 characters, never leaving room for just a backslash.
        std::size_t name = std::min<std::size_t>(40, left - 1);
        // This keeps a single character from being left over. For 42, 40 letters would leave 1
        // character, which could only be a bare backslash. So the name takes 39, and "\b" then
        // ends the path at 42.
        if (left - 1 - name == 1)
            --name;
        path += u'\\';
        path.append(name, letter++);
    }
    return path;
}

} // namespace applet_test
