#include "tools/pocket/Viewer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <system_error>

#include "device/core/Text.h"
#include "device/display/Display.h"
#include "device/display/PanelPng.h"
#include "device/display/PowerManager.h"
#include "device/system/Device.h"
#include "device/window/Automation.h"
#include "device/window/WindowSystem.h"
#include "platform/window.h"
#include "tools/pocket/Session.h"

namespace pocket {

namespace {

constexpr int kPanelWidth = int(device::Display::kPanelWidth);
constexpr int kPanelHeight = int(device::Display::kPanelHeight);
// Frames are shown at this pace, and sooner after input: the device answers it on its own
// threads, so the next frame waits a moment for that.
constexpr auto kFrameInterval = std::chrono::milliseconds(33);
constexpr auto kAfterInput = std::chrono::milliseconds(8);

// The device's key for a key that types no text (or types it only with Ctrl or Alt held),
// with the character its WM_CHAR carries; 0 when the device has no such key.
struct DeviceKey {
    WPARAM vk = 0;
    char16_t character = 0;
};

DeviceKey deviceKeyFor(SDL_Keycode sym) {
    switch (sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return {VK_RETURN, u'\r'};
    case SDLK_ESCAPE:
        return {VK_ESCAPE, 0x1B};
    case SDLK_TAB:
        return {VK_TAB, u'\t'};
    case SDLK_BACKSPACE:
        return {VK_BACK, 0x08};
    case SDLK_SPACE:
        return {VK_SPACE, u' '};
    case SDLK_LEFT:
        return {VK_LEFT, 0};
    case SDLK_RIGHT:
        return {VK_RIGHT, 0};
    case SDLK_UP:
        return {VK_UP, 0};
    case SDLK_DOWN:
        return {VK_DOWN, 0};
    case SDLK_DELETE:
        return {VK_DELETE, 0};
    case SDLK_HOME:
        return {VK_HOME, 0};
    case SDLK_END:
        return {VK_END, 0};
    case SDLK_PAGEUP:
        return {VK_PRIOR, 0};
    case SDLK_PAGEDOWN:
        return {VK_NEXT, 0};
    default:
        break;
    }
    // A printable key without its text: the key alone (Ctrl+A is 'A' with no character).
    if (sym > u' ' && sym < 0x7F)
        return {device::Automation::virtualKeyFor(char16_t(sym)), 0};
    return {};
}

// Keys whose text arrives in a text event of its own right after the key.
bool typesText(const SDL_Keysym& key) {
    // AltGr (right Alt) picks a character of the layout; the other modifiers make a shortcut.
    if (key.mod & (KMOD_CTRL | KMOD_LALT | KMOD_GUI))
        return false;
    return key.sym >= u' ' && key.sym < 0x7F;
}

} // namespace

Viewer::Viewer(device::Device& device, int zoom)
    : m_device(device), m_zoom(zoom), m_frame(std::size_t(kPanelWidth) * kPanelHeight) {
    m_window = SDL_CreateWindow("pocket", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                kPanelWidth * zoom, kPanelHeight * zoom, 0);
    if (m_window)
        m_renderer = SDL_CreateRenderer(m_window, -1, 0);
    if (m_renderer)
        m_texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_RGB565,
                                      SDL_TEXTUREACCESS_STREAMING, kPanelWidth, kPanelHeight);
    if (!m_texture) {
        std::string why = SDL_GetError();
        destroy();
        throw CommandError(kExitUsage, "view: cannot open a window: " + why);
    }
    SDL_RaiseWindow(m_window);
}

Viewer::~Viewer() {
    destroy();
}

void Viewer::destroy() {
    if (m_texture)
        SDL_DestroyTexture(m_texture);
    if (m_renderer)
        SDL_DestroyRenderer(m_renderer);
    if (m_window)
        SDL_DestroyWindow(m_window);
    m_texture = nullptr;
    m_renderer = nullptr;
    m_window = nullptr;
}

void Viewer::run() {
    for (;;) {
        auto now = Clock::now();
        if (now >= m_nextFrame) {
            present(m_redraw);
            m_redraw = false;
            m_nextFrame = now + kFrameInterval;
        }
        auto wait = std::chrono::ceil<std::chrono::milliseconds>(m_nextFrame - now);
        SDL_Event event;
        if (!SDL_WaitEventTimeout(&event, int(std::max<std::int64_t>(wait.count(), 1))))
            continue;
        bool open = handle(event);
        while (open && SDL_PollEvent(&event))
            open = handle(event);
        flushPendingKey();
        if (!open)
            break;
    }
    releaseAll();
}

void Viewer::frameSoon(Clock::duration delay) {
    m_nextFrame = std::min(m_nextFrame, Clock::now() + delay);
}

void Viewer::toggleSuspend() {
    auto& power = m_device.power();
    if (!power.suspend())
        power.resume();
    frameSoon(kAfterInput);
}

std::string Viewer::title(device::Device& device) {
    using State = device::LcdController::State;
    State state = device.display().lcdState();
    std::string title = "pocket - ";
    title += state == State::Vga ? "VGA" : state == State::Qvga ? "QVGA" : "LCD other";
    if (device.power().suspended())
        title += " (suspended)";
    return title;
}

void Viewer::present(bool always) {
    std::string now = title(m_device);
    if (now != m_title) {
        m_title = now;
        SDL_SetWindowTitle(m_window, m_title.c_str());
    }
    m_device.display().composePanel(m_frame);
    // An unchanged panel is not drawn again: a device at rest costs the viewer nothing.
    if (!always && m_frame == m_shown)
        return;
    m_shown = m_frame;
    SDL_UpdateTexture(m_texture, nullptr, m_frame.data(), kPanelWidth * 2);
    SDL_RenderClear(m_renderer);
    SDL_RenderCopy(m_renderer, m_texture, nullptr, nullptr);
    SDL_RenderPresent(m_renderer);
}

bool Viewer::handle(const SDL_Event& event) {
    if (event.type != SDL_TEXTINPUT)
        flushPendingKey();
    switch (event.type) {
    case SDL_QUIT:
        return false;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE)
            return false;
        // Keys held while another window takes the keyboard would never come up.
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
            releaseAll();
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED) {
            m_redraw = true;
            frameSoon(Clock::duration::zero());
        }
        return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        mouseButton(event.button, event.type == SDL_MOUSEBUTTONDOWN);
        return true;
    case SDL_KEYDOWN:
        if (event.key.keysym.sym == SDLK_q && (event.key.keysym.mod & KMOD_CTRL))
            return false;
        keyDown(event.key);
        return true;
    case SDL_KEYUP:
        keyUp(event.key);
        return true;
    case SDL_TEXTINPUT:
        textInput(event.text.text);
        return true;
    default:
        return true;
    }
}

POINT Viewer::panelPoint(int x, int y) const {
    // The button's up may come from outside the window while the mouse is captured.
    return POINT{std::clamp(x / m_zoom, 0, kPanelWidth - 1),
                 std::clamp(y / m_zoom, 0, kPanelHeight - 1)};
}

void Viewer::mouseButton(const SDL_MouseButtonEvent& event, bool down) {
    if (event.button != SDL_BUTTON_LEFT || down == m_stylusDown)
        return;
    m_stylusDown = down;
    m_stylusPoint = panelPoint(event.x, event.y);
    m_device.windows().stylus(m_stylusPoint, down);
    frameSoon(kAfterInput);
}

void Viewer::keyDown(const SDL_KeyboardEvent& event) {
    if (event.keysym.sym == SDLK_F12) {
        if (!event.repeat)
            screenshot();
        return;
    }
    if (event.keysym.sym == kSuspendKey) {
        if (!event.repeat)
            toggleSuspend();
        return;
    }
    if (typesText(event.keysym)) {
        m_pending.scancode = event.keysym.scancode;
        m_pending.vk = deviceKeyFor(event.keysym.sym).vk;
        return;
    }
    DeviceKey key = deviceKeyFor(event.keysym.sym);
    if (!key.vk)
        return;
    m_keysDown[event.keysym.scancode] = key.vk;
    sendKey(key.vk, key.character, true);
}

void Viewer::keyUp(const SDL_KeyboardEvent& event) {
    auto it = m_keysDown.find(event.keysym.scancode);
    if (it == m_keysDown.end())
        return;
    WPARAM vk = it->second;
    m_keysDown.erase(it);
    sendKey(vk, 0, false);
}

void Viewer::textInput(const char* utf8) {
    std::u16string text;
    if (!device::tryToUtf16(utf8, text) || text.empty()) {
        flushPendingKey();
        return;
    }
    if (m_pending.vk && text.size() == 1) {
        // The layout decides the character; the key is the one the device has for it.
        WPARAM vk = device::Automation::virtualKeyFor(text[0]);
        m_keysDown[m_pending.scancode] = vk;
        m_pending = {};
        sendKey(vk, text[0], true);
        return;
    }
    // Text of its own (an input method, a composed character): each unit as a key press.
    flushPendingKey();
    for (char16_t c : text) {
        WPARAM vk = device::Automation::virtualKeyFor(c);
        sendKey(vk, c, true);
        sendKey(vk, 0, false);
    }
}

void Viewer::sendKey(WPARAM vk, char16_t character, bool down) {
    m_device.windows().key(vk, character, down);
    frameSoon(kAfterInput);
}

void Viewer::flushPendingKey() {
    if (!m_pending.vk)
        return;
    auto pending = m_pending;
    m_pending = {};
    m_keysDown[pending.scancode] = pending.vk;
    sendKey(pending.vk, 0, true);
}

void Viewer::releaseAll() {
    flushPendingKey();
    for (auto [scancode, vk] : m_keysDown)
        sendKey(vk, 0, false);
    m_keysDown.clear();
    if (m_stylusDown) {
        m_stylusDown = false;
        m_device.windows().stylus(m_stylusPoint, false);
    }
}

std::filesystem::path Viewer::nextShotName(const std::filesystem::path& folder) {
    for (unsigned n = 1;; ++n) {
        auto name = folder / ("pocket-shot-" + std::to_string(n) + ".png");
        std::error_code ec;
        if (!std::filesystem::exists(std::filesystem::symlink_status(name, ec)))
            return name;
    }
}

void Viewer::screenshot() {
    auto name = nextShotName(".").filename();
    present(); // the panel as it is now, as `pocket shot` takes it
    std::string error;
    if (device::writePng565(name, m_frame.data(), kPanelWidth, kPanelHeight, error)) {
        std::printf("screenshot %s\n", name.c_str());
        std::fflush(stdout);
    } else {
        std::fprintf(stderr, "pocket: cannot write %s: %s\n", name.c_str(), error.c_str());
    }
}

} // namespace pocket
