#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "device/memory/Memory.h"
#include "device/system/Device.h"
#include "fuzz/FuzzTargets.h"
#include "platform/memory.h"
#include "shim/ShimState.h"

namespace pocket_fuzz {

namespace {

using device::Memory;
using device::Protection;

// The image lies in the addresses below the allocator's, above the display's 32 MB, where
// nothing else is ever committed.
constexpr DEVADDR kImage = 0x08000000;
constexpr DWORD kPages = 4;
constexpr DWORD kPage = Memory::kPageSize;
constexpr DWORD kImageBytes = kPages * kPage;
// What the input's slot words hold: the address the scan takes for the real SHFullScreen.
constexpr FARPROC kRealFullScreen = 0x7E00FFF0;

std::filesystem::path g_folder;

void powerOffAtExit() {
    device::Device::powerOff();
    std::error_code ec;
    std::filesystem::remove_all(g_folder, ec);
}

// One bare device for the whole run (no shell: nothing else touches its memory). The scans
// only probe and read memory, which any host thread may do.
Memory& memory() {
    static Memory* booted = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "pocket-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        g_folder = pattern;
        device::DeviceConfig config;
        config.folder = g_folder / "device";
        config.rom = POCKET_FUZZ_ROM;
        config.options.shell = false;
        device::Device& device = device::Device::boot(config);
        std::atexit(powerOffAtExit);
        return &device.memory();
    }();
    return *booted;
}

DWORD readWord(DEVADDR address) {
    DWORD v;
    std::memcpy(&v, DevicePtr<BYTE>(address), sizeof v);
    return v;
}

bool readable(DEVADDR address, DWORD bytes) {
    return !IsBadReadPtr(DevicePtr<BYTE>(address), bytes);
}

// The image's words from the input, 4 bytes each; the top 3 bits of a word say what it is, so
// that the fuzzer reaches pointers, records and decoys without guessing addresses.
void fillWords(std::vector<DWORD>& words, const std::uint8_t* data, std::size_t size) {
    std::size_t at = 0;
    for (std::size_t i = 0; i + 4 <= size && at < words.size(); i += 4) {
        DWORD w;
        std::memcpy(&w, data + i, 4);
        const DWORD low = w & 0x1FFFFFFF;
        const DWORD offset = (w & 0xFFFF) % kImageBytes;
        switch (w >> 29) {
        case 0: // a plain value (480, 240, 320 among them)
            words[at++] = low;
            break;
        case 1: // an aligned pointer into the image
            words[at++] = kImage + (offset & ~3u);
            break;
        case 2: // an unaligned one
            words[at++] = kImage + ((offset & ~3u) | (1 + (w >> 16) % 3));
            break;
        case 3: // a kernel address over an image word
            words[at++] = 0x80000000 | (kImage + (offset & ~3u));
            break;
        case 4: // the SHFullScreen slot
            words[at++] = kRealFullScreen;
            break;
        case 5: // a whole record here
        case 6: // a decoy: one of its sizes wrong, or the record 1 to 3 bytes past the word
        {
            DWORD record[5] = {low, kImage + (offset & ~3u), 480, 240, 320};
            const DWORD mode = (w >> 16) % 4;
            DWORD shift = 0;
            if (w >> 29 == 6 && mode < 3)
                record[2 + mode] ^= 1 + ((w >> 18) & 0xFF);
            else if (w >> 29 == 6)
                shift = 1 + (w >> 18) % 3;
            const std::size_t span = shift ? 6 : 5;
            if (at + span <= words.size())
                std::memcpy(reinterpret_cast<BYTE*>(&words[at]) + shift, record, sizeof record);
            at += span;
            break;
        }
        default: // anything
            words[at++] = w;
        }
    }
}

} // namespace

int gxScan(const std::uint8_t* data, std::size_t size) {
    Memory& mem = memory();
    // Header: the pages' protections (2 bits each: none, read, read-write, read-write) and the
    // scan's entry offset into the image.
    if (size < 4)
        return 0;
    const std::uint8_t protections = data[0];
    const DWORD entry =
        kImage + (DWORD(data[1]) | DWORD(data[2]) << 8 | DWORD(data[3]) << 16) % kImageBytes;
    std::vector<DWORD> words(kImageBytes / 4, 0);
    fillWords(words, data + 4, size - 4);

    bool committed[kPages] = {};
    for (DWORD p = 0; p < kPages; ++p) {
        const DWORD kind = (protections >> (2 * p)) & 3;
        if (kind == 0)
            continue;
        const DEVADDR page = kImage + p * kPage;
        if (!mem.commit(page, kPage, Protection::ReadWrite))
            __builtin_trap();
        committed[p] = true;
        std::memcpy(DevicePtr<BYTE>(page), &words[p * kPage / 4], kPage);
        if (kind == 1 && !mem.protect(page, Protection::Read))
            __builtin_trap();
    }
    auto snapshot = [&] {
        std::vector<BYTE> bytes(kImageBytes);
        for (DWORD p = 0; p < kPages; ++p)
            if (committed[p])
                std::memcpy(&bytes[p * kPage], DevicePtr<BYTE>(kImage + p * kPage), kPage);
        return bytes;
    };
    const std::vector<BYTE> before = snapshot();

    const DEVADDR record = LCDFindDisplayRecord(entry);
    // The scan writes nothing.
    if (snapshot() != before)
        __builtin_trap();
    if (record) {
        if (record % 4 != 0 || record >= 0x80000000 || !readable(record, 20) ||
            IsBadWritePtr(DevicePtr<BYTE>(record), 20))
            __builtin_trap();
        if (readWord(record + 8) != 480 || readWord(record + 12) != 240 ||
            readWord(record + 16) != 320)
            __builtin_trap();
        bool literal = false;
        for (DWORD i = 0; i < 1024 && !literal; ++i) {
            const std::uint64_t at = std::uint64_t(entry) + 4 * i;
            literal = at + 4 <= Memory::kSpaceSize && readable(DEVADDR(at), 4) &&
                      readWord(DEVADDR(at)) == record;
        }
        if (!literal)
            __builtin_trap();

        g_shim.pfnSHFullScreen = kRealFullScreen;
        g_shim.hookedSlot = 0;
        LCDHookSlot(record);
        const DEVADDR slot = g_shim.hookedSlot;
        std::vector<BYTE> expected = before;
        if (slot) {
            // A writable word of the window that held the real function, now the hook; the
            // only word changed.
            const DEVADDR start = record & ~DEVADDR(0x3FF);
            if (slot < start || slot >= start + 4096 || slot % 4 != 0 ||
                IsBadWritePtr(DevicePtr<BYTE>(slot), 4) ||
                readWord(slot) != CodeAddressOf(&LCDFullScreenHook))
                __builtin_trap();
            if (slot < kImage || slot >= kImage + kImageBytes ||
                std::memcmp(&before[slot - kImage], &kRealFullScreen, 4) != 0)
                __builtin_trap();
            const DWORD hook = CodeAddressOf(&LCDFullScreenHook);
            std::memcpy(&expected[slot - kImage], &hook, 4);
        }
        if (snapshot() != expected)
            __builtin_trap();
        g_shim.hookedSlot = 0;
    }

    for (DWORD p = 0; p < kPages; ++p)
        if (committed[p] && !mem.release(kImage + p * kPage))
            __builtin_trap();
    // Nothing of the image stays: the next input starts from empty addresses.
    for (DWORD p = 0; p < kPages; ++p)
        if (readable(kImage + p * kPage, 1))
            __builtin_trap();
    return 0;
}

} // namespace pocket_fuzz
