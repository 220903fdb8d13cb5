/*
 * Carries out `pocket run`. It checks the time-out, reads and parses any script and converts the
 * program name and arguments, all before a Session boots the device. It then starts the program in
 * the device kernel and lets ScriptRunner drive the script against that process. It waits for the
 * process with whatever remains of one shared deadline. Each path prints one closing line; a
 * script failure returns kExitFailed and a time-out returns 124, and both stop the process first.
 */
#include "tools/pocket/RunCommand.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "device/core/Excerpt.h"
#include "device/core/Text.h"
#include "device/kernel/Kernel.h"
#include "platform/errors.h"
#include "tools/pocket/HostFile.h"
#include "tools/pocket/Script.h"
#include "tools/pocket/ScriptRunner.h"

namespace pocket {

// Only the last path part is checked for a dot, so "\Apps\v1.2\x" still gets ".exe"; "Foo" becomes
// "\Windows\Foo" and then "\Windows\Foo.exe".
std::u16string programPath(const std::u16string& program) {
    std::u16string path = program;
    auto slash = path.find_last_of(u'\\');
    if (slash == std::u16string::npos)
        path = u"\\Windows\\" + path;
    auto name = path.substr(path.find_last_of(u'\\') + 1);
    if (name.find(u'.') == std::u16string::npos)
        path += u".exe";
    return path;
}

int run(const GlobalOptions& global, const RunOptions& options) {
    // NaN compares false with everything: test for it before the sign.
    if (std::isnan(options.timeoutSeconds) || options.timeoutSeconds < 0)
        throw CommandError(kExitUsage, "--timeout must be a number of seconds, 0 or more");
    // The script is parsed before the Session exists, so a bad script fails without booting the
    // device.
    std::vector<Step> steps;
    if (options.script) {
        const std::string text =
            readHostFile(*options.script, kMaxScriptFileBytes, "an automation script");
        auto parsed = parseScript(text);
        if (parsed.error)
            throw CommandError(kExitUsage, *options.script + ":" +
                                               std::to_string(parsed.error->line) + ": " +
                                               parsed.error->message);
        steps = std::move(parsed.steps);
    }

    std::u16string program;
    if (!device::tryToUtf16(options.program, program) || program.empty())
        throw CommandError(kExitUsage, "not a program name: " + device::excerpt(options.program));
    // The arguments are joined with single spaces, as given, into one command line.
    std::string joined;
    for (std::size_t i = 0; i < options.args.size(); ++i) {
        if (i)
            joined += ' ';
        joined += options.args[i];
    }
    std::u16string commandLine;
    if (!device::tryToUtf16(joined, commandLine))
        throw CommandError(kExitUsage, "the program's arguments are not valid UTF-8");

    device::DeviceOptions deviceOptions;
    deviceOptions.resetFails = options.resetFails;
    Session session(global, deviceOptions);
    auto& kernel = session.device().kernel();

    auto path = programPath(program);
    std::uint32_t pid = 0;
    if (auto error = kernel.startProcess(path, commandLine, pid)) {
        // Not-found errors, a missing module among them, read as "no such program"; any other
        // error shows its number.
        std::string why = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
                                  error == ERROR_MOD_NOT_FOUND
                              ? "no such program"
                              : "cannot start it (error " + std::to_string(error) + ")";
        throw CommandError(kExitUsage, device::toUtf8(path) + ": " + why);
    }

    using Clock = ScriptRunner::Clock;
    // A time-out too large for a deadline (infinity among them) is no limit, as 0 is.
    constexpr double kNoLimitSeconds = 1e9; // some 31 years
    // One deadline, taken after the start, covers both the script and the wait. A time-out of 1.5
    // s gives 1500 ms; fractions below a millisecond are truncated.
    auto deadline =
        options.timeoutSeconds == 0 || options.timeoutSeconds >= kNoLimitSeconds
            ? Clock::time_point::max()
            : Clock::now() + std::chrono::milliseconds(std::int64_t(options.timeoutSeconds * 1000));
    if (options.script) {
        ScriptRunner runner(session.device(), pid, deadline);
        if (auto failure = runner.run(steps)) {
            kernel.stopProcess(pid);
            std::fprintf(stderr, "pocket: script %s\n", failure->c_str());
            std::printf("script failed\n");
            return kExitFailed;
        }
    }

    // What is left of the time-out after the script; 0 asks the kernel to wait forever.
    std::chrono::milliseconds timeout(0);
    // If the script used up the time, 1 ms is passed, because 0 would mean waiting forever.
    if (deadline != Clock::time_point::max()) {
        timeout = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (timeout.count() <= 0)
            timeout = std::chrono::milliseconds(1);
    }
    std::int32_t exitCode = 0;
    switch (kernel.waitProcess(pid, timeout, exitCode)) {
    case device::ProcessWait::Exited:
        std::printf("exited %d\n", exitCode);
        return kExitOk;
    case device::ProcessWait::SoftReset:
        std::printf("soft reset\n");
        return kExitOk;
    case device::ProcessWait::Timeout:
        kernel.stopProcess(pid);
        std::printf("timeout\n");
        // 124 is the exit status for a time-out.
        return 124;
    }
    // Reached only if waitProcess returns a value none of the cases names.
    return kExitOk;
}

} // namespace pocket
