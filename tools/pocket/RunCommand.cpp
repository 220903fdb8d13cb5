#include "tools/pocket/RunCommand.h"

#include <chrono>
#include <cstdio>

#include "device/core/Text.h"
#include "device/kernel/Kernel.h"
#include "platform/errors.h"

namespace pocket {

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
    if (options.script)
        throw CommandError(kExitUsage, "run --script: automation scripts are not available yet");
    if (options.timeoutSeconds < 0)
        throw CommandError(kExitUsage, "--timeout must not be negative");

    std::u16string program;
    if (!device::tryToUtf16(options.program, program) || program.empty())
        throw CommandError(kExitUsage, "not a program name: " + options.program);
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
        std::string why = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
                                  error == ERROR_MOD_NOT_FOUND
                              ? "no such program"
                              : "cannot start it (error " + std::to_string(error) + ")";
        throw CommandError(kExitUsage, device::toUtf8(path) + ": " + why);
    }

    auto timeout = std::chrono::milliseconds(std::int64_t(options.timeoutSeconds * 1000));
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
        return 124;
    }
    return kExitOk;
}

} // namespace pocket
