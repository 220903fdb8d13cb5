/*
 * Scans a compiled resource file record by record to pull out one resource's bytes. Each record
 * starts with its data size and header size. Type and name fields follow, each either 0xFFFF plus
 * a 16-bit ordinal or a zero-terminated UTF-16 string. The data begins headerSize bytes after the
 * record start, and the next record begins at the 4-byte boundary after the data.
 */
#include "tests/device/window/ResFile.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace window_test {

namespace {

std::uint32_t dword(const std::vector<std::uint8_t>& b, std::size_t at) {
    std::uint32_t v = 0;
    // A read past the end yields 0 instead of touching memory beyond the buffer.
    if (at + 4 <= b.size())
        std::memcpy(&v, b.data() + at, 4);
    return v;
}

std::uint16_t word(const std::vector<std::uint8_t>& b, std::size_t at) {
    std::uint16_t v = 0;
    if (at + 2 <= b.size())
        std::memcpy(&v, b.data() + at, 2);
    return v;
}

// A type or name field: the ordinal, or -1 for a string.
int ordinalAt(const std::vector<std::uint8_t>& b, std::size_t& at) {
    if (word(b, at) == 0xFFFF) {
        int v = word(b, at + 2);
        at += 4;
        return v;
    }
    // Stops at the terminating zero or at the buffer end, then skips the terminator.
    while (at + 2 <= b.size() && word(b, at) != 0)
        at += 2;
    at += 2;
    return -1;
}

} // namespace

std::vector<std::uint8_t> readResource(const std::filesystem::path& resFile, int type, int name) {
    std::ifstream in(resFile, std::ios::binary);
    std::vector<std::uint8_t> b((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
    std::size_t at = 0;
    while (at + 8 <= b.size()) {
        std::uint32_t dataSize = dword(b, at);
        std::uint32_t headerSize = dword(b, at + 4);
        std::size_t field = at + 8;
        int t = ordinalAt(b, field);
        int n = ordinalAt(b, field);
        std::size_t data = at + headerSize;
        // A match whose data would run past the end of the file is skipped.
        if (t == type && n == name && data + dataSize <= b.size())
            return {b.begin() + data, b.begin() + data + dataSize};
        // Rounds up to 4: data at 32 with 13 bytes ends at 45, so the next record starts at 48.
        at = (data + dataSize + 3) / 4 * 4;
    }
    return {};
}

std::vector<std::uint8_t> probeDialogTemplate() {
    // 5 is the Win32 dialog resource type.
    return readResource(std::filesystem::path(POCKET_TEST_MODULES) / "dialogprobe.res", 5, 100);
}

std::vector<std::uint8_t> probePageTemplate() {
    return readResource(std::filesystem::path(POCKET_TEST_MODULES) / "dialogprobe.res", 5, 101);
}

} // namespace window_test
