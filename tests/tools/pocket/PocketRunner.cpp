/*
 * Runs the pocket binary as a child process and hands back its exit status and everything it
 * printed. Standard input is fed from a file. Standard output and standard error are caught in
 * files. operator() puts "--device" and the runner's own device folder in front of the caller's
 * arguments. raw passes the arguments through unchanged, so callers can test the device option
 * itself. The parent waits for the child to end before reading the two files, so both texts are
 * complete when it reads them.
 */
#include "tests/tools/pocket/PocketRunner.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace testing_support {

namespace {

// Reads a whole file as bytes. A file that could not be opened yields an empty string.
std::string slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

} // namespace

// m_dir is declared before m_device in the class, so the temporary folder already exists when the
// device path is built under it. The device folder itself is left for pocket to create.
PocketRunner::PocketRunner() : m_device(m_dir.path() / "device") {}

PocketResult PocketRunner::operator()(const std::vector<std::string>& args,
                                      const std::string& input) {
    std::vector<std::string> all = {"--device", m_device.string()};
    all.insert(all.end(), args.begin(), args.end());
    return raw(all, input);
}

// The input file is written before the fork, so the child can open it at once. A run with no input
// gets an empty standard input.
PocketResult PocketRunner::raw(const std::vector<std::string>& args, const std::string& input) {
    TempDir io;
    auto outPath = io.path() / "out", errPath = io.path() / "err", inPath = io.path() / "in";
    std::ofstream(inPath, std::ios::binary) << input;
    // The child points descriptors 0, 1 and 2 at the three files and replaces itself with the
    // pocket binary. If execv returns, _exit(127) ends the child without running the parent's
    // cleanup or flushing copied stream buffers.
    pid_t child = ::fork();
    if (child == 0) {
        int in = ::open(inPath.c_str(), O_RDONLY);
        int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        std::vector<char*> argv;
        std::string program = POCKET_BINARY;
        argv.push_back(program.data());
        // execv needs non-const char pointers. The strings are copied so that data() can hand out
        // writable buffers without touching the caller's arguments.
        std::vector<std::string> copy = args;
        for (auto& a : copy)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    int wstatus = 0;
    ::waitpid(child, &wstatus, 0);
    PocketResult result;
    // A normal exit keeps its code. A death by signal is reported shell-style as 128 plus the
    // signal number, so SIGKILL (9) gives 137.
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    result.out = slurp(outPath);
    result.err = slurp(errPath);
    return result;
}

} // namespace testing_support
