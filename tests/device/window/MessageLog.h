#pragma once

// Records the messages that test windows receive, for comparison against a table.

#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "platform/window.h"

namespace window_test {

struct Logged {
    std::string window; // the name the test gave the window
    UINT message;
    WPARAM wParam = 0;
    friend bool operator==(const Logged& a, const Logged& b) {
        return a.window == b.window && a.message == b.message;
    }
    friend void PrintTo(const Logged& l, std::ostream* os);
};

class MessageLog {
public:
    static MessageLog& instance();

    void name(HWND hwnd, std::string name);
    void record(HWND hwnd, UINT message, WPARAM wParam);
    // The messages logged so far (those in `interesting` only), then clears the log.
    std::vector<Logged> take();
    void clear();

private:
    std::mutex m_lock;
    std::vector<std::pair<HWND, std::string>> m_names;
    std::vector<std::pair<HWND, Logged>> m_log;
};

// A window procedure that logs the interesting messages and then calls DefWindowProcW.
LRESULT CALLBACK loggingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Registers the class "LogWindow" with loggingProc for the calling process.
void registerLoggingClass();

std::string messageName(UINT message);
std::string describe(const std::vector<Logged>& log);

} // namespace window_test
