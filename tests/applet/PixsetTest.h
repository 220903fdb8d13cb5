#pragma once

// The fixture of pixset.cpl's tests: a device whose ROM image holds stand-ins for the GAPI
// display driver and the shim (the applet only copies and deletes them), and a host that speaks
// the Control Panel's side of CPlApplet inside a device process while a host thread plays the
// user on the setup dialog.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "device/window/Automation.h"
#include "platform/win32.h"
#include "tests/support/DeviceTest.h"

namespace applet_test {

inline constexpr char16_t kApplet[] = u"\\Windows\\pixset.cpl";
inline constexpr char16_t kDriver[] = u"\\Windows\\gxdma.dll";
inline constexpr char16_t kShim[] = u"\\Windows\\quadel.dll";
inline constexpr std::chrono::seconds kTimeout{15};

// The stand-ins' contents: any bytes do, the applet never looks inside.
std::vector<std::uint8_t> Bytes(std::string_view text);
inline const std::vector<std::uint8_t> kRomDriver = Bytes("ROM GAPI display driver");
inline const std::vector<std::uint8_t> kRomShim = Bytes("QVGA display shim, current");
inline const std::vector<std::uint8_t> kOldShim = Bytes("QVGA display shim, older");

// Which stand-ins the ROM image's Windows folder holds.
struct Rom {
    bool driver = true;
    bool shim = true;
    bool buildDriver = false; // the build's own ROM driver in place of the stand-in
};

// Lays out a ROM image in target: the build's image with the stand-ins rom asks for.
void MakeRom(const std::filesystem::path& target, Rom rom);

// What a file looks like from outside the device: absent, or its bytes and whether it is the
// ROM file.
struct FileState {
    bool exists = false;
    std::vector<std::uint8_t> bytes;
    bool inRom = false;
    friend bool operator==(const FileState&, const FileState&) = default;
};
FileState Observe(std::u16string_view path);
inline FileState RomFile(const std::vector<std::uint8_t>& bytes) {
    return {true, bytes, true};
}
inline FileState RamFile(const std::vector<std::uint8_t>& bytes) {
    return {true, bytes, false};
}
void PrintTo(const FileState& state, std::ostream* out);

// The user's side of an open setup dialog, on a host thread.
class User {
public:
    User(device::Automation& automation, HWND dialog) : m_a(automation), m_dialog(dialog) {}

    device::Automation& automation() { return m_a; }
    HWND dialog() const { return m_dialog; }
    // 1001 or 1002: the radio button that is checked, 0 when neither or both are.
    int selected();
    bool tap(int id);
    // Taps the menu bar's button with this command.
    bool tapMenuBar(int command);
    // The window in front with this caption (not a message box); null after the time-out.
    HWND waitForeground(const std::u16string& caption);
    // Waits until window no longer exists.
    bool waitGone(HWND window);
    // The Control Panel opens the item again while the dialog is up (hidden, another program
    // in front): CPL_DBLCLK's result, -100 when the call did not come back.
    LONG doubleClickAgain() { return m_again ? m_again() : -100; }
    void setDoubleClickAgain(std::function<LONG()> again) { m_again = std::move(again); }

private:
    device::Automation& m_a;
    HWND m_dialog;
    std::function<LONG()> m_again;
};

class PixsetTest : public testing_support::DeviceTest {
protected:
    void SetUp() override;

    // Boots a fresh device with a ROM image made for the test; windowsFolder, when not empty,
    // is the folder SHGetSpecialFolderPath reports for CSIDL_WINDOWS.
    void bootWith(Rom rom, const std::u16string& windowsFolder = u"");

    // Plays the Control Panel: loads the applet, lists its item (CPL_INIT, CPL_GETCOUNT,
    // CPL_NEWINQUIRE), opens it with CPL_DBLCLK, and unloads it after CPL_STOP and CPL_EXIT.
    // Meanwhile a host thread waits for the setup dialog and hands it to user; a dialog that
    // user leaves open is closed so that the test ends. Returns CPL_DBLCLK's result.
    LONG openSetup(const std::function<void(User&)>& user);

    // Runs fn inside a device process with the applet loaded: its CPlApplet entry.
    using Entry = std::function<LONG(UINT msg, LPARAM lParam1, LPARAM lParam2)>;
    void withApplet(const std::function<void(HMODULE module, const Entry& cpl)>& fn);

private:
    int m_boots = 0;
};

// A path of exactly length characters, "\" and names, below the root.
std::u16string LongFolder(std::size_t length);

} // namespace applet_test
