#pragma once

namespace device {

class WindowSystem;

// Registers the system's window classes (dialogs, message boxes, the standard controls) with a
// new window system. A control class is added with one line in SystemClasses.cpp.
void registerSystemClasses(WindowSystem& windows);

} // namespace device
