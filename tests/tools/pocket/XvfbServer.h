#pragma once

// A virtual X server of the test's own: Xvfb picks a free display number and says which, and
// the server is stopped when the object goes.

#include <sys/types.h>

#include <string>

namespace testing_support {

class XvfbServer {
public:
    // Whether the Xvfb program is installed.
    static bool available();

    // Starts a width x height x 24 screen; display() is empty when it did not come up.
    XvfbServer(int width, int height);
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // ":N", once the server accepts connections.
    const std::string& display() const { return m_display; }

private:
    pid_t m_pid = -1;
    std::string m_display;
};

} // namespace testing_support
