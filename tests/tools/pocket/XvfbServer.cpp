/*
 * Starts a private Xvfb and learns its display number. The constructor finds the binary on PATH,
 * makes a pipe and forks; the child moves the pipe's write end to fd 3 and execs Xvfb with
 * -displayfd 3, while the parent reads the number from the read end. If any step fails, display()
 * stays empty. The destructor stops and reaps the child whenever one was forked.
 */
#include "tests/tools/pocket/XvfbServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace testing_support {

namespace {

// Walks PATH as a shell would, with an empty entry meaning the current directory. "/a::/b" tries
// /a/Xvfb, ./Xvfb and /b/Xvfb in that order. An unset or empty PATH falls back to a fixed list.
std::string findXvfb() {
    const char* path = std::getenv("PATH");
    std::string_view dirs = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (!dirs.empty()) {
        auto colon = dirs.find(':');
        auto dir = dirs.substr(0, colon);
        dirs = colon == std::string_view::npos ? std::string_view{} : dirs.substr(colon + 1);
        auto candidate = std::filesystem::path(dir.empty() ? "." : dir) / "Xvfb";
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
    }
    return {};
}

} // namespace

bool XvfbServer::available() {
    return !findXvfb().empty();
}

XvfbServer::XvfbServer(int width, int height) {
    std::string program = findXvfb();
    int fds[2];
    // O_CLOEXEC keeps the pipe out of other programs. dup2 clears that flag on the copy it makes,
    // which is how Xvfb still inherits fd 3.
    if (program.empty() || ::pipe2(fds, O_CLOEXEC) != 0)
        return;
    // For example, 640 by 480 gives "640x480x24".
    std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    m_pid = ::fork();
    if (m_pid == 0) {
        // The server goes with the test, even one that dies.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // -displayfd: the server takes the first free display number and writes it here once
        // it accepts connections.
        ::dup2(fds[1], 3);
        // stdin, stdout and stderr are pointed at /dev/null so the server's output does not mix
        // with the test's.
        int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execl(program.c_str(), "Xvfb", "-displayfd", "3", "-screen", "0", screen.c_str(),
                "-nolisten", "tcp", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    // Each wait lasts up to 20 s. The loop ends on a timeout, on EOF (the child exited or failed
    // to exec), or once a newline arrives. A failed fork leaves m_pid at -1 and skips the loop.
    while (m_pid > 0 && ::poll(&p, 1, 20000) > 0) {
        char buffer[16];
        auto n = ::read(fds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        number.append(buffer, std::size_t(n));
        if (number.find('\n') != std::string::npos)
            break;
    }
    ::close(fds[0]);
    // Trailing newline and spaces are removed, so "99\n" becomes ":99".
    while (!number.empty() && (number.back() == '\n' || number.back() == ' '))
        number.pop_back();
    if (!number.empty())
        m_display = ":" + number;
}

XvfbServer::~XvfbServer() {
    // -1 means Xvfb was never found, the pipe failed or the fork failed, so there is no child to
    // stop.
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGTERM);
    int status = 0;
    ::waitpid(m_pid, &status, 0);
}

} // namespace testing_support
