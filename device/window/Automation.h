#pragma once

// Driving the window system from outside the device: what tests and `pocket run --script` use.
// Every call is made from a host thread (or any thread that owns no windows); input enters as
// events posted to the owner threads, exactly as the panel's stylus and keys would.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window.h"

namespace device {

class WindowSystem;
struct AutomationRoutines;

// What automation reads of a window, all at one moment.
struct WindowSnapshot {
    bool exists = false;
    HWND handle;
    std::u16string className;
    std::u16string text; // as GetWindowTextW gives it to another thread
    RECT rect{};         // on the panel, panel pixels
    DWORD style = 0;
    DWORD exStyle = 0;
    UINT id = 0;
    bool visible = false; // the window and all its ancestors
    bool enabled = false;
    bool focused = false; // the focus of its thread
    bool messageBox = false;
    std::optional<int> checkState;                    // check boxes and radio buttons
    std::optional<std::vector<std::u16string>> items; // list and combo boxes
};

class Automation {
public:
    explicit Automation(WindowSystem& windows) : m_windows(windows) {}

    // Waits until every thread with windows waits for input with nothing to do.
    bool waitIdle(std::chrono::milliseconds timeout);

    HWND foreground();
    std::vector<HWND> topLevelWindows();
    std::vector<HWND> children(HWND window);
    WindowSnapshot snapshot(HWND window);
    std::u16string text(HWND window);

    // The visible child dialog that holds a property sheet's controls, or null.
    HWND activePage(HWND window);
    // Control id, in the active property page first, then anywhere below window. Null if none.
    HWND findControl(HWND window, int id);

    // Stylus: a tap is down and up at the same panel point.
    void stylusDown(POINT panel);
    void stylusUp(POINT panel);
    void tap(POINT panel);
    // Taps the centre of a window; false when it is not visible.
    bool tap(HWND window);
    // One key press: down (with the character it types, if any) and up.
    void key(WPARAM vk, char16_t character);
    // Each character as a key press to the focus.
    void type(std::u16string_view text);
    // The virtual key for a character ('a' -> 'A', '.' -> VK_OEM_PERIOD ...).
    static WPARAM virtualKeyFor(char16_t c);
    // Gives a control the keyboard focus on its own thread and selects all its text, as a user
    // does before typing over it. Returns once the control has the focus; false when the
    // control is gone, cannot take the focus, or the timeout passes.
    bool focusAndSelectAll(HWND control, std::chrono::milliseconds timeout);
    // Taps the OK button in the title bar (WS_EX_CAPTIONOKBTN, or SHInitDialog's
    // SHIDIF_DONEBUTTON), which sends WM_COMMAND IDOK to the window; when another window covers
    // the button, sends that command itself. False when the window has no such button or is
    // not shown.
    bool titleBarOk(HWND window);

    // --- Controls, as a script's steps drive them. The classes' own components say where to
    // tap (AutomationRegistry); every step is taps, as a user's. ---

    // select: chooses entry in a list box (its exact text, ignoring case) or a combo box
    // (exactly, else the first entry that begins with it), scrolling it into sight first.
    // False when the control is neither, has no such entry, or did not take it.
    bool select(HWND control, std::u16string_view entry, std::chrono::milliseconds timeout);
    // spin: taps the upper ("up") or lower half of an up-down control. False when the control
    // is not one.
    bool spin(HWND control, bool up);
    enum class Reach {
        Tapped,
        NoControl, // no visible control of the kind below the window
        NoItem,    // the control has no such tab or button
    };
    // tab: taps the tab captioned caption (exactly, else ignoring case and '&' markers) of the
    // first visible tab control below window.
    Reach tab(HWND window, std::u16string_view caption);
    // cancel: taps the button labelled "Cancel" of the first visible command bar below window,
    // else its button with command IDCANCEL.
    Reach cancel(HWND window);
    // The shell's menu bar that serves window (a top-level menu bar it owns, or a child one),
    // or null.
    HWND menuBar(HWND window);
    // menu: taps the button labelled label (ignoring case and the '&' of a mnemonic) on
    // window's menu bar. False with what was found instead in `found`: no menu bar, or the
    // labels it has.
    bool tapMenuButton(HWND window, std::u16string_view label, std::u16string& found);

    // Asks the shell for its notification bubble with this text (or, with nullopt, for none);
    // the shell shows or removes it on its own thread.
    void popup(std::optional<std::u16string> text);
    // The shell's bubble and its text; null when none is shown.
    HWND bubble();

private:
    bool focusedLocked(HWND control);
    // The first visible window below window whose class has the routine `has` asks for.
    HWND findControl(HWND window, bool (*has)(const AutomationRoutines&));
    // What the class of a window gives automation, or nothing.
    std::optional<AutomationRoutines> routinesOf(HWND window);

    WindowSystem& m_windows;
};

} // namespace device
