#pragma once

// A window class. Program classes belong to the process that registered them; system classes
// (the controls, dialogs, message boxes) are shared by every process. Names match ignoring case.

#include <cstdint>
#include <string>

#include "platform/window.h"

namespace device {

class WindowClass {
public:
    std::u16string name;
    ATOM atom = 0;
    UINT style = 0;
    WNDPROC proc = nullptr;
    int classExtra = 0;
    int windowExtra = 0;
    HINSTANCE instance;
    HICON icon;
    HCURSOR cursor;
    HBRUSH background;
    std::uint32_t processId = 0; // 0: a system class
};

} // namespace device
