#pragma once

// The fixture of every test that needs a booted device: a fresh device folder in a temporary
// directory, the build's ROM image, and a way to run test code inside a device process.

#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "device/kernel/ApiEntry.h"
#include "device/kernel/Kernel.h"
#include "device/system/Device.h"

namespace testing_support {

// A temporary host directory, removed with everything in it on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Options for the device that SetUp boots; override to change them.
    virtual device::DeviceOptions deviceOptions() const { return {}; }

    device::Device& dev() { return *device::bootedParts()->device; }
    const std::filesystem::path& folder() const { return m_dir.path(); }

    // Runs fn on the primary thread of a new device process (program path programPath) and
    // waits for the process to end. Failed gtest assertions inside fn are reported as usual; an
    // exception escaping fn fails the test. A soft reset that stops the process ends the wait
    // once the device is up again.
    void runInProcess(const std::function<void()>& fn,
                      const std::u16string& programPath = u"\\Windows\\devicetest.exe");

    struct ProcessResult {
        device::ProcessWait wait = device::ProcessWait::Exited;
        std::int32_t exitCode = 0;
    };
    // As runInProcess, with body's result as the process's exit code (its WinMain's).
    ProcessResult runProcess(const std::function<int()>& body,
                             const std::u16string& programPath = u"\\Windows\\devicetest.exe",
                             const std::u16string& commandLine = u"");

    // Powers the device off and boots it again from the same folder.
    void reboot();
    // Writes the logical DPI and boots the device again so that the window system reads it.
    void setLogicalDpi(std::uint32_t dpi);

private:
    TempDir m_dir;
};

// Inside a device process: the bottom of the shell's taskbar in the program's coordinates
// (0 without a shell), where a window must begin for taps to reach all of it.
int taskbarBottom();

// A device that boots without its shell (no taskbar, no Today screen): for tests of the frame
// buffer, the painter or the window system alone, which count, tap or look at every window.
class BareDeviceTest : public DeviceTest {
protected:
    device::DeviceOptions deviceOptions() const override {
        device::DeviceOptions options;
        options.shell = false;
        return options;
    }
};

// A device whose soft reset fails (KernelIoControl returns FALSE).
class ResetFailsDeviceTest : public DeviceTest {
protected:
    device::DeviceOptions deviceOptions() const override {
        device::DeviceOptions options;
        options.resetFails = true;
        return options;
    }
};

} // namespace testing_support
