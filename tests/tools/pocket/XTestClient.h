#pragma once

// A client of an X server that acts as the user at the keyboard and the mouse: it finds a
// program's window, reads its size, and sends real input through the server's XTEST extension
// (and a window manager's close request).

#include <sys/types.h>

#include <chrono>
#include <string>

namespace testing_support {

class XTestClient {
public:
    // ok() is false when the display cannot be opened or has no XTEST.
    explicit XTestClient(const std::string& display);
    ~XTestClient();
    XTestClient(const XTestClient&) = delete;
    XTestClient& operator=(const XTestClient&) = delete;
    bool ok() const { return m_display != nullptr; }

    using WindowId = unsigned long;
    // The first mapped top-level window that process pid made; 0 when none shows in time.
    WindowId waitForWindow(pid_t pid, std::chrono::milliseconds timeout);
    void size(WindowId window, int& width, int& height);
    // The window's title (WM_NAME), "" when it has none.
    std::string title(WindowId window);
    // Gives the window the keyboard, as a window manager would on a click.
    void focus(WindowId window);
    // Moves the pointer to (x, y) in the window and presses and releases the left button.
    void click(WindowId window, int x, int y);
    // Presses and releases the key with this keysym name ("a", "Return", "F12"), with the
    // modifier keys named in `with` ("Shift_L", "Control_L") held around it.
    void key(const std::string& keysym, const std::string& with = {});
    // What a window manager sends when the user closes the window.
    void close(WindowId window);

private:
    void* m_display = nullptr; // Display*
};

} // namespace testing_support
