#include "tests/device/paint/PaintFixture.h"

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "device/core/Text.h"
#include "device/display/Display.h"
#include "device/files/FileSystem.h"
#include "device/memory/Memory.h"
#include "device/window/WindowSystem.h"
#include "tests/support/Wait.h"

namespace paint_test {

namespace {

constexpr std::chrono::seconds kTimeout{10};

// A file that cannot be opened gives an empty vector, which startProbe then reports as a failure.
std::vector<std::uint8_t> readHostFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

HWND PaintFixture::startProbe(const char* module) {
    std::string file = std::string(module) + ".exe";
    auto image = readHostFile(std::filesystem::path(POCKET_TEST_MODULES) / file);
    EXPECT_FALSE(image.empty());
    std::u16string path = u"\\Windows\\" + device::toUtf16(file);
    EXPECT_EQ(dev().files().writeFile(path, image), 0u);
    EXPECT_EQ(dev().kernel().startProcess(path, u"", m_probe), 0u);
    return testing_support::waitForegroundText(dev().windows(), u"Probe", kTimeout);
}

void PaintFixture::stopProbe() {
    if (!m_probe)
        return;
    dev().kernel().stopProcess(m_probe);
    std::int32_t code = 0;
    dev().kernel().waitProcess(m_probe, kTimeout, code);
    // Clearing the id makes a second stopProbe do nothing.
    m_probe = 0;
}

RECT PaintFixture::rectOf(HWND window) {
    return automation().snapshot(window).rect;
}

RECT PaintFixture::clientOf(HWND window) {
    auto& ws = dev().windows();
    // The *Locked accessors expect the window system lock to be held; a window that no longer
    // exists gives an empty rectangle.
    std::lock_guard lock(ws.lock());
    device::Window* w = ws.windowLocked(window);
    return w ? ws.clientScreenRectLocked(*w) : RECT{};
}

std::vector<std::uint16_t> PaintFixture::panel() {
    dev().windows().waitIdle(kTimeout);
    std::vector<std::uint16_t> out;
    dev().display().composePanel(out);
    return out;
}

void PaintFixture::poke(int x, int y, std::uint16_t value) {
    const auto& g = dev().display().geometry();
    // Row y starts y * pitch bytes into the frame buffer, and x then counts 16-bit pixels along
    // that row.
    auto* p =
        reinterpret_cast<std::uint16_t*>(dev().memory().base() + device::Display::kFrameBuffer +
                                         static_cast<std::size_t>(y) * g.pitch) +
        x;
    *p = value;
}

} // namespace paint_test
