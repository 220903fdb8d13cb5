#pragma once

// A top-level window in a device process that records the notifications its controls send
// (WM_COMMAND id and code), and the input helpers the control tests drive them with.

#include <ostream>
#include <string>
#include <vector>

#include "platform/window.h"
#include "tests/support/DeviceTest.h"

namespace controls_test {

struct Note {
    int id = 0;
    int code = 0;
    friend bool operator==(const Note&, const Note&) = default;
    friend void PrintTo(const Note& n, std::ostream* os) {
        *os << "{" << n.id << ", " << n.code << "}";
    }
};

class ControlsTest : public testing_support::DeviceTest {
protected:
    void SetUp() override;

    // Inside the device process: the recording parent window, visible and in front.
    static HWND makeParent();
    static HWND makeControl(const char16_t* className, const char16_t* text, DWORD style, int x,
                            int y, int cx, int cy, HWND parent, int id);
    // Handles every queued message of the calling thread.
    static void pump();
    // The notifications since the last call.
    static std::vector<Note> notes();
    // Adds one, for a dialog procedure of a test.
    static void record(Note note);
    // As pump(), giving the messages to IsDialogMessageW of a modeless dialog first.
    static void pumpDialog(HWND dialog);

    // Input, as the panel gives it, then pump(). Points are in the window's client pixels.
    static void tap(HWND window, int x, int y);
    static void tapCentre(HWND window);
    static void stylusDown(HWND window, int x, int y);
    static void stylusUp(HWND window, int x, int y);
    static void key(WPARAM vk, char16_t character = 0);
    static void type(std::u16string_view text);
    // The same for a modeless dialog: the messages go through IsDialogMessageW.
    static void dialogKey(HWND dialog, WPARAM vk, char16_t character = 0);
    static void dialogType(HWND dialog, std::u16string_view text);
    static POINT panelPoint(HWND window, int x, int y);

    static std::u16string text(HWND window);
};

} // namespace controls_test
