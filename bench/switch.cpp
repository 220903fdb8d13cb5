// Times a mode switch inside a booted device: with the default profile and empty lists, and
// with one listed branch of 10,000 values in 1,000 keys and 100 listed files of 64 KiB.
// A switch is the mode test plus the mode application with its swap (the soft reset that
// follows is left out).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "device/kernel/Kernel.h"
#include "device/system/Device.h"
#include "platform/win32.h"
#include "switcher/app/Switch.h"
#include "tests/support/DeviceTest.h"

namespace {

using Clock = std::chrono::steady_clock;

// Times one switch in milliseconds. It reads the current mode and applies the other, so successive
// calls alternate between the two modes. The clock brackets both the mode test and the ApplyMode
// call.
double Switch() {
    auto start = Clock::now();
    ApplyMode(IsSeMode() ? Mode::YQ : Mode::SE, true);
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Takes the samples by value, so sorting leaves the caller's order alone. For an even count it
// picks the upper middle value: index 25 of 50, or index 1 of 2.
double Median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Prints one row: the label left-justified in 58 columns, then median, min and max in
// milliseconds, then the number of samples.
void Report(const char* what, const std::vector<double>& times) {
    std::printf("%-58s median %8.2f ms  min %8.2f ms  max %8.2f ms  (%zu switches)\n", what,
                Median(times), *std::min_element(times.begin(), times.end()),
                *std::max_element(times.begin(), times.end()), times.size());
}

// Stores a REG_SZ value whose byte count includes the terminating null, so a 3-character text
// stores 8 bytes.
void SetString(HKEY key, const std::u16string& name, const std::u16string& text) {
    RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   DWORD((text.size() + 1) * sizeof(WCHAR)));
}

// Creates keys path\KeyA00 to path\KeyJ99 under HKEY_CURRENT_USER. The letter is k / 100, followed
// by two digits, so k = 357 gives KeyD57. Value names use one digit each (Value0 to Value9), which
// covers the ten values per key that Bench asks for.
void MakeBranch(const std::u16string& path, int keys, int valuesPerKey) {
    for (int k = 0; k < keys; ++k) {
        HKEY key{};
        const std::u16string keyPath = path + u"\\Key" + std::u16string(1, u'A' + k / 100) +
                                       std::u16string(1, u'0' + k / 10 % 10) +
                                       std::u16string(1, u'0' + k % 10);
        RegCreateKeyExW(HKEY_CURRENT_USER, keyPath.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        &key, nullptr);
        for (int v = 0; v < valuesPerKey; ++v) {
            const std::u16string name = u"Value" + std::u16string(1, u'0' + v);
            if (v % 2) {
                // Odd-numbered values are DWORDs holding k * valuesPerKey + v, which is unique
                // across the branch: key 357, value 3 holds 3573.
                DWORD number = DWORD(k * valuesPerKey + v);
                RegSetValueExW(key, name.c_str(), 0, REG_DWORD,
                               reinterpret_cast<const BYTE*>(&number), 4);
            } else {
                // Even-numbered values are strings, so each key holds five strings and five
                // DWORDs.
                SetString(key, name, u"a setting that only suits one of the two modes");
            }
        }
        RegCloseKey(key);
    }
}

// Writes count files of size bytes of 'x' into \Bench and returns their paths joined by
// semicolons, such as \Bench\file00.dat;\Bench\file01.dat. Two digits cover the 100 files Bench
// makes.
std::u16string MakeFiles(int count, std::size_t size) {
    CreateDirectoryW(u"\\Bench", nullptr);
    std::vector<char> content(size, 'x');
    std::u16string list;
    for (int i = 0; i < count; ++i) {
        const std::u16string path = u"\\Bench\\file" + std::u16string(1, u'0' + i / 10) +
                                    std::u16string(1, u'0' + i % 10) + u".dat";
        HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD written = 0;
        WriteFile(file, content.data(), DWORD(content.size()), &written, nullptr);
        CloseHandle(file);
        // The separator goes before every path except the first, so the list neither starts nor
        // ends with a semicolon.
        list += (i ? u";" : u"") + path;
    }
    return list;
}

// Runs inside the device process. It first times switches with nothing listed, then builds the
// branch and files, records them as BranchesArray and FilesArray under HKEY_LOCAL_MACHINE, and
// times again.
void Bench() {
    InitProfileStore();
    std::vector<double> times;
    Switch(); // warm-up
    for (int i = 0; i < 50; ++i)
        times.push_back(Switch());
    Report("default profile, no lists (goal < 20 ms)", times);

    MakeBranch(u"\\Software\\BenchBranch", 1000, 10);
    const std::u16string files = MakeFiles(100, 64 * 1024);
    HKEY key{};
    RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"\\Software\\Yq\\VGA\\Registry", 0, nullptr, 0,
                    KEY_ALL_ACCESS, nullptr, &key, nullptr);
    // The branch is named with the HKCU prefix because MakeBranch created it under
    // HKEY_CURRENT_USER.
    SetString(key, u"BranchesArray", u"HKCU\\Software\\BenchBranch");
    RegCloseKey(key);
    RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"\\Software\\Yq\\VGA\\Files", 0, nullptr, 0,
                    KEY_ALL_ACCESS, nullptr, &key, nullptr);
    SetString(key, u"FilesArray", files);
    RegCloseKey(key);

    times.clear();
    times.push_back(Switch()); // the first switch into each mode has no backups yet
    times.push_back(Switch());
    Report("first two switches, 10,000 values + 100 x 64 KiB files", times);
    times.clear();
    // Six more switches, three into each mode, now that both modes have had their first switch.
    for (int i = 0; i < 6; ++i)
        times.push_back(Switch());
    Report("branch of 10,000 values + 100 x 64 KiB files (goal < 2 s)", times);
}

} // namespace

// Boots a device in a temporary folder, runs Bench as a device process, waits for it and powers
// the device off. The TempDir is destroyed only at the end of main, after the power-off.
int main() {
    testing_support::TempDir dir;
    device::DeviceConfig config;
    config.folder = dir.path() / "device";
    config.rom = POCKET_TEST_ROM;
    device::Device& device = device::Device::boot(config);
    std::uint32_t pid = 0;
    auto& kernel = device.kernel();
    // A true return from startProcess is treated as failure to start. The process body is the
    // lambda, which gives 0 as its exit code.
    if (kernel.startProcess(
            u"\\Windows\\bench.exe", u"",
            [] {
                Bench();
                return 0;
            },
            pid)) {
        std::fprintf(stderr, "the device process did not start\n");
        return 1;
    }
    std::int32_t exitCode = 0;
    // The exit code is read but not checked; main returns 0 once the wait returns.
    kernel.waitProcess(pid, std::chrono::milliseconds(0), exitCode);
    device::Device::powerOff();
    return 0;
}
