#include "tests/device/window/DialogFixture.h"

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
    if (wait == device::ProcessWait::Timeout)
        dev().kernel().stopProcess(pid);
    return code;
}

bool WindowFixture::waitUntil(const std::function<bool()>& pred) {
    auto deadline = std::chrono::steady_clock::now() + kTimeout;
    while (std::chrono::steady_clock::now() < deadline) {
        dev().windows().waitIdle(std::chrono::milliseconds(200));
        if (pred())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

HWND WindowFixture::waitForForeground(std::u16string_view text) {
    HWND found;
    waitUntil([&] {
        HWND fg = automation().foreground();
        if (fg && automation().text(fg) == text)
            found = fg;
        return bool(found);
    });
    return found;
}

void markHiResAware() {
    auto& kernel = *device::Kernel::current();
    std::lock_guard lock(kernel.lock());
    if (auto process = kernel.processLocked(device::Kernel::currentProcessId()))
        process->hiResAware = true;
}

} // namespace window_test
