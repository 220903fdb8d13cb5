/*
 * Collects, from any thread, the messages that named test windows receive, so tests can compare
 * them with expected tables. Window procedures such as loggingProc call record, which drops
 * messages outside the interesting set and stores the handle with a Logged entry under the mutex.
 * name keeps handle and name pairs in a separate list. take resolves each handle to its name only
 * when it runs, so messages a window gets before its creator calls name, such as WM_NCCREATE,
 * still come out named. take empties only the messages, while clear empties both lists.
 */
#include "tests/device/window/MessageLog.h"

#include <algorithm>
#include <utility>

namespace window_test {

namespace {

// Messages the tables compare; the rest (WM_GETDLGCODE, WM_ENABLE ...) vary with details that
// the tests do not pin down.
bool interesting(UINT message) {
    switch (message) {
    case WM_NCCREATE:
    case WM_CREATE:
    case WM_SIZE:
    case WM_MOVE:
    case WM_SHOWWINDOW:
    case WM_ACTIVATE:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_DESTROY:
    case WM_NCDESTROY:
    case WM_INITDIALOG:
    case WM_COMMAND:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_USER:
    case WM_USER + 1:
    case WM_APP:
        return true;
    default:
        return false;
    }
}

} // namespace

MessageLog& MessageLog::instance() {
    // A function-local static, so every caller in the process shares one log, created on first
    // use.
    static MessageLog log;
    return log;
}

void MessageLog::name(HWND hwnd, std::string name) {
    std::lock_guard lock(m_lock);
    // Names are appended, never replaced; take keeps the last name given to a handle, so naming a
    // handle twice relabels all its messages, earlier ones included.
    m_names.emplace_back(hwnd, std::move(name));
}

void MessageLog::record(HWND hwnd, UINT message, WPARAM wParam) {
    // Filtering before taking the lock keeps uninteresting traffic from contending for it.
    if (!interesting(message))
        return;
    std::lock_guard lock(m_lock);
    // The window name stays "?" here and is filled in by take; a handle that was never named keeps
    // it.
    m_log.push_back({hwnd, Logged{"?", message, wParam}});
}

std::vector<Logged> MessageLog::take() {
    std::lock_guard lock(m_lock);
    std::vector<Logged> out;
    for (auto& [hwnd, logged] : m_log) {
        out.push_back(logged);
        // The inner loop never breaks, so when a handle was named more than once the last matching
        // pair wins.
        for (auto& [h, n] : m_names) {
            if (h == hwnd)
                out.back().window = n;
        }
    }
    // Names are kept, so windows named earlier are still named in later takes.
    m_log.clear();
    return out;
}

void PrintTo(const Logged& l, std::ostream* os) {
    *os << l.window << " " << messageName(l.message);
}

void MessageLog::clear() {
    std::lock_guard lock(m_lock);
    m_log.clear();
    m_names.clear();
}

LRESULT CALLBACK loggingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Logs before the default handling, so a message sent from inside DefWindowProcW is logged
    // after the one that caused it.
    MessageLog::instance().record(hwnd, msg, wParam);
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

void registerLoggingClass() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = loggingProc;
    wc.lpszClassName = u"LogWindow";
    RegisterClassW(&wc);
}

std::string messageName(UINT message) {
    switch (message) {
    case WM_NCCREATE:
        return "WM_NCCREATE";
    case WM_CREATE:
        return "WM_CREATE";
    case WM_SIZE:
        return "WM_SIZE";
    case WM_MOVE:
        return "WM_MOVE";
    case WM_SHOWWINDOW:
        return "WM_SHOWWINDOW";
    case WM_ACTIVATE:
        return "WM_ACTIVATE";
    case WM_SETFOCUS:
        return "WM_SETFOCUS";
    case WM_KILLFOCUS:
        return "WM_KILLFOCUS";
    case WM_DESTROY:
        return "WM_DESTROY";
    case WM_NCDESTROY:
        return "WM_NCDESTROY";
    case WM_INITDIALOG:
        return "WM_INITDIALOG";
    case WM_COMMAND:
        return "WM_COMMAND";
    case WM_KEYDOWN:
        return "WM_KEYDOWN";
    case WM_KEYUP:
        return "WM_KEYUP";
    case WM_CHAR:
        return "WM_CHAR";
    case WM_LBUTTONDOWN:
        return "WM_LBUTTONDOWN";
    case WM_LBUTTONUP:
        return "WM_LBUTTONUP";
    default:
        return "0x" + std::to_string(message);
    }
}

std::string describe(const std::vector<Logged>& log) {
    std::string out;
    for (auto& l : log)
        out += "  " + l.window + " " + messageName(l.message) + "\n";
    return out;
}

} // namespace window_test
