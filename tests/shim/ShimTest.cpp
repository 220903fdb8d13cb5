/*
 * Helpers for the shim tests that treat the LCD controller's registers and the frame buffer as
 * device memory. Registers are read and written one word at a time through atomic_ref. Expected
 * register sets are built from the pitch plus the bits to keep outside each field. Pixel addresses
 * place the VGA frame at the device pitch and a 240 x 320 back buffer of 480-byte lines starting
 * 240 VGA lines into the frame, so the two share memory. startWithoutGapi must run in the device
 * process before any LCD routine, and startWatcher comes after it.
 */
#include "tests/shim/ShimTest.h"

namespace shim_test {

DWORD reg(DWORD offset) {
    // Each access is one atomic load or store of the whole register word.
    return std::atomic_ref<DWORD>(*DevicePtr<DWORD>(kBase + offset)).load();
}
void setReg(DWORD offset, DWORD value) {
    std::atomic_ref<DWORD>(*DevicePtr<DWORD>(kBase + offset)).store(value);
}

Registers registers() {
    return {reg(kLcdSizeRegister), reg(kLcdControlRegister), reg(kLcdStartRegister),
            reg(kLcdPitchRegister)};
}
void setRegisters(const Registers& r) {
    setReg(kLcdSizeRegister, r.size);
    setReg(kLcdControlRegister, r.control);
    setReg(kLcdStartRegister, r.start);
    setReg(kLcdPitchRegister, r.pitch);
}

Registers vgaRegisters(DWORD pitch, const Registers& p) {
    // Keeps size bits 22 and up, clears control bits 31 and 29, and keeps start bits 23 and up.
    // The pitch field is taken from the pitch alone: 960 gives (60 - 1) << 22.
    return {(p.size & 0xFFC00000) | 0x0EFA7F, p.control & 0x5FFFFFFF,
            (p.start & 0xFF800000) | ((kFrame - kBase) >> 4), (pitch / 16 - 1) << 22};
}
Registers qvgaRegisters(DWORD pitch, const Registers& p) {
    // Sets control bits 31 and 29 and points start at the back buffer. The pitch value 0x07400000
    // is (480 / 16 - 1) << 22, matching the back buffer's 480-byte lines.
    return {(p.size & 0xFFC00000) | 0x07793F, p.control | 0xA0000000,
            (p.start & 0xFF800000) | ((kFrame + 240 * pitch - kBase) >> 4), 0x07400000};
}
bool lcdIsQvga(DWORD pitch) {
    // The preserved bits default to zero, so any bit set outside the fields makes both checks
    // false.
    return registers() == qvgaRegisters(pitch);
}
bool lcdIsVga(DWORD pitch) {
    return registers() == vgaRegisters(pitch);
}

std::uint16_t pattern(std::uint32_t x, std::uint32_t y, std::uint32_t seed) {
    // The seed enters through the line term, so a new seed changes every pixel of the picture.
    std::uint32_t v = x * 0x9E3779B1u ^ (y + 0x51ED27u * (seed + 1)) * 0x85EBCA77u;
    v ^= v >> 15;
    return std::uint16_t(v ^ (v >> 16));
}
DEVADDR vgaPixel(DWORD pitch, std::uint32_t x, std::uint32_t y) {
    // Pixels are 2 bytes and lines are pitch bytes: (3, 2) at pitch 1024 is kFrame + 2054.
    return kFrame + y * pitch + x * 2;
}
DEVADDR backPixel(DWORD pitch, std::uint32_t i, std::uint32_t k) {
    // Back-buffer lines are 480 bytes whatever the pitch: (i 1, k 2) at pitch 1024 is kFrame +
    // 245760 + 962.
    return kFrame + 240 * pitch + k * 480 + i * 2;
}
void fillVga(DWORD pitch, std::uint32_t seed) {
    for (std::uint32_t y = 0; y < 640; ++y)
        for (std::uint32_t x = 0; x < 480; ++x)
            *DevicePtr<std::uint16_t>(vgaPixel(pitch, x, y)) = pattern(x, y, seed);
}
void fillBack(DWORD pitch, std::uint32_t seed) {
    for (std::uint32_t k = 0; k < 320; ++k)
        for (std::uint32_t i = 0; i < 240; ++i)
            *DevicePtr<std::uint16_t>(backPixel(pitch, i, k)) = pattern(i, k, seed);
}
std::vector<std::uint16_t> vgaImage(DWORD pitch) {
    // Row-major, so pixel (x, y) sits at index y * 480 + x; backImage likewise uses k * 240 + i.
    std::vector<std::uint16_t> out;
    for (std::uint32_t y = 0; y < 640; ++y)
        for (std::uint32_t x = 0; x < 480; ++x)
            out.push_back(*DevicePtr<std::uint16_t>(vgaPixel(pitch, x, y)));
    return out;
}
std::vector<std::uint16_t> backImage(DWORD pitch) {
    std::vector<std::uint16_t> out;
    for (std::uint32_t k = 0; k < 320; ++k)
        for (std::uint32_t i = 0; i < 240; ++i)
            out.push_back(*DevicePtr<std::uint16_t>(backPixel(pitch, i, k)));
    return out;
}

void startWithoutGapi() {
    // Resets every field to its default before filling in what start-up would set.
    g_shim = ShimState{};
    LCDStore(g_shim.screenWidth, LONG(GetSystemMetrics(SM_CXSCREEN)));
    LCDStore(g_shim.screenHeight, LONG(GetSystemMetrics(SM_CYSCREEN)));
    g_shim.processId = GetCurrentProcessId();
    g_shim.taskbarWnd = FindWindowW(u"HHTaskbar", nullptr);
    ASSERT_TRUE(LCDReadFrameBuffer());
    g_shim.aygshellModule = LoadLibraryW(u"aygshell.dll");
    ASSERT_TRUE(g_shim.aygshellModule);
    g_shim.pfnSHFullScreen = GetProcAddressW(g_shim.aygshellModule, u"SHFullScreen");
    g_shim.pfnSHFindMenuBar = GetProcAddressW(g_shim.aygshellModule, u"SHFindMenuBar");
}

void startWatcher() {
    ASSERT_TRUE(LCDStartWatcher());
    ASSERT_TRUE(g_shim.watchThread);
}

HWND makeWindow(DWORD style, DWORD exStyle, RECT r, HWND parent) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"ShimTestWindow";
    RegisterClassW(&wc); // fails harmlessly once the class exists
    return CreateWindowExW(exStyle, u"ShimTestWindow", u"", style, r.left, r.top, r.right - r.left,
                           r.bottom - r.top, parent, HMENU{}, HINSTANCE{}, nullptr);
}

HWND makeGameWindow() {
    HWND game = makeWindow(WS_POPUP | WS_VISIBLE, 0,
                           {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)});
    SetForegroundWindow(game);
    return game;
}

bool waitFor(const std::function<bool()>& cond, int timeoutMs) {
    // Checks before each sleep and once more at the limit: with 3000 ms that is 301 checks over
    // about 3 s.
    for (int waited = 0;; waited += 10) {
        if (cond())
            return true;
        if (waited >= timeoutMs)
            return false;
        Sleep(10);
    }
}

} // namespace shim_test
