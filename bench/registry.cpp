// Registry figures: reads and durable writes per second through the Win32 calls, and the boot
// time of a device whose registry holds 100,000 values.

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "device/registry/Registry.h"
#include "device/system/Device.h"
#include "platform/registry.h"
#include "tests/support/DeviceTest.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// The same configuration serves the first boot and the reboot at the end, so the second boot finds
// the folder, and with it the registry, that the first one filled.
device::DeviceConfig configIn(const testing_support::TempDir& dir) {
    device::DeviceConfig config;
    config.folder = dir.path() / "device";
    config.rom = POCKET_TEST_ROM;
    return config;
}

// Any failure ends the whole program, because every figure after it needs the key.
HKEY createKey(HKEY root, const char16_t* path) {
    HKEY key;
    DWORD disposition;
    if (RegCreateKeyExW(root, path, 0, nullptr, 0, 0, nullptr, &key, &disposition) != 0) {
        std::fprintf(stderr, "cannot create key\n");
        std::exit(1);
    }
    return key;
}

// Reads per second of one DWORD among 100 values of a key, by `threads` threads at once.
double readRate(HKEY key, int threads) {
    const auto duration = std::chrono::milliseconds(1000);
    // One count per thread; each thread writes only its own slot, and the slots are read only
    // after every join.
    std::vector<long> counts(std::size_t(threads), 0);
    std::vector<std::thread> workers;
    // All threads share this start, so they stop at one deadline even though they begin at
    // different times.
    auto start = Clock::now();
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            long n = 0;
            DWORD value, size, type;
            while (Clock::now() - start < duration) {
                // The deadline is checked once per 1,000 reads, keeping the clock's cost out of
                // the loop; the last batch can run past the second.
                for (int i = 0; i < 1000; ++i) {
                    // The size is put back to 4 before each call because the call writes the
                    // data's size into it.
                    size = 4;
                    // "Value42" is one of the 100 values that main writes before this runs.
                    if (RegQueryValueExW(key, u"Value42", nullptr, &type,
                                         reinterpret_cast<BYTE*>(&value), &size) != 0)
                        std::abort();
                }
                n += 1000;
            }
            counts[std::size_t(t)] = n;
        });
    }
    for (auto& w : workers)
        w.join();
    // Measured after the joins, so the time covers the reads done after the deadline too.
    double elapsed = seconds(Clock::now() - start);
    long total = 0;
    for (long n : counts)
        total += n;
    return double(total) / elapsed;
}

double writeRate(HKEY key) {
    const auto duration = std::chrono::milliseconds(2000);
    long n = 0;
    auto start = Clock::now();
    while (Clock::now() - start < duration) {
        for (int i = 0; i < 100; ++i, ++n) {
            // Each write stores a new number, n, so no two writes in a row set the same data.
            DWORD value = DWORD(n);
            if (RegSetValueExW(key, u"Counter", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                               4) != 0)
                std::abort();
        }
    }
    return double(n) / seconds(Clock::now() - start);
}

} // namespace

int main() {
    testing_support::TempDir dir;
    auto config = configIn(dir);
    device::Device& device = device::Device::boot(config);

    HKEY key = createKey(HKEY_LOCAL_MACHINE, u"Software\\Bench\\Reads");
    for (DWORD i = 0; i < 100; ++i) {
        // Two digits from i: i = 7 gives "Value07", i = 42 gives "Value42".
        std::u16string name = u"Value" + std::u16string(1, char16_t(u'0' + i / 10)) +
                              std::u16string(1, char16_t(u'0' + i % 10));
        RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&i), 4);
    }
    std::printf("registry reads (RegQueryValueExW, 1 thread):   %12.0f /s  (goal >= 2000000)\n",
                readRate(key, 1));
    std::printf("registry reads (RegQueryValueExW, 2 threads):  %12.0f /s\n", readRate(key, 2));
    RegCloseKey(key);

    key = createKey(HKEY_LOCAL_MACHINE, u"Software\\Bench\\Writes");
    std::printf("durable writes (RegSetValueExW):               %12.0f /s  (goal >= 25000)\n",
                writeRate(key));
    RegCloseKey(key);

    // 100,000 values: 1,000 keys of 100 values each.
    std::string text = "REGEDIT4\n";
    char line[96];
    for (int k = 0; k < 1000; ++k) {
        std::snprintf(line, sizeof line, "[HKEY_LOCAL_MACHINE\\Software\\Big\\Key%04d]\n", k);
        text += line;
        for (int v = 0; v < 100; ++v) {
            // For k = 3, v = 7 the line is "Value007"=dword:00000133, since 307 is 0x133; each of
            // the 100,000 values is different.
            std::snprintf(line, sizeof line, "\"Value%03d\"=dword:%08x\n", v, k * 100 + v);
            text += line;
        }
    }
    auto start = Clock::now();
    if (auto error = device.registry().importText(text)) {
        std::fprintf(stderr, "import failed: %s\n", error->message.c_str());
        return 1;
    }
    std::printf("import of 100,000 values:                      %12.1f ms\n",
                seconds(Clock::now() - start) * 1000);
    // The device goes off before the registry file is opened on its own below.
    device::Device::powerOff();

    start = Clock::now();
    auto registry = device::Registry::open(config.folder / "registry.db", config.rom / "none");
    std::printf("Registry::open with 100,000 values:            %12.1f ms\n",
                seconds(Clock::now() - start) * 1000);
    // The opened registry is released before the device boots on the same folder.
    registry.reset();
    start = Clock::now();
    // The same configuration boots on the registry of 100,000 values written above.
    device::Device::boot(config);
    std::printf("Device::boot with 100,000 values:              %12.1f ms  (goal < 300)\n",
                seconds(Clock::now() - start) * 1000);
    device::Device::powerOff();
    return 0;
}
