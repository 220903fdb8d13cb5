#include "tests/support/DeviceTest.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <thread>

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

void DeviceTest::TearDown() { device::Device::powerOff(); }

void DeviceTest::reboot() {
    auto config = dev().config();
    device::Device::powerOff();
    device::Device::boot(config);
}

void DeviceTest::runInProcess(const std::function<void()>& fn, const std::u16string&) {
    // Until the kernel runs device processes, test code runs on a plain thread.
    std::thread thread(fn);
    thread.join();
}

} // namespace testing_support
