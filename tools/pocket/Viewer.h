#pragma once

// The viewer's window: the panel image scaled by the zoom, the mouse as the stylus and the
// keyboard as the device's keys. SDL's video subsystem must be initialised.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include <SDL.h>

#include "platform/types.h"

namespace device {
class Device;
}

namespace pocket {

class Viewer {
public:
    using Clock = std::chrono::steady_clock;
    // Suspends the device, or resumes a suspended one.
    static constexpr SDL_Keycode kSuspendKey = SDLK_F9;

    // Opens the window; throws CommandError when it cannot.
    Viewer(device::Device& device, int zoom);
    ~Viewer();
    Viewer(const Viewer&) = delete;
    Viewer& operator=(const Viewer&) = delete;

    // Shows frames and forwards input until the window is closed or Ctrl+Q is pressed. Keys
    // still held and a stylus still down are released before it returns.
    void run();

    // The screenshot key's file: the first pocket-shot-N.png (N from 1) not in folder.
    static std::filesystem::path nextShotName(const std::filesystem::path& folder);
    // The window's title: the LCD controller's state ("VGA", "QVGA", "LCD other") and whether
    // the device is suspended.
    static std::string title(device::Device& device);

private:
    void destroy();
    // Shows the panel as it is now if it changed since the last frame shown, or always.
    void present(bool always = false);
    // The next frame no later than delay from now.
    void frameSoon(Clock::duration delay);
    // False when the event asks the viewer to close.
    bool handle(const SDL_Event& event);
    void mouseButton(const SDL_MouseButtonEvent& event, bool down);
    void keyDown(const SDL_KeyboardEvent& event);
    void keyUp(const SDL_KeyboardEvent& event);
    void textInput(const char* utf8);
    void sendKey(WPARAM vk, char16_t character, bool down);
    // A key that was waiting for the text it types goes down without one.
    void flushPendingKey();
    void releaseAll();
    void screenshot();
    void toggleSuspend();
    POINT panelPoint(int x, int y) const;

    device::Device& m_device;
    int m_zoom;
    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    SDL_Texture* m_texture = nullptr;
    std::vector<std::uint16_t> m_frame;
    std::vector<std::uint16_t> m_shown; // what the window shows
    bool m_redraw = true;               // the window lost its contents
    Clock::time_point m_nextFrame = Clock::now();
    std::string m_title; // what the window's title says

    // A printable key goes down together with the character SDL reports just after it, so it
    // waits here for that text event.
    struct PendingKey {
        SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN;
        WPARAM vk = 0;
    };
    PendingKey m_pending;
    std::unordered_map<int, WPARAM> m_keysDown; // scancode -> the virtual key sent for it
    bool m_stylusDown = false;
    POINT m_stylusPoint{};
};

} // namespace pocket
