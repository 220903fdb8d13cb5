#pragma once

// The controls' start-up, as a standard-controls library registers its classes when it loads:
// every class of this folder with the window system, its paint routine with the painter, and
// what automation asks of it (AutomationRegistry).
// Device::boot calls it once the window system is up; a new control is added here.

namespace device {

class WindowSystem;

class ControlClasses {
public:
    static void registerClasses(WindowSystem& windows);
};

} // namespace device
