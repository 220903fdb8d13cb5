#include "tools/pocket/ViewCommand.h"

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string_view>
#include <thread>
#include <utility>

#include <SDL.h>

#include "device/core/Text.h"
#include "device/kernel/Kernel.h"
#include "device/window/Automation.h"
#include "device/window/Window.h"
#include "device/window/WindowSystem.h"
#include "tools/pocket/RunCommand.h"
#include "tools/pocket/Viewer.h"
#include "tools/pocket/X11Wakeups.h"

namespace pocket {

namespace {

// SDL's video subsystem for the length of the command.
class SdlVideo {
public:
    SdlVideo() {
        // Only a display server shows the window: SDL would otherwise fall back to a driver that
        // draws nowhere, and probing for a server that is not configured prints noise.
        std::string drivers, where;
        for (auto [variable, driver] :
             {std::pair{"WAYLAND_DISPLAY", "wayland"}, std::pair{"DISPLAY", "x11"}}) {
            const char* value = std::getenv(variable);
            if (!value || !*value)
                continue;
            drivers += std::string(drivers.empty() ? "" : ",") + driver;
            where += std::string(where.empty() ? "" : ", ") + variable + "=" + value;
        }
        if (drivers.empty())
            throw CommandError(kExitUsage, "view: no display (neither DISPLAY nor "
                                           "WAYLAND_DISPLAY is set)");
        // SDL_VIDEODRIVER in the environment still wins.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, drivers.c_str(), SDL_HINT_DEFAULT);
        // The panel is small: the software renderer is enough, and neither it nor the window's
        // surface beneath it needs a GL driver (on a machine without a GPU that is a JIT and
        // threads of its own).
        SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_DEFAULT);
        SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
        // Without a session bus SDL's bus library would try to launch one for the display (a
        // daemon that outlives the viewer, or a failed attempt that leaks): there is none. (No
        // other thread runs yet to read the environment meanwhile.)
        ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
        // Every click on the panel is a tap, also the one that gives the window the keyboard.
        SDL_SetHintWithPriority(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1", SDL_HINT_DEFAULT);
        dropLateWakeups(); // before SDL takes Xlib's handler, so that SDL chains to it
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            std::string why = SDL_GetError();
            SDL_Quit();
            throw CommandError(kExitUsage, "view: cannot open the display (" + where + "): " + why);
        }
        std::string_view driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
        if (driver.empty() || driver == "dummy" || driver == "offscreen") {
            SDL_Quit();
            throw CommandError(kExitUsage, "view: no display (SDL's video driver \"" +
                                               std::string(driver) + "\" shows nothing)");
        }
    }
    ~SdlVideo() { SDL_Quit(); }
    SdlVideo(const SdlVideo&) = delete;
    SdlVideo& operator=(const SdlVideo&) = delete;
};

// Whether the foreground window belongs to process pid.
bool inFront(device::WindowSystem& windows, std::uint32_t pid) {
    HWND front = windows.foreground();
    std::lock_guard lock(windows.lock());
    device::Window* w = windows.windowLocked(front, false);
    return w && w->processId == pid;
}

void startProgram(device::Device& device, const std::string& program) {
    std::u16string name;
    if (!device::tryToUtf16(program, name) || name.empty())
        throw CommandError(kExitUsage, "not a program name: " + program);
    auto path = programPath(name);
    std::uint32_t pid = 0;
    if (auto error = device.kernel().startProcess(path, u"", pid))
        throw CommandError(kExitUsage, device::toUtf8(path) + ": cannot start it (error " +
                                           std::to_string(error) + ")");
    device::Automation automation(device.windows());
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        if (automation.waitIdle(std::chrono::milliseconds(100)) && inFront(device.windows(), pid))
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

} // namespace

int view(const GlobalOptions& global, const ViewOptions& options) {
    if (options.zoom != 1 && options.zoom != 2)
        throw CommandError(kExitUsage, "view: --zoom must be 1 or 2");
    SdlVideo video;
    Session session(global);
    if (options.start)
        startProgram(session.device(), *options.start);
    {
        Viewer viewer(session.device(), options.zoom);
        viewer.run();
    }
    // Input given before the window closed is handled before the device powers off.
    device::Automation(session.device().windows()).waitIdle(std::chrono::seconds(5));
    return kExitOk;
}

} // namespace pocket
