#include "device/core/TestFaults.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "device/core/Text.h"
#include "device/kernel/Kernel.h"
#include "device/kernel/Process.h"
#include "device/kernel/Thread.h"
#include "device/kernel/ThreadStop.h"
#include "device/system/Device.h"

namespace device {

bool testFault(Device& device, std::string_view call) {
    const auto& calls = device.config().options.faults.failingCalls;
    return !calls.empty() && calls.contains(std::string(call));
}

bool hiddenForTest(Device& device, std::u16string_view module) {
    for (auto& hidden : device.config().options.faults.hiddenModules) {
        if (equalsIgnoringCase(hidden, module))
            return true;
    }
    return false;
}

bool exportHiddenForTest(Device& device, std::string_view name) {
    const auto& hidden = device.config().options.faults.hiddenExports;
    return !hidden.empty() && hidden.contains(std::string(name));
}

void testStall(Device& device, std::string_view call) {
    const auto& faults = device.config().options.faults;
    if (faults.stallCall.empty() || faults.stallCall != call || !faults.stallMilliseconds)
        return;
    Thread* thread = Kernel::currentThread();
    if (!thread || !thread->process)
        return;
    {
        std::lock_guard lock(device.kernel().lock());
        if (thread->process->primary.get() == thread)
            return;
    }
    // Nothing signals this; the wait ends at the deadline or when the thread is to be stopped.
    std::mutex mutex;
    std::condition_variable_any never;
    std::unique_lock lock(mutex);
    auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(faults.stallMilliseconds);
    waitInterruptible(never, lock, deadline, [] { return false; });
}

} // namespace device
