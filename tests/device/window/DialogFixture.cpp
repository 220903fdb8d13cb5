/*
 * Runs fixture code as device processes: start launches a test body under the name
 * \Windows\windowtest.exe, finish waits up to kTimeout for its exit code, and markHiResAware flags
 * whichever device process calls it.
 */
#include "tests/device/window/DialogFixture.h"

#include "device/kernel/ApiEntry.h"
#include "device/kernel/Kernel.h"
#include "device/kernel/Process.h"

namespace window_test {

std::uint32_t WindowFixture::start(std::function<int()> body) {
    std::uint32_t pid = 0;
    EXPECT_EQ(dev().kernel().startProcess(u"\\Windows\\windowtest.exe", u"", std::move(body), pid),
              0u);
    return pid;
}

std::int32_t WindowFixture::finish(std::uint32_t pid) {
    std::int32_t code = 0;
    auto wait = dev().kernel().waitProcess(pid, kTimeout, code);
    EXPECT_EQ(wait, device::ProcessWait::Exited);
    // A process still running after the time-out is stopped, so it cannot outlive the test.
    if (wait == device::ProcessWait::Timeout)
        dev().kernel().stopProcess(pid);
    return code;
}

void markHiResAware() {
    auto& kernel = *device::bootedParts()->kernel;
    std::lock_guard lock(kernel.lock());
    if (auto process = kernel.processLocked(device::Kernel::currentProcessId()))
        process->hiResAware = true;
}

} // namespace window_test
