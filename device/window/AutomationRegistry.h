#pragma once

// What automation does with the windows of a system class beyond taps and keys (a script's
// select, spin, tab, cancel and menu steps), given by the component that registers the class,
// from its start-up and beside its paint routine: the window system knows no control. Class
// name (ignoring case) -> routines; one table per host process; registering a name again
// replaces its routines. Every routine runs on a thread that owns no windows, without the
// window system's lock.

#include <chrono>
#include <optional>
#include <string_view>

#include "platform/window.h"

namespace device {

class WindowSystem;

struct AutomationRoutines {
    // select: chooses entry as a user does; false when there is no such entry or the control
    // did not take it.
    bool (*choose)(WindowSystem& windows, HWND control, std::u16string_view entry,
                   std::chrono::milliseconds timeout) = nullptr;
    // spin: the panel point a tap hits to step the control up (or down), for a control at
    // panelRect.
    POINT (*stepPoint)(const RECT& panelRect, bool up) = nullptr;
    // tab: the panel point at the centre of the tab with this caption, or nothing.
    std::optional<POINT> (*tabPoint)(WindowSystem& windows, HWND tabs,
                                     std::u16string_view caption) = nullptr;
    // cancel: the panel point of the bar's button that cancels, or nothing.
    std::optional<POINT> (*cancelPoint)(WindowSystem& windows, HWND bar) = nullptr;
    // menu: the panel point at the centre of the menu bar's button labelled label, or nothing.
    std::optional<POINT> (*menuPoint)(WindowSystem& windows, HWND bar,
                                      std::u16string_view label) = nullptr;
};

class AutomationRegistry {
public:
    static void add(std::u16string_view className, const AutomationRoutines& routines);
    // The routines for a class, or nothing.
    static std::optional<AutomationRoutines> find(std::u16string_view className);
};

} // namespace device
