#pragma once

#include <optional>
#include <string>

#include "tools/pocket/Session.h"

namespace pocket {

struct ViewOptions {
    int zoom = 1; // --zoom: window pixels per panel pixel, 1 or 2
    // Hidden --start: a program to start once the device is up; the window opens when it has
    // a window in front and the device is idle, so that a test's input meets a ready program.
    std::optional<std::string> start;
};

// Shows the booted device's panel in a window until the window closes (or Ctrl+Q), with the
// mouse as the stylus and the keyboard as the device's keys; F12 writes a screenshot. Without a
// display: a CommandError, before the device is booted.
int view(const GlobalOptions& global, const ViewOptions& options);

} // namespace pocket
