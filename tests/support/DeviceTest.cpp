#include "tests/support/DeviceTest.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "device/kernel/ThreadStop.h"
#include "device/registry/Registry.h"
#include "device/window/WindowSystem.h"
#include "platform/registry.h"
#include "platform/window.h"

#if defined(__SANITIZE_ADDRESS__)
// LeakSanitizer's tracking of dynamic TLS guesses the bounds of a dlopened module's TLS block
// from glibc's allocation header, which the address sanitizer's allocator does not write: the
// guess is garbage, and the leak check at exit crashes or not depending on the heap's layout.
// Device modules are dlopened and dlclosed all the time, and their TLS roots nothing the leak
// check needs.
extern "C" const char* __asan_default_options() {
    return "intercept_tls_get_addr=0";
}
#endif

namespace testing_support {

TempDir::TempDir() {
    auto base = std::filesystem::temp_directory_path() / "pocket-test-XXXXXX";
    std::string pattern = base.string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary directory");
    m_path = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

void DeviceTest::SetUp() {
    device::DeviceConfig config;
    config.folder = m_dir.path() / "device";
    config.rom = POCKET_TEST_ROM;
    config.options = deviceOptions();
    device::Device::boot(config);
}

void DeviceTest::TearDown() {
    device::Device::powerOff();
}

void DeviceTest::reboot() {
    auto config = dev().config();
    device::Device::powerOff();
    device::Device::boot(config);
}

void DeviceTest::setLogicalDpi(std::uint32_t dpi) {
    auto& registry = dev().registry();
    HKEY key;
    DWORD disposition;
    ASSERT_EQ(
        registry.createKey(HKEY_LOCAL_MACHINE, u"Drivers\\Display\\GPE", u"", key, disposition),
        ERROR_SUCCESS);
    DWORD value = dpi;
    registry.setValue(key, u"LogicalPixelsX", REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                      sizeof value);
    registry.closeKey(key);
    reboot();
    ASSERT_EQ(dev().windows().logicalDpi(), static_cast<int>(dpi));
}

int taskbarBottom() {
    HWND taskbar = FindWindowW(u"HHTaskbar", nullptr);
    RECT rect{};
    return taskbar && GetWindowRect(taskbar, &rect) ? rect.bottom : 0;
}

void DeviceTest::runInProcess(const std::function<void()>& fn, const std::u16string& programPath) {
    runProcess(
        [&] {
            fn();
            return 0;
        },
        programPath);
}

DeviceTest::ProcessResult DeviceTest::runProcess(const std::function<int()>& body,
                                                 const std::u16string& programPath,
                                                 const std::u16string& commandLine) {
    // Written on the device thread, read here after the process has ended.
    std::string escaped;
    auto guarded = [&]() -> int {
        try {
            return body();
        } catch (const device::ThreadStop&) {
            throw;
        } catch (const std::exception& e) {
            escaped = e.what();
        } catch (...) {
            escaped = "an exception of unknown type";
        }
        return -1;
    };
    ProcessResult result;
    std::uint32_t pid = 0;
    std::uint32_t error = dev().kernel().startProcess(programPath, commandLine, guarded, pid);
    if (error) {
        ADD_FAILURE() << "the device process did not start: error " << error;
        return result;
    }
    result.wait = dev().kernel().waitProcess(pid, std::chrono::milliseconds(0), result.exitCode);
    if (!escaped.empty())
        ADD_FAILURE() << "exception escaped the device process: " << escaped;
    return result;
}

} // namespace testing_support
