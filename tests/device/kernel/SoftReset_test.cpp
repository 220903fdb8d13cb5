// The soft reset through KernelIoControl(IOCTL_HAL_REBOOT).

#include <atomic>

#include "device/kernel/Kernel.h"
#include "device/memory/Memory.h"
#include "platform/kernel.h"
#include "platform/memory.h"
#include "tests/support/DeviceTest.h"

namespace {

using namespace std::chrono_literals;
using testing_support::DeviceTest;
using testing_support::ResetFailsDeviceTest;

// Adds nothing to DeviceTest; dev().resetCount() counts the soft resets.
class SoftResetTest : public DeviceTest {};

TEST_F(SoftResetTest, RebootDoesNotReturnAndStopsEveryProcess) {
    std::atomic<bool> otherUnwound{false};
    std::uint32_t other = 0;
    ASSERT_EQ(dev().kernel().startProcess(
                  u"\\Windows\\other.exe", u"",
                  [&] {
                      struct Flag {
                          std::atomic<bool>& flag;
                          ~Flag() { flag = true; }
                      } f{otherUnwound};
                      // This process blocks forever on an unnamed event, so only the reset can end
                      // it.
                      HANDLE never = CreateEventW(nullptr, TRUE, FALSE, nullptr);
                      WaitForSingleObject(never, INFINITE);
                      return 0;
                  },
                  other),
              0u);

    // A kernel object and a memory region are made before the reset; both are expected to be gone
    // after it.
    HANDLE hostEvent = CreateEventW(nullptr, TRUE, FALSE, u"survivor?");
    DEVADDR region = dev().memory().allocate(4096, device::Protection::ReadWrite);
    ASSERT_NE(region, 0u);
    EXPECT_EQ(dev().resetCount(), 0u);

    std::atomic<bool> returned{false};
    auto result = runProcess([&] {
        // From a device process the reboot request never returns: returned stays false, and
        // runProcess reports SoftReset instead of Exited.
        KernelIoControl(IOCTL_HAL_REBOOT, nullptr, 0, nullptr, 0, nullptr);
        returned = true;
        return 0;
    });
    EXPECT_EQ(result.wait, device::ProcessWait::SoftReset);
    EXPECT_FALSE(returned);
    EXPECT_EQ(dev().resetCount(), 1u);

    std::int32_t code = 0;
    // The other process is ended by the same reset and reports SoftReset too.
    EXPECT_EQ(dev().kernel().waitProcess(other, 0ms, code), device::ProcessWait::SoftReset);
    EXPECT_TRUE(otherUnwound);

    // Volatile state is gone: kernel objects and memory regions.
    SetLastError(0);
    EXPECT_FALSE(SetEvent(hostEvent));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    // The region allocated before the reset can no longer be read.
    EXPECT_FALSE(dev().memory().isReadable(region, 1));

    // The device works again.
    EXPECT_EQ(runProcess([] { return 5; }).exitCode, 5);
}

TEST_F(SoftResetTest, FromAHostThreadReturnsOnceTheDeviceIsUp) {
    // From a host thread the request returns TRUE, and the reset count is 1 by the time it
    // returns.
    EXPECT_TRUE(KernelIoControl(IOCTL_HAL_REBOOT, nullptr, 0, nullptr, 0, nullptr));
    EXPECT_EQ(dev().resetCount(), 1u);
}

TEST_F(SoftResetTest, OtherControlCodesAreNotSupported) {
    runInProcess([] {
        SetLastError(0);
        // Any control code other than IOCTL_HAL_REBOOT fails with ERROR_NOT_SUPPORTED and causes
        // no reset.
        EXPECT_FALSE(KernelIoControl(0x01010000, nullptr, 0, nullptr, 0, nullptr));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_SUPPORTED));
    });
    EXPECT_EQ(dev().resetCount(), 0u);
}

// Uses ResetFailsDeviceTest; in it the reboot request is expected to fail rather than reset.
class FailingResetTest : public ResetFailsDeviceTest {};

TEST_F(FailingResetTest, RebootReturnsFalse) {
    auto result = runProcess([] {
        SetLastError(0);
        BOOL ok = KernelIoControl(IOCTL_HAL_REBOOT, nullptr, 0, nullptr, 0, nullptr);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_SUPPORTED));
        // Exit codes 1 and 2 carry the BOOL to the host; 2 means the request returned FALSE.
        return ok ? 1 : 2;
    });
    EXPECT_EQ(result.wait, device::ProcessWait::Exited);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(dev().resetCount(), 0u);
}

} // namespace
