#pragma once

// What the loader's Win32 entry points need to know about their caller.

#include <cstdint>

namespace device {

class Loader;

struct ApiCaller {
    Loader* loader = nullptr; // null when no device is booted
    std::uint32_t pid = 0;    // the calling device process; 0 on a host thread
};

ApiCaller apiCaller();

} // namespace device
